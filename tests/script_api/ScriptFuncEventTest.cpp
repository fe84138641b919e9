// The scripts' globals of the event channel, the timers and the millisecond clock, driven from
// real Lua.
#include <string>

#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/world/GameObj.h"
#include "ScriptApiFixture.h"
#include "core/SystemEventMgr.h"
#include "types/Referenced.h"
#include "windows.h"

namespace {

// Registers Lua functions by name for events and timers, sets them off, and compares the calls
// they record, in order, with the expected text. Events are fired from C++ through Fire or from
// Lua through CallEvent; timers run only when a test moves the clock and then calls TickTimers. A
// recorded call shows the name, then its arguments joined by colons. Probe adds to a counter when
// it is destroyed, which lets a test see exactly when the last reference to an object goes.
struct Probe : CReferenced {
    explicit Probe(int* deleted) : m_pDeleted(deleted) {}
    ~Probe() override { ++*m_pDeleted; }
    int* m_pDeleted;
};

class ScriptEvents : public ScriptApiFixture {
protected:
    // The category is fixed at 1, so handlers are reached only through that category.
    void Fire(int eventId, int subId) { SystemEventMgr::Instance()->FireEvent(1, eventId, subId); }
};

TEST_F(ScriptEvents, RegistrationFormsAndRefusedShapes)
{
    ASSERT_TRUE(Run("function OnAny(...) rec('any', ...) end\n"
                    "function OnSub(...) rec('sub', ...) end\n"
                    "_G['77'] = function() rec('seventy-seven') end\n"
                    "function Stray() rec('stray') end\n"
                    "results = show(RegisterSystemEvent(10004, 'OnAny'))\n"
                    "RegisterSystemEvent(10004, 'OnAny')\n"  // the same name is not added twice
                    "RegisterSystemEvent(10004, 3, 'OnSub')\n"
                    "RegisterSystemEvent(10004, 77)\n"  // a number passes the string test
                    "RegisterSystemEvent(10004, 4, 5, 'Stray')\n"
                    "RegisterSystemEvent('x', 'Stray')\n"
                    "RegisterSystemEvent(10004)\n"
                    "RegisterSystemEvent(10004, 'a', 'Stray')\n"
                    "RegisterSystemEvent(10004, {})\n"))
        << m_strError;
    EXPECT_EQ(Eval("results"), "n=1:n=0");
    // The pushed argument is used up by the first event; the second fires with none, so OnAny then
    // records a bare "any".
    SystemEventMgr::Instance()->PushArgInt(9);
    Fire(10004, 3);
    Fire(10004, -1);
    // Handlers registered without a sub id run first, even though OnSub was registered before
    // '77'. Sub id -1 reaches only those, and 'Stray' is absent because its registrations were all
    // refused.
    EXPECT_EQ(Calls(), "any:9 seventy-seven sub:9 any seventy-seven");
}

TEST_F(ScriptEvents, UnRegisterRemovesEverySubIdOfTheEventOnly)
{
    ASSERT_TRUE(Run("function A() rec('a') end\nfunction B() rec('b') end\n"
                    "RegisterSystemEvent(5, 'A'); RegisterSystemEvent(5, 2, 'B'); RegisterSystemEvent(6, 'B')\n"
                    "UnRegisterSystemEvent(5, 1)\n"  // exactly one argument
                    "UnRegisterSystemEvent('5')\n"   // a string that reads as a number passes
                    "UnRegisterSystemEvent('x')\n"));
    // 'B' was registered for event 5 with sub id 2 and for event 6. Only the second survives, so
    // the single "b" comes from event 6.
    Fire(5, 2);
    Fire(6, -1);
    EXPECT_EQ(Calls(), "b");
}

TEST_F(ScriptEvents, CallEventFiresAtOnceWithItsNumbersAndStrings)
{
    ASSERT_TRUE(Run("function H(...) rec('h', ...) end\nfunction S(...) rec('s', ...) end\n"
                    "RegisterSystemEvent(30001, 'H'); RegisterSystemEvent(30001, 4, 'S')\n"));
    SystemEventMgr::Instance()->PushArgString("left over");  // dropped: the call clears first
    ASSERT_TRUE(Run("rec('before'); results = show(CallEvent(1, 30001, 5, 'text', true, {}, nil, 2.5)); rec('after')"));
    ASSERT_TRUE(Run("CallEvent(1)\nCallEvent('x', 30001, 1)\nCallEvent(2, 30001, 1)\n"));  // refused, or another category
    // "h" stands between "before" and "after" because the handler runs inside the call. The
    // boolean, the table and the nil are skipped without leaving a gap, so 2.5 directly follows
    // the text.
    EXPECT_EQ(Calls(), "before h:5:text:2.5 after");
    EXPECT_EQ(Eval("results"), "n=1:n=0");
}

TEST_F(ScriptEvents, AHandlerThatFiresItsOwnEventEndsInALoggedErrorNotACrash)
{
    // Each handler call fires the event again, so the nesting grows until a limit raises an error.
    // The exact depth isn't fixed, so the check below only asks for more than 10.
    ASSERT_TRUE(Run("depth = 0\nfunction Again() depth = depth + 1; CallEvent(1, 40, depth) end\n"
                    "RegisterSystemEvent(40, 'Again')\nCallEvent(1, 40)\n"))
        << m_strError;
    EXPECT_EQ(Eval("depth > 10"), "n=1:true");
    // Unwinding that many nested calls must leave nothing on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_NE(LogText().find("MAIN(ERR): "), std::string::npos);
}

TEST_F(ScriptEvents, TimersOneShotRepeatingAndCancelled)
{
    ASSERT_TRUE(Run("function T(...) rec('t', ...) end\n"
                    "once = RegisterTimeoutEvent(1000, true, 'T', 'once')\n"  // true reads as 0
                    "every = RegisterTimeoutEvent(1000, 1, 'T', 'every', 7)\n"
                    "gone = RegisterTimeoutEvent(10, 0, 'T', 'gone')\n"
                    "CancelTimeoutEvent(gone, 'extra arguments are ignored')\n"
                    "CancelTimeoutEvent('x')\n"))
        << m_strError;
    // Timer ids are handed out in sequence, so three registrations give neighbouring numbers.
    EXPECT_EQ(Eval("every - once, gone - every"), "n=2:1:1");
    AdvanceClock(1000);
    TickTimers();  // due == now: not yet
    EXPECT_EQ(Calls(), "");
    AdvanceClock(1);
    TickTimers();
    // The repeating timer again needs more than its 1000 ms to pass, so 1001 gives one more call;
    // the one-shot timer is gone by now.
    AdvanceClock(1001);
    TickTimers();
    EXPECT_EQ(Calls(), "t:once t:every:7 t:every:7");
}

TEST_F(ScriptEvents, TimerIntervalsBeyondTheIntRangeSaturateInsteadOfWrapping)
{
    // Wrapped to 32 bits, 3e9 and 1e20 would be negative intervals and fire at the next tick.
    ASSERT_TRUE(Run("function T(name) rec(name) end\n"
                    "RegisterTimeoutEvent(3e9, 0, 'T', 'big')\n"
                    "RegisterTimeoutEvent(1e20, 1, 'T', 'huge')\n"
                    "RegisterTimeoutEvent(4294967296 + 10, 0, 'T', 'low-bits-ten')\n"
                    "RegisterTimeoutEvent(-3e9, 0, 'T', 'past')\n"))
        << m_strError;
    // Twenty days are 1728000000 ms, still below the largest interval, so none of the three long
    // timers may fire.
    for (int day = 0; day < 20; ++day) {
        AdvanceClock(24 * 3600 * 1000);
        TickTimers();
    }
    EXPECT_EQ(Calls(), "past");
}

TEST_F(ScriptEvents, ATimerWithAnUnsupportedArgumentRegistersNothing)
{
    // T records each argument's type beside its value, because the number 12 and the string '12'
    // would otherwise print alike.
    ASSERT_TRUE(Run("function T(...)\n"
                    "  local typed = {}\n"
                    "  for i = 1, select('#', ...) do local v = select(i, ...); typed[i] = type(v) .. '=' .. v end\n"
                    "  rec('t', unpack(typed))\n"
                    "end\n"
                    "first = RegisterTimeoutEvent(500, 0, 'T')\n"
                    "refused = show(RegisterTimeoutEvent(500, 0, 'T', 1, 's', {}))\n"
                    "short = show(RegisterTimeoutEvent(500, 0))\n"
                    "for _, v in ipairs({true, false}) do RegisterTimeoutEvent(500, 0, 'T', v) end\n"
                    "RegisterTimeoutEvent(500, 0, 'T', 'fn', print)\n"
                    "last = RegisterTimeoutEvent(500, 0, 'T', '12', 'x')\n"))
        << m_strError;
    // The timers refused for a table, two booleans and a function use four ids, so the last one is
    // first + 5. The call without a handler name takes none.
    EXPECT_EQ(Eval("refused, short, last - first"), "n=3:n=0:n=0:5");  // refused timers still took ids
    AdvanceClock(501);
    TickTimers();
    EXPECT_EQ(Calls(), "t t:number=12:string=x");  // a string that reads as a number is a number
}

TEST_F(ScriptEvents, ATimerHoldsCountedObjectsAndAnUncountedOneAsNil)
{
    int deleted = 0;
    {
        // Once this block ends, the Lua global is the only holder of the probe; setting it to nil
        // later leaves just the timer.
        ref_ptr<Probe> probe = new Probe(&deleted);
        luaex_pushreferencesusertype(L, probe.get(), "CEffect");
        lua_setglobal(L, "obj");
    }
    int object = 0;
    luaex_pushusertype(L, &object, "CGameObj");  // a singleton holds no count
    lua_setglobal(L, "world");
    ASSERT_TRUE(Run("function T(a, b, c) rec('t', type(a), type(b), c) end\n"
                    "RegisterTimeoutEvent(5, 0, 'T', obj, world, 3)\n"
                    "obj = nil; collectgarbage('collect')\n"))
        << m_strError;
    EXPECT_EQ(deleted, 0);  // the timer keeps it alive
    AdvanceClock(6);
    TickTimers();
    // The uncounted object becomes nil but keeps its place, so 3 still arrives as the third
    // argument. CallEvent, in contrast, leaves such values out.
    EXPECT_EQ(Calls(), "t:userdata:nil:3");
    // The one-shot timer has let go, but the userdata passed to T still holds a count until Lua
    // collects it.
    ASSERT_TRUE(Run("collectgarbage('collect')"));
    EXPECT_EQ(deleted, 1);
}

TEST_F(ScriptEvents, TimeGetIsTheMillisecondClockAsASigned32BitValue)
{
    // 0x80000005 is 2147483653; read as signed it is 2147483653 - 4294967296 = -2147483643.
    // Scripts see the clock turn negative halfway through its range.
    Win32SetTestClock([] { return static_cast<DWORD>(0x80000005u); });
    EXPECT_EQ(Eval("TimeGet()"), "n=1:-2147483643");
    Win32SetTestClock([] { return static_cast<DWORD>(1234); });
    EXPECT_EQ(Eval("TimeGet(1, 2)"), "n=1:1234");
    Win32ClearTestClock();
}

TEST_F(ScriptEvents, ReturnToTheLobbyDropsWhatTheBattleLeft)
{
    // This fixture class doesn't create or destroy the world itself, so the test does both, and
    // the camera control is destroyed at the end as well.
    CGameObj* world = CGameObj::Instance();
    world->SetMoveTarget(3, 1, 2, 0);
    world->m_bClipArmed = true;
    world->QueueFrameMessage(RawFrameRecord());
    // The local reference keeps the node alive, so a null follow node afterwards comes from the
    // call and not from the node's end.
    ref_ptr<zeph::CNode> followed = zeph::CreateNode();
    GetCameraCtrl()->SetFollowNode(followed.get());
    RECT screen = {};
    // The full clip area is read before the mouse is confined to 10 by 10 pixels. Matching its
    // width afterwards shows that the limit was lifted.
    GetClipCursor(&screen);
    const RECT clip = {10, 10, 20, 20};
    ClipCursor(&clip);

    ASSERT_TRUE(Run("BackToPlatformClearData()")) << m_strError;
    EXPECT_TRUE(world->m_mapMoveTarget.empty());
    EXPECT_FALSE(world->m_bClipArmed);
    EXPECT_TRUE(world->m_dequeRawFrames.empty());
    EXPECT_EQ(GetCameraCtrl()->GetFollowNode(), nullptr);
    RECT now = {};
    GetClipCursor(&now);
    EXPECT_EQ(now.right - now.left, screen.right - screen.left) << "the mouse is released";
    DestroyCameraCtrl();
    CGameObj::Destroy();
}

}  // namespace
