#pragma once
// An engine on a fresh work folder with a role model that plays timed actions, the role
// configurations 12 (that model) and 13 (an unknown role), settings files in its game folder, and a real
// Lua state with the unit classes and every script global registered and the script-event
// channel on it. Units are left to the script; the registry is emptied after every test.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "luaex.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

namespace classtest {

class ScriptClassesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk; false with the message in m_strError when it does not compile or raises.
    bool Run(const std::string& code);
    // Runs a chunk that must raise; gives its message with the chunk position cut off.
    std::string ErrorOf(const std::string& code);
    // What the expression gives, as text: each value by tostring, joined by spaces; "" for none.
    std::string Eval(const std::string& expression);
    // The entries of the script table "calls", joined by spaces.
    std::string Calls();
    // A settings file by its name relative to the game folder ("ini/RoleInfo.ini").
    void WriteIni(const std::string& name, const std::string& text) const;
    // A full collection of the interpreter.
    void Collect();

    // One engine frame of ms milliseconds (animations, effects, timed changes).
    static void Frame(unsigned int ms);
    static zeph::CNode* Root();

    lua_State* L = nullptr;
    ScriptFunc m_holder;
    std::string m_strError;
    std::string m_strWork;
};

}  // namespace classtest
