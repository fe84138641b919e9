#pragma once
// A battle world for the lock-step tests: the engine on a fresh work folder (loose files), a real
// Lua state with every script global and a recorder, the test clock, a flat stand-in terrain
// whose height the test sets, and units that record the actions they are given.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "luaex.h"
#include "support/LevelGround.h"
#include "support/LogCapture.h"
#include "units/Player.h"

namespace google::protobuf {
class Message;
}

namespace lockstep {

// A unit whose actions are recorded; its current action is the front one it was last given.
class RecordingPlayer : public CPlayer {
public:
    void DoAction(const std::vector<ActionQueueItem>& actions) override
    {
        m_vGiven.push_back(actions);
        if (!actions.empty()) m_nAction = actions.front().m_nActionId;
    }
    int GetCurAction() const override { return m_nAction; }

    std::vector<std::vector<ActionQueueItem>> m_vGiven;
    int m_nAction = 0;

protected:
    ~RecordingPlayer() override = default;
};

// A whole frame (header and payload) of a wire message.
std::vector<uint8_t> ProtoFrame(uint16_t id, const google::protobuf::Message& message);

class LockstepTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk; false (with the error in m_strError) when it does not compile or raises.
    bool Run(const std::string& code);
    // The script's record: the entries of the table "calls", joined by spaces; then cleared.
    std::string Calls();

    // A registered unit at (x, y, z), alive.
    ref_ptr<RecordingPlayer> AddUnit(uint64_t id, float x, float y, float z = 0.0f);
    // A mask of columns x rows walkable cells of size 1 from the origin, under the work folder.
    void WriteMask(const std::string& path, int columns, int rows);
    void WriteFile(const std::string& path, const std::string& text);

    // The test clock (timeGetTime).
    void SetNow(uint32_t ms) { s_uNow.store(ms); }
    void Advance(uint32_t ms) { s_uNow.fetch_add(ms); }

    static std::atomic<uint32_t> s_uNow;

    lua_State* L = nullptr;
    ScriptFunc m_holder;
    std::string m_strWork;  // ends in "/"
    std::string m_strError;
    std::unique_ptr<gctest::LogCapture> m_pLog;
};

}  // namespace lockstep
