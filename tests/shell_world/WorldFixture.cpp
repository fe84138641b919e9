/*
 * Gives each world test a clean start and a full teardown, with helpers that write packs and read
 * files back. SetUp makes the work folder and begins the log capture; a test then calls
 * StartEngine itself, since the loose-files switch and the callback differ between tests. TearDown
 * removes the units, the world and the other singletons before the engine goes down, and resets
 * the work folder last.
 */
#include "WorldFixture.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/view/DebugLines.h"
#include "Ludrack/map/GameData.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "core/LooseFiles.h"
#include "core/SystemEventMgr.h"
#include "types/EngineString.h"
#include "units/PlayerMgr.h"

namespace worldtest {

bool WriteZip(const std::string& path, const std::map<std::string, std::string>& members)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto& [name, bytes] : members) {
        // libzip copies the bytes when the archive is closed: they live in the map until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // An archive takes over a source only when zip_file_add succeeds. On failure it still
        // belongs to this function and is freed here, before the archive is discarded unwritten.
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WorldTest::SetUp()
{
    m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/shell_world_work");
    SetWorkFolder(String(m_strWork.c_str()));
    zeph::ClearResourceRequests();
    m_pLog = std::make_unique<gctest::LogCapture>();
}

void WorldTest::TearDown()
{
    // The capture ends before the singletons go, so what they log while being destroyed isn't part
    // of it.
    m_pLog.reset();
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    CGameObj::Destroy();
    DestroyRoleInfoMgr();
    DestroyCameraCtrl();
    ReleaseBoxLines();
    DestroyGameData();
    SystemEventMgr::Destroy();
    zeph::system_uninit();
    SetWorkFolder(String());
}

void WorldTest::StartEngine(bool looseFiles, zeph::ISysCallback* callback)
{
    // The switch is given twice, as this global and as an argument of system_init, and both have
    // to agree.
    g_bLooseFiles = looseFiles;  // the game window's creation sets it before the engine starts
    ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, callback, 1, String(m_strWork.c_str()), "engine",
                                  nullptr, looseFiles, false, 0));
}

void WorldTest::WriteGameDataPack(const std::map<std::string, std::string>& members)
{
    ASSERT_TRUE(WriteZip(Work("data/gamedata.q7p"), members));
}

}  // namespace worldtest
