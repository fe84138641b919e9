#include "core/TimeoutEvent.h"

#include "core/WallClock.h"
#include "luaex.h"

namespace {

// Grows by one per record; unsigned so that a very long run wraps instead of overflowing.
unsigned s_nNextTimerId = 0;

TimerClockSource s_clockSource = nullptr;
bool s_bClockStarted = false;
int64_t s_nLastReading = 0;
int64_t s_nStepOffset = 0;

}  // namespace

TimeoutEvent::TimeoutEvent() : m_nId(static_cast<int>(s_nNextTimerId++)) {}

TimeoutEvent::~TimeoutEvent() = default;

void TimeoutEvent::SetInterval(double ms) { m_nInterval = luaex_numbertoint(ms); }

void TimeoutEvent::AddNumberArg(double value) { m_args.push_back(ScriptArg::Number(value)); }

void TimeoutEvent::AddStringArg(const std::string& text) { m_args.push_back(ScriptArg::String(text)); }

void TimeoutEvent::AddObjectArg(CReferenced* object) { m_args.push_back(ScriptArg::Object(object)); }

void TimeoutEvent::Arm() { m_nDueTime = TimerClockNow() + m_nInterval; }

void TimeoutEvent::Delete() { delete this; }

int64_t TimerClockNow()
{
    const int64_t raw = s_clockSource ? s_clockSource() : WallClockMs();
    int64_t now = raw + s_nStepOffset;
    if (s_bClockStarted && now < s_nLastReading) {
        // The system time stepped back: keep the timers' distance to their due times.
        s_nStepOffset += s_nLastReading - now;
        now = s_nLastReading;
    }
    s_bClockStarted = true;
    s_nLastReading = now;
    return now;
}

void SetTimerClockSource(TimerClockSource source)
{
    s_clockSource = source;
    s_bClockStarted = false;
    s_nLastReading = 0;
    s_nStepOffset = 0;
}
