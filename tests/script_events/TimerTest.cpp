/*
 * Tests timers that call Lua functions by name, driven by a clock that moves only when the test
 * moves it. Add builds and arms a timer and hands it to SystemEventMgr; AdvanceClock then changes
 * the time, and nothing fires until Tick. The scripts record their calls, so the joined record
 * shows both which timers fired and in what order. The last test checks TimeoutEvent alone,
 * without a Lua state.
 */
#include <cmath>
#include <climits>
#include <limits>

#include "ScriptFixture.h"
#include "core/SystemEventMgr.h"
#include "core/TimeoutEvent.h"

namespace {

// Reports its destruction through an outside counter, which has to outlive it.
struct Probe : CReferenced {
    explicit Probe(int* deleted) : m_pDeleted(deleted) {}
    ~Probe() override { ++*m_pDeleted; }
    int* m_pDeleted;
};

class Timers : public ScriptFixture {
protected:
    // The timer falls due ms after the clock reading at this call. The returned pointer lets a
    // test read the id or store arguments after the timer has been added.
    TimeoutEvent* Add(double ms, bool repeat, const char* name)
    {
        auto* timer = new TimeoutEvent();
        timer->SetInterval(ms);
        timer->m_bRepeat = repeat;
        timer->m_strFunctionName = name;
        timer->Arm();
        SystemEventMgr::Instance()->AddTimeoutEvent(timer);
        return timer;
    }
    void Tick() { SystemEventMgr::Instance()->TickTimeoutEvents(); }
};

TEST_F(Timers, FireOnlyStrictlyAfterTheDueTimeAndInRegistrationOrder)
{
    ASSERT_TRUE(Run("function T1() rec('t1') end\nfunction T2() rec('t2') end\n"));
    Add(100, false, "T1");
    Add(100, false, "T2");
    Tick();
    AdvanceClock(100);  // due == now: not yet
    Tick();
    EXPECT_EQ(Calls(), "");
    AdvanceClock(1);
    Tick();
    AdvanceClock(1000);
    Tick();  // one-shots are gone
    EXPECT_EQ(Calls(), "t1 t2");
}

TEST_F(Timers, AZeroTimerMadeDuringATickWaitsForALaterClockReading)
{
    ASSERT_TRUE(Run("function Spawn() rec('spawn') end\nfunction Child() rec('child') end\n"));
    Add(0, false, "Spawn");
    AdvanceClock(1);
    Tick();
    // With interval 0 the due time equals the current reading. A timer fires only once the clock
    // is past its due time, so the next Tick leaves it alone.
    Add(0, false, "Child");
    Tick();  // same clock reading as the child's creation
    EXPECT_EQ(Calls(), "spawn");
    AdvanceClock(1);
    Tick();
    EXPECT_EQ(Calls(), "spawn child");
}

TEST_F(Timers, RepeatingTimerFiresAtMostOncePerTickAndRearmsFromTheClock)
{
    ASSERT_TRUE(Run("function R() rec('r') end\n"));
    Add(10, true, "R");
    AdvanceClock(1000);  // many intervals late: still one call
    Tick();
    Tick();
    EXPECT_EQ(Calls(), "r");
    // The late call at 1000 set the next due time to 1010, not 20. The clock now stands at exactly
    // 1010, which is not yet past it, and one more millisecond brings the second call.
    AdvanceClock(10);
    Tick();
    AdvanceClock(1);
    Tick();
    EXPECT_EQ(Calls(), "r r");
}

TEST_F(Timers, CancelledTimersAreRemovedUncalledAndUnknownIdsAreIgnored)
{
    ASSERT_TRUE(Run("function Once() rec('once') end\n"
                    "function Self(id) rec('self'); CancelTimeoutEvent(id) end\n"));
    TimeoutEvent* once = Add(5, false, "Once");
    SystemEventMgr::Instance()->CancelTimeoutEvent(once->m_nId);
    SystemEventMgr::Instance()->CancelTimeoutEvent(-12345);
    TimeoutEvent* self = Add(5, true, "Self");
    // The id exists only once the timer has been made, so it is stored afterwards for Self to
    // cancel itself with.
    self->AddNumberArg(self->m_nId);
    // Self repeats and would be due in all three rounds, but it cancels itself in the first. Once
    // was cancelled before it ever fell due.
    for (int i = 0; i < 3; ++i) {
        AdvanceClock(10);
        Tick();
    }
    EXPECT_EQ(Calls(), "self");
}

TEST_F(Timers, ABackwardClockStepDoesNotFreezeTimers)
{
    ASSERT_TRUE(Run("function R() rec('r') end\nfunction O() rec('o') end\n"));
    Add(100, true, "R");
    AdvanceClock(-3600 * 1000);  // the system time is set back an hour
    // This Tick must notice the step back and bring R's due time along. Otherwise R would wait the
    // full hour until the clock caught up.
    Tick();
    Add(50, false, "O");
    // Past both R's 100 and O's 50. R is recorded first because it was added first, not because it
    // was due first.
    AdvanceClock(101);
    Tick();
    EXPECT_EQ(Calls(), "r o");
    AdvanceClock(101);
    Tick();
    EXPECT_EQ(Calls(), "r o r");
}

TEST_F(Timers, StoredArgumentsArePassedInOrderAndObjectsAreHeldUntilCollected)
{
    ASSERT_TRUE(Run("function Args(...)\n"
                    "  for i = 1, select('#', ...) do local v = select(i, ...)\n"
                    "    rec(type(v), type(v) == 'userdata' and 'obj' or v) end\n"
                    "end\n"));
    int deleted = 0;
    {
        ref_ptr<Probe> probe(new Probe(&deleted));
        TimeoutEvent* timer = Add(1, false, "Args");
        timer->AddNumberArg(-2.5);
        timer->AddStringArg("text");
        timer->AddObjectArg(probe.get());
        // One reference is the local pointer's and one the timer's stored argument. After the
        // block ends, the timer's alone keeps the object alive.
        EXPECT_EQ(probe->refCount(), 2);
    }
    EXPECT_EQ(deleted, 0);
    AdvanceClock(2);
    Tick();
    EXPECT_EQ(Calls(), "number:-2.5 string:text userdata:obj");
    // The one-shot has fired, so the last hold on the object is the value Lua received, and a full
    // collection releases it.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(deleted, 1);
}

TEST_F(Timers, MissingOrFailingFunctions)
{
    // Neither function exists yet; adding a timer for an unknown name is accepted, and the lookup
    // fails only when it fires.
    Add(1, false, "NotYet");
    Add(1, true, "Later");
    ASSERT_TRUE(Run("function Boom() error('timer %d failed') end\n"));
    Add(1, false, "Boom");
    AdvanceClock(2);
    Tick();
    EXPECT_TRUE(Logged("SCRIPT(ERR): "));
    // The %d must come through unchanged, so the message cannot have been used as a format.
    EXPECT_TRUE(Logged("timer %d failed"));
    ASSERT_TRUE(Run("function NotYet() rec('notyet') end\nfunction Later() rec('later') end\n"));
    AdvanceClock(2);
    Tick();
    // Later repeats, so its second firing finds the function defined in the meantime.
    EXPECT_EQ(Calls(), "later");  // the one-shot had its single try
}

TEST(TimerInterval, ScriptNumbersSaturate)
{
    // Fractions are cut towards zero, so -2.9 gives -2. NaN gives 0, and anything outside the int
    // range stops at INT_MAX or INT_MIN.
    const struct {
        double ms;
        int expected;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {1e20, INT_MAX},
                 {-1e20, INT_MIN},
                 {2147483647.5, INT_MAX},
                 {std::numeric_limits<double>::infinity(), INT_MAX},
                 {-std::numeric_limits<double>::infinity(), INT_MIN}};
    for (const auto& c : cases) {
        TimeoutEvent timer;
        timer.SetInterval(c.ms);
        EXPECT_EQ(timer.m_nInterval, c.expected) << c.ms;
    }
    TimeoutEvent a;
    TimeoutEvent b;
    // Each new timer takes the next id; no other timer is made between these two.
    EXPECT_EQ(b.m_nId, a.m_nId + 1);
}

}  // namespace
