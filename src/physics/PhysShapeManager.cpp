/*
 * Maps shape ids to file paths and hands out physics shapes loaded from them. The table is read
 * once, when the manager is first requested. Unscaled shapes are cached by id and shared until the
 * manager is deleted, while scaled ones are loaded anew on each call and belong to the caller.
 * Both routes first check that the path stays inside the work folder.
 */
#include "physics/PhysShapeManager.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "physics/GamePhyX.h"
#include "zeph_path.h"
#include "zeph_system.h"

namespace zeph {

namespace {

PhysShapeManager* s_pManager = nullptr;

std::string WorkFolder()
{
    CSystem* system = GetSystem();
    return system ? std::string(system->GetWorkFolder().c_str()) : std::string();
}

}  // namespace

std::map<int64_t, std::string> ParseShapeTable(const std::string& text)
{
    std::map<int64_t, std::string> table;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Tables written on the data's home system end their lines with CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Only the first equals sign splits, so "7=a=b" gives id 7 and path "a=b". A key that does
        // not start with a number becomes id 0, and a repeated id keeps its last line.
        const int64_t id = std::strtoll(line.substr(0, equals).c_str(), nullptr, 10);
        table[id] = line.substr(equals + 1);
    }
    return table;
}

PhysShapeManager* GetPhysShapeManager()
{
    if (!s_pManager) s_pManager = new PhysShapeManager();
    return s_pManager;
}

PhysShapeManager* PeekPhysShapeManager() { return s_pManager; }

void DeletePhysShapeManager()
{
    PhysShapeManager* manager = s_pManager;
    // Cleared before the delete, so a Peek made during destruction finds null instead of a dying
    // manager.
    s_pManager = nullptr;
    delete manager;
}

PhysShapeManager::PhysShapeManager()
{
    // Without an engine system there is no work folder, and the table stays empty.
    if (!GetSystem()) return;
    std::ifstream file(WorkFolder() + "ini/EngineData/Phyx.ini", std::ios::binary);
    if (!file) return;
    std::stringstream text;
    text << file.rdbuf();
    m_mapPaths = ParseShapeTable(text.str());
}

PhysShapeManager::~PhysShapeManager()
{
    // Peek avoids making a new layer at shutdown just to release shapes into it.
    if (CGamePhyX* layer = PeekGamePhyX())
        for (const auto& entry : m_mapCache) layer->ReleaseShape(entry.second);
    m_mapCache.clear();
    m_mapPaths.clear();
}

std::string PhysShapeManager::GetPath(uint64_t id) const
{
    // Table keys are signed, so an id of 2^63 or more matches a negative key: the largest 64-bit
    // id looks up -1.
    auto found = m_mapPaths.find(static_cast<int64_t>(id));
    return found == m_mapPaths.end() ? std::string() : found->second;
}

bool PhysShapeManager::InsideWorkFolder(uint64_t id, std::string& inside) const
{
    const std::string path = GetPath(id);
    if (NameInsideFolder(WorkFolder(), path, inside)) return true;
    LogPrintf(LOG_PHYX, LOG_ERR, "shape file refused: %s leaves the work folder", path.c_str());
    return false;
}

int PhysShapeManager::GetShape(uint64_t id)
{
    auto cached = m_mapCache.find(id);
    if (cached != m_mapCache.end()) return cached->second;
    // The table path is taken as written; the engine's file access resolves it against the
    // working directory.
    std::string inside;
    if (!InsideWorkFolder(id, inside)) return 0;
    const Vector3 unit(1, 1, 1);
    int shape = 0;
    // A failed load is not cached, so the next request for the id tries the file again.
    if (!GetGamePhyX()->LoadShapeFile(&shape, GetPath(id).c_str(), &unit) || shape == 0) return 0;
    m_mapCache[id] = shape;
    return shape;
}

int PhysShapeManager::LoadScaledShape(const Vector3* scale, uint64_t id)
{
    std::string inside;
    if (!InsideWorkFolder(id, inside)) return 0;
    int shape = 0;
    if (!GetGamePhyX()->LoadShapeFile(&shape, (WorkFolder() + inside).c_str(), scale)) return 0;
    return shape;
}

void PhysShapeManager::ReleaseNodeShape(int shape)
{
    // A cached shape may serve other nodes and is left alone; only a handle absent from the cache
    // is released.
    for (const auto& entry : m_mapCache)
        if (entry.second == shape) return;
    if (CGamePhyX* layer = PeekGamePhyX()) layer->ReleaseShape(shape);
}

}  // namespace zeph
