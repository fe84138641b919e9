#pragma once
// A lobby state logged in to the library layer, a real Lua state with the lobby globals, and a
// recorder of the lobby's script events: every event fired shows in Calls() as "id:arg:arg".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lobby/LobbyState.h"
#include "lobby/QlobCallBack.h"
#include "luaex.h"
#include "qlob_test.h"

class LobbyFixture : public ::testing::Test {
public:
    // How the layer records the password given (ASCII here): a mark, never the text.
    static std::string Mark(const char* password);

protected:
    void SetUp() override;
    void TearDown() override;

    // Init and a lobby login that the layer accepts.
    void LogIn();
    // Queues one result and pumps it through the state.
    void Deliver(const qlob::test::Result& result);
    // A Lua chunk; fails the test when it raises.
    void Lua(const std::string& code);
    // show(expression): "n=<count>:values".
    std::string Shown(const std::string& expression);
    std::string Calls();
    // The requests the layer recorded, "Op(arg,arg)" joined by spaces; cleared with clear.
    std::string Requests(bool clear = true);

    CLobbyState& State() { return CLobbyState::Instance(); }
    CQlobCallBack& Handler() { return *State().m_pHandler; }

    lua_State* L = nullptr;
};
