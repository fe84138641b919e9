#pragma once
// A real Lua state with every script global registered, wired to the event channel, a timer
// clock the test drives and a capture of the real log.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "luaex.h"
#include "support/LogCapture.h"

class ScriptApiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk; false (with the error in m_strError) when it does not compile or raises.
    bool Run(const std::string& code);
    // What the chunk returns, as text: "n=<count>" then ":" and each value by tostring.
    std::string Eval(const std::string& expression);
    // The script's record: the entries of the global table "calls", joined by spaces.
    std::string Calls();

    static void AdvanceClock(int64_t ms);
    static void TickTimers();

    // The log written so far (ERR and worse); ends the capture.
    std::string LogText() { return m_pLog->Text(); }

    lua_State* L = nullptr;
    ScriptFunc m_holder;
    std::string m_strError;
    std::unique_ptr<gctest::LogCapture> m_pLog;
};
