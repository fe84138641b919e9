/*
 * Tests the path from pushing arguments, through firing an event, to the script and native
 * handlers that receive them. Arguments collect in the shared SystemEventMgr until FireEvent takes
 * them, so each test pushes first and fires second. Script handlers are registered by global name
 * from Lua, through the fixture's shims, and report with rec. Native listeners are C++ functions
 * and report into a file-level vector instead.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Log.h"
#include "ScriptFixture.h"
#include "core/SystemEventMgr.h"

namespace {

class EventChannel : public ScriptFixture {
protected:
    // The same single instance that the fixture gives its Lua state to and that the script shims
    // use, so C++ pushes and script registrations meet in it.
    SystemEventMgr* channel() { return SystemEventMgr::Instance(); }
};

TEST_F(EventChannel, EverySubIdHandlersRunForEachFiringThenTheSubIdList)
{
    // The two-argument form registers A under sub-id -1, which matches whatever sub-id is fired,
    // while B is reached by sub-id 3 alone.
    ASSERT_TRUE(Run("function A(...) rec('A', ...) end\n"
                    "function B(...) rec('B', ...) end\n"
                    "RegisterSystemEvent(7, 'A')\n"
                    "RegisterSystemEvent(7, 3, 'B')\n"));
    const struct {
        int subId;
        const char* expected;
    } cases[] = {{3, "A:9 B:9"}, {5, "A:9"}, {-1, "A:9"}};
    // Firing with -1 names the very sub-id A is registered under, and must still give one A:9
    // rather than two.
    for (const auto& c : cases) {
        ClearCalls();
        channel()->PushArgInt(9);
        channel()->FireEvent(1, 7, c.subId);
        EXPECT_EQ(Calls(), c.expected) << "sub-id " << c.subId;
    }
    // Another category holds no script handlers.
    ClearCalls();
    channel()->FireEvent(2, 7, -1);
    EXPECT_EQ(Calls(), "");
}

TEST_F(EventChannel, PendingArgumentsAreConsumedByTheNextFiringWithOrWithoutHandlers)
{
    ASSERT_TRUE(Run("function A(...) rec('A', select('#', ...)) end\n"
                    "RegisterSystemEvent(7, 'A')\n"));
    // Absent category, absent event, a handled event: each firing takes what was pending.
    channel()->PushArgInt(1);
    channel()->FireEvent(9, 7, -1);
    channel()->PushArgInt(2);
    channel()->FireEvent(1, 99, -1);
    channel()->FireEvent(1, 7, -1);
    channel()->PushArgInt(3);
    channel()->FireEvent(1, 7, -1);
    channel()->FireEvent(1, 7, -1);
    // The script records how many arguments came. Had the firings of category 9 and event 99 left
    // their arguments pending, the first entry would be A:2 instead of A:0.
    EXPECT_EQ(Calls(), "A:0 A:1 A:0");
}

TEST_F(EventChannel, AHandlerFiringAnEventGivesItOnlyTheArgumentsPushedInside)
{
    // The Fire shim adds 'inner' without clearing anything first. The outer arguments must
    // therefore be off the pending list before Outer runs, or Inner would record in:1:2:inner. The
    // 'after' entry shows that Outer's own arguments survive the nested firing.
    ASSERT_TRUE(Run("function Outer(...) rec('outer', ...); Fire(8, 'inner'); rec('after', ...) end\n"
                    "function Inner(...) rec('in', ...) end\n"
                    "RegisterSystemEvent(7, 'Outer')\n"
                    "RegisterSystemEvent(8, 'Inner')\n"));
    channel()->PushArgInt(1);
    channel()->PushArgInt(2);
    channel()->FireEvent(1, 7, -1);
    EXPECT_EQ(Calls(), "outer:1:2 in:inner after:1:2");
}

TEST_F(EventChannel, ArgumentsArriveInPushOrderWithTheirTypes)
{
    ASSERT_TRUE(Run("msg = {id = 5003}\n"
                    "function Types(...)\n"
                    "  local n = select('#', ...)\n"
                    "  for i = 1, n do local v = select(i, ...)\n"
                    "    rec(type(v), type(v) == 'table' and v.id or v) end\n"
                    "end\n"
                    "RegisterSystemEvent(7, 'Types')\n"));
    channel()->PushArgInt(-5);
    // The explicit length 3 keeps the zero byte and the b after it; built from the bare literal,
    // the string would end at a.
    channel()->PushArgString(std::string("a\0b", 3));
    channel()->PushArgGlobal("msg");
    channel()->PushArgDouble(2.5);
    channel()->PushArgInt64(1099511627777LL);  // 2^40 + 1
    // An undefined global still takes up a position and arrives as nil, so select('#') counts it.
    channel()->PushArgGlobal("missing");
    channel()->FireEvent(1, 7, -1);
    // Joined from pieces because the zero byte would end a plain literal when it is turned into a
    // std::string.
    EXPECT_EQ(Calls(), std::string("number:-5 string:a") + '\0' + "b table:5003 number:2.5 number:1099511627777 nil:nil");
}

TEST_F(EventChannel, AFailingHandlerIsLoggedLiterallyAndTheOthersStillRun)
{
    // Level 0 stops Lua from putting the file and line before the message, so the text can be
    // matched exactly. Its %s and %d would be altered if the message were ever used as a format
    // string.
    ASSERT_TRUE(Run("function Bad() error('boom %s %d', 0) end\n"
                    "function Good(...) rec('good', ...) end\n"
                    "RegisterSystemEvent(7, 'Bad')\n"
                    "RegisterSystemEvent(7, 'Missing')\n"
                    "RegisterSystemEvent(7, 'Good')\n"));
    // Debug lines must be let through here, since the traceback checked below is written at that
    // level.
    LogConfigure(LOG_DEBUG, "FILE");
    const int top = lua_gettop(L);
    channel()->PushArgInt(4);
    channel()->FireEvent(1, 7, -1);
    EXPECT_EQ(Calls(), "good:4");
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_TRUE(Logged("MAIN(ERR): boom %s %d"));
    // This comes from 'Missing', which was registered although no such global exists yet.
    EXPECT_TRUE(Logged("attempt to call a nil value"));
    // Where it failed goes on a debug line of its own, so the error line keeps its text.
    EXPECT_TRUE(Logged("MAIN(DEBUG): "));
    EXPECT_TRUE(Logged("stack traceback:"));
    EXPECT_TRUE(Logged("in function 'error'"));  // the frame that raised it

    // The missing handler starts working once the script defines it.
    ASSERT_TRUE(Run("calls = {}\nfunction Missing(...) rec('late', ...) end\n"));
    channel()->PushArgInt(5);
    channel()->FireEvent(1, 7, -1);
    // Handlers run in registration order, so Missing comes before Good. Bad fails again and
    // records nothing.
    EXPECT_EQ(Calls(), "late:5 good:5");

    // A globals table that raises on unknown names cannot break the channel.
    ASSERT_TRUE(Run("calls = {}\n"
                    "RegisterSystemEvent(9, 'Absent')\n"
                    "RegisterSystemEvent(9, 'Good')\n"
                    "setmetatable(_G, {__index = function(t, k) error('strict: ' .. k) end})\n"));
    channel()->PushArgGlobal("undefinedGlobal");
    channel()->FireEvent(1, 9, -1);
    // Both lookups hit the raising metatable: the argument becomes nil but is still passed, and
    // the handler 'Absent' is passed over while Good runs.
    EXPECT_EQ(Calls(), "good:nil");
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(EventChannel, UnregisteringFromInsideItsOwnHandlerIsSafeAndTakesEffectNextFiring)
{
    ASSERT_TRUE(Run("function Leave(...) rec('leave', ...); UnRegisterSystemEvent(7) end\n"
                    "function Next(...) rec('next', ...) end\n"
                    "function Sub(...) rec('sub', ...) end\n"
                    "RegisterSystemEvent(7, 'Leave')\n"
                    "RegisterSystemEvent(7, 'Next')\n"
                    "RegisterSystemEvent(7, 3, 'Sub')\n"
                    "RegisterSystemEvent(8, 'Next')\n"));
    channel()->PushArgInt(1);
    channel()->FireEvent(1, 7, 3);
    // Leave removes all of event 7's handlers while the firing is under way, yet Next and Sub,
    // which come later in that same firing, are still called.
    EXPECT_EQ(Calls(), "leave:1 next:1 sub:1");
    ClearCalls();
    channel()->FireEvent(1, 7, 3);
    channel()->FireEvent(1, 8, -1);
    // Event 7 is now silent under sub-id 3 as well. The single entry comes from event 8, which has
    // its own registration of Next and was fired without arguments.
    EXPECT_EQ(Calls(), "next");
}

TEST_F(EventChannel, RegisteringANameAgainKeepsOneHandlerAndLooksTheGlobalUpAfresh)
{
    ASSERT_TRUE(Run("function F() rec('v1') end\n"
                    "RegisterSystemEvent(7, 'F')\n"
                    "RegisterSystemEvent(7, 'F')\n"));
    channel()->FireEvent(1, 7, -1);
    ASSERT_TRUE(Run("function F() rec('v2') end\n"));
    channel()->FireEvent(1, 7, -1);  // still the cached function
    ASSERT_TRUE(Run("RegisterSystemEvent(7, 'F')\n"));
    channel()->FireEvent(1, 7, -1);
    // Three firings give three entries, so the repeated registrations added no second handler. The
    // new F is seen only after F is registered again.
    EXPECT_EQ(Calls(), "v1 v1 v2");
}

// The listener is a plain function with nowhere to carry test data, so it writes here. The test
// empties this before use.
std::vector<std::string> s_nativeSeen;

// Writes one line per firing: category/event/count, then type=value for each argument. Types other
// than integer and string leave nothing after the equals sign.
void NativeListener(int category, int eventId, int argCount, const NativeEventArg* args)
{
    std::string seen = std::to_string(category) + "/" + std::to_string(eventId) + "/" + std::to_string(argCount);
    for (int i = 0; i < argCount; ++i) {
        seen += " " + std::to_string(args[i].m_nType) + "=";
        if (args[i].m_nType == NativeEventArg::TYPE_INT) seen += std::to_string(args[i].m_nValue);
        // The length is bounded by the array because a string that fills it may have no
        // terminating zero.
        if (args[i].m_nType == NativeEventArg::TYPE_STRING)
            seen += std::string(args[i].m_szValue, strnlen(args[i].m_szValue, sizeof args[i].m_szValue));
    }
    s_nativeSeen.push_back(seen);
}

TEST_F(EventChannel, NativeListenersGetIntegersAndCutStringsOnly)
{
    s_nativeSeen.clear();
    // Registered under sub-id -1, so the firing with sub-id 6 below reaches it too.
    channel()->RegisterNativeHandler(2, 40, -1, NativeListener);
    channel()->PushArgInt(-7);
    channel()->PushArgString(std::string(40, 'x'));
    channel()->PushArgDouble(1.5);
    channel()->PushArgString("ok");
    channel()->FireEvent(2, 40, 6);
    for (int i = 0; i < 300; ++i) channel()->PushArgInt(i);
    channel()->FireEvent(2, 40, -1);
    ASSERT_EQ(s_nativeSeen.size(), 2u);
    // The double keeps its place as type 0 without a value, so later arguments do not shift. The
    // 40 characters are cut to 32.
    EXPECT_EQ(s_nativeSeen[0], "2/40/4 1=-7 3=" + std::string(32, 'x') + " 0= 3=ok");
    // Of the 300 integers pushed, the listener is given 256.
    EXPECT_EQ(s_nativeSeen[1].substr(0, 11), "2/40/256 1=");
}

}  // namespace
