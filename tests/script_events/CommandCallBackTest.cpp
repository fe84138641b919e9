/*
 * Checks callbacks that are registered under a Lua function's name and later called by number,
 * through a CommandCallBackMgr local to each test. Register resolves the global and hands back a
 * record, arguments are stored on that record, and Call runs it by id. The scripts note what they
 * received through rec, and Calls() turns those notes into one string to compare.
 */
#include "ScriptFixture.h"
#include "core/CommandCallBack.h"
#include "core/SystemEventMgr.h"

namespace {

using CommandCallBacks = ScriptFixture;

TEST_F(CommandCallBacks, IdsCountFromOneAndANameKeepsItsRecord)
{
    ASSERT_TRUE(Run("function OnA(...) rec('a', ...) end\nfunction OnB(...) rec('b', ...) end\n"));
    CommandCallBackMgr mgr;
    CommandCallBack* a = mgr.Register("OnA");
    a->AddNumberArg(5);
    a->AddStringArg("x");
    CommandCallBack* b = mgr.Register("OnB");
    EXPECT_EQ(a->m_nId, 1);
    EXPECT_EQ(b->m_nId, 2);
    // The function receives Call's second argument, then a 1 whichever id was called, then the
    // stored values. With 5 and "x" stored, Call(1, 2) gives a:2:1:5:x.
    mgr.Call(1, 2);

    CommandCallBack* again = mgr.Register("OnA");  // same record, stored arguments dropped
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->m_args.empty());
    again->AddNumberArg(7);
    mgr.Call(1, 4);
    mgr.Call(2, 0);
    EXPECT_EQ(Calls(), "a:2:1:5:x a:4:1:7 b:0:1");
}

TEST_F(CommandCallBacks, NonFunctionsUnknownIdsAndLeftoverArgumentsCallNothingWrong)
{
    ASSERT_TRUE(Run("NotAFunction = 3\nfunction Ok(...) rec('ok', ...) end\n"));
    CommandCallBackMgr mgr;
    CommandCallBack* none = mgr.Register("NotAFunction");
    CommandCallBack* late = mgr.Register("DefinedLater");
    EXPECT_EQ(none->m_nLuaRef, -1);
    EXPECT_EQ(late->m_nLuaRef, -1);
    ASSERT_TRUE(Run("function DefinedLater() rec('late') end\n"));
    mgr.Call(none->m_nId, 0);
    mgr.Call(late->m_nId, 0);  // resolved once, at its first registration
    // Ids start at 1, so neither 99 nor 0 has been handed out here.
    mgr.Call(99, 0);
    mgr.Call(0, 0);

    // Arguments pushed for an event that never fired do not reach the callback.
    CommandCallBack* ok = mgr.Register("Ok");
    SystemEventMgr::Instance()->PushArgString("stale");
    mgr.Call(ok->m_nId, 1);
    EXPECT_EQ(Calls(), "ok:1:1");
}

TEST_F(CommandCallBacks, AFailingCallbackIsLoggedAndLeavesTheStackAsItWas)
{
    ASSERT_TRUE(Run("function Fails() error('callback broke') end\n"));
    CommandCallBackMgr mgr;
    const int id = mgr.Register("Fails")->m_nId;
    // Taken before the call, so an error message left behind on the stack would show as a
    // difference.
    const int top = lua_gettop(L);
    mgr.Call(id, 0);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_TRUE(Logged("MAIN(ERR): "));
    EXPECT_TRUE(Logged("callback broke"));
}

}  // namespace
