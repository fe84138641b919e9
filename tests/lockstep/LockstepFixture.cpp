/*
 * Builds a fresh battle world before each lock-step test and takes it down afterwards, with
 * helpers that add units, run Lua and write the files the engine loads. Time comes from s_uNow
 * through the Win32 test clock, so it moves only when a test moves it. SetUp installs the folder
 * and clock before the engine starts, and TearDown destroys the singletons while Lua and the
 * engine are still up.
 */
#include "LockstepFixture.h"
#include "core/LooseFiles.h"

#include <google/protobuf/message.h>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "core/SystemEventMgr.h"
#include "types/EngineString.h"
#include "network/NetworkManager.h"
#include "support/LuaTestState.h"
#include "support/TestFiles.h"
#include "units/PlayerMgr.h"
#include "windows.h"
#include "zeph.h"

namespace lockstep {

// Static because the clock lambda captures nothing, and atomic so that other threads can read the
// time while a test advances it.
std::atomic<uint32_t> LockstepTest::s_uNow{0};

// The header is two little-endian 16-bit values, the total length including these four bytes and
// then the id. With id 10018 and a 6-byte payload it reads 0A 00 22 27. The payload must stay
// within 65531 bytes for the length to fit.
std::vector<uint8_t> ProtoFrame(uint16_t id, const google::protobuf::Message& message)
{
    const size_t payload = message.ByteSizeLong();
    std::vector<uint8_t> frame(4 + payload);
    const size_t total = frame.size();
    frame[0] = static_cast<uint8_t>(total);
    frame[1] = static_cast<uint8_t>(total >> 8);
    frame[2] = static_cast<uint8_t>(id);
    frame[3] = static_cast<uint8_t>(id >> 8);
    // The partial form skips the check for required fields, so a test can frame an incomplete
    // message.
    message.SerializePartialToArray(frame.data() + 4, static_cast<int>(payload));
    return frame;
}

void LockstepTest::SetUp()
{
    m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/lockstep_work");
    SetWorkFolder(String(m_strWork.c_str()));
    m_pLog = std::make_unique<gctest::LogCapture>();

    s_uNow.store(100000);
    Win32SetTestClock([] { return static_cast<DWORD>(s_uNow.load()); });
    ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(m_strWork.c_str()), "engine", nullptr,
                                  true, false, 0));

    // Resets the height, since a test may have raised the ground.
    gctest::SetLevelGround(0.0f);
    CGameObj::Instance();  // made up front, as in the running module
    g_bLooseFiles = true;

    L = luaex_newstate();
    luaL_openlibs(L);
    luaex_open(L);
    SystemEventMgr::Instance()->SetLuaState(L);
    RegisterScriptFunctions(L, &m_holder);
    ASSERT_TRUE(Run(gctest::kLuaRecorder)) << m_strError;
}

void LockstepTest::TearDown()
{
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    CGameObj::Destroy();
    DestroyNetworkManager();
    DestroyRoleInfoMgr();
    // Goes before luaex_close because it was handed this Lua state in SetUp.
    SystemEventMgr::Destroy();
    luaex_close(L);
    L = nullptr;
    SetCurrentTerrain(nullptr);
    zeph::system_uninit();
    Win32ClearTestClock();
    SetWorkFolder(String());
    m_pLog.reset();
}

bool LockstepTest::Run(const std::string& code) { return gctest::RunLua(L, code, m_strError); }

std::string LockstepTest::Calls() { return gctest::RecordedCalls(L, m_strError, /*clear=*/true); }

ref_ptr<RecordingPlayer> LockstepTest::AddUnit(uint64_t id, float x, float y, float z)
{
    ref_ptr<RecordingPlayer> unit(new RecordingPlayer());
    unit->SetPos(x, y, z);
    unit->SetInfo(2007, 100);
    unit->SetID(id);
    CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
    return unit;
}

void LockstepTest::WriteFile(const std::string& path, const std::string& text)
{
    gctest::WriteFile(m_strWork + path, text);
}

// Writes a header line, then one line per cell, row by row. A 2 x 1 mask gives "0 0 1 2 1", "0 0
// 1" and "1 0 1".
void LockstepTest::WriteMask(const std::string& path, int columns, int rows)
{
    std::string text = "0 0 1 " + std::to_string(columns) + " " + std::to_string(rows) + "\r\n";
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            text += std::to_string(column) + " " + std::to_string(row) + " 1\n";
    WriteFile(path, text);
}

}  // namespace lockstep
