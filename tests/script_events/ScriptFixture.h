#pragma once
// A real Lua state wired to the script-event channel, with the few script globals the tests
// need to reach the channel from inside a handler, and a clock the tests drive.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "luaex.h"
#include "core/ScriptControl.h"

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the code as a script file through the script manager.
    bool Run(const std::string& code);
    // The script's record: the entries of the global table "calls", joined by spaces.
    std::string Calls();
    void ClearCalls();

    static void SetClock(int64_t ms);
    static void AdvanceClock(int64_t ms);

    // Whether a line of the real log (ERR and worse) written since ClearLog contains the text.
    static bool Logged(const std::string& text);
    static void ClearLog();

    lua_State* L = nullptr;
    ref_ptr<ScriptControl> m_pControl;
};
