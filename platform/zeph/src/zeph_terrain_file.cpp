// The layer's map file: a text picture of the map seen from above.
//
//   # lines starting with '#' are comments
//   map <cellsX> <cellsY> <cellSize> <originX> <originY> <highHeight>
//   <cellsY rows of cellsX characters; the first row is the highest y, the last row y = 0>
//
// Cell characters: '.' open ground, '#' wall (bit 0x40), 'b' bush (bit 0x800), 'w' water (bit
// 0x80), 'h' high ground (the cell's four corners at highHeight). Every other corner is at 0.
//
// A file name "<pack>.q7p/<member>" names a member of a map pack (read like every pack member,
// so in loose-files mode the folder "<pack>/" is taken first); any other name is a file under
// the work folder.
#include <cmath>
#include <fstream>
#include <sstream>

#include "zeph_log.h"
#include "zeph_pack.h"
#include "zeph_resource.h"
#include "zeph_system.h"
#include "zeph_terrain.h"

namespace zeph {
namespace {

constexpr int kMaxCells = 4096;

bool ReadMap(std::istream& in, ref_ptr<CHeightMap>& out)
{
    std::string line;
    int cx = 0, cy = 0;
    float size = 0, ox = 0, oy = 0, high = 0;
    bool header = false;
    std::vector<std::string> rows;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!header) {
            std::istringstream fields(line);
            std::string word;
            if (!(fields >> word >> cx >> cy >> size >> ox >> oy >> high) || word != "map") return false;
            if (cx < 1 || cy < 1 || cx > kMaxCells || cy > kMaxCells || !(size > 0.0f) || !std::isfinite(size) ||
                !std::isfinite(ox) || !std::isfinite(oy) || !std::isfinite(high))
                return false;
            header = true;
            continue;
        }
        if (static_cast<int>(line.size()) != cx || static_cast<int>(rows.size()) >= cy) return false;
        rows.push_back(line);
    }
    if (!header || static_cast<int>(rows.size()) != cy) return false;
    out = new CHeightMap(cx, cy, size, ox, oy);
    for (int r = 0; r < cy; ++r) {
        const int j = cy - 1 - r;
        for (int i = 0; i < cx; ++i) {
            switch (rows[r][i]) {
            case '.': break;
            case '#': out->SetCellData(i, j, 0x40); break;
            case 'b': out->SetCellData(i, j, 0x800); break;
            case 'w': out->SetCellData(i, j, 0x80); break;
            case 'h':
                for (int di = 0; di <= 1; ++di)
                    for (int dj = 0; dj <= 1; ++dj) out->SetCornerHeight(i + di, j + dj, high);
                break;
            default: return false;
            }
        }
    }
    return true;
}

bool ReadMapFile(const std::string& file, ref_ptr<CHeightMap>& map)
{
    ref_ptr<FileMemStream> bytes = ReadResourceFile(file);
    if (!bytes) return false;
    std::istringstream in(std::string(bytes->Data(), static_cast<size_t>(bytes->Size())));
    return ReadMap(in, map);
}

// Terrains asked for and not yet loaded, oldest first. Each is held until its load reports.
std::vector<ref_ptr<CTerrain>>& PendingTerrains()
{
    static std::vector<ref_ptr<CTerrain>> pending;
    return pending;
}

}  // namespace

void CTerrain::LoadMapFile(const std::string& file, IResCallback* callback)
{
    m_strURL = file;
    setCallBack(callback);
    CompleteLoad();
}

void CTerrain::CompleteLoad()
{
    const std::string file = m_strURL;
    ref_ptr<CHeightMap> map;
    const bool ok = ReadMapFile(file, map);
    if (ok) {
        m_pHeightMap = map;
        const float w = map->GetSpanX();
        const float h = map->GetSpanY();
        SetBoundingBox(AxisAlignedBox(Vector3(map->GetOriginX(), map->GetOriginY(), map->GetLowestHeight()),
                                      Vector3(map->GetOriginX() + w, map->GetOriginY() + h, map->GetHighestHeight())));
    } else {
        EngineLog("terrain not loaded: %s", file.c_str());
    }
    m_bReady = ok;
    finish(ok ? RES_STATE_LOADED : RES_STATE_FAILED);
}

ref_ptr<CTerrain> CreateTerrain(const char* file, int /*priority*/, IResCallback* callback)
{
    ref_ptr<CTerrain> terrain = new CTerrain(new CHeightMap(1, 1, 1.0f, 0.0f, 0.0f));
    terrain->SetReady(false);
    terrain->m_strURL = file ? file : "";
    // Nobody waits for the report of a terrain made without a callback: it loads at once.
    if (!callback) {
        terrain->CompleteLoad();
        return terrain;
    }
    terrain->setCallBack(callback);
    PendingTerrains().push_back(terrain);
    return terrain;
}

void FinishTerrainLoads()
{
    // A callback may ask for another terrain: that one reports in the next update.
    std::vector<ref_ptr<CTerrain>> loads;
    loads.swap(PendingTerrains());
    for (ref_ptr<CTerrain>& terrain : loads) terrain->CompleteLoad();
}

void DropTerrainLoads() { PendingTerrains().clear(); }

}  // namespace zeph
