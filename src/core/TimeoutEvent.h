#pragma once
// One script timer: a named script function called after a delay, once or repeatedly.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ScriptValue.h"
#include "types/Referenced.h"

// One stored timer argument: a number, a string or a counted object.
using ScriptArg = ScriptValue;

class TimeoutEvent {
public:
    enum { KIND_SCRIPT_FUNCTION = 4 };

    TimeoutEvent();
    ~TimeoutEvent();
    TimeoutEvent(const TimeoutEvent&) = delete;
    TimeoutEvent& operator=(const TimeoutEvent&) = delete;

    // A script number of milliseconds, truncated with saturation.
    void SetInterval(double ms);
    void AddNumberArg(double value);
    void AddStringArg(const std::string& text);
    // Holds one counted reference; a null object is stored as nil.
    void AddObjectArg(CReferenced* object);
    // due := timer clock + interval.
    void Arm();
    // Frees a timer that was never handed to the timer list.
    void Delete();

    int m_nId;
    bool m_bRepeat = false;
    int m_nInterval = 0;
    int64_t m_nDueTime = 0;
    bool m_bActive = true;
    int m_nKind = KIND_SCRIPT_FUNCTION;
    std::string m_strFunctionName;
    int m_nLuaRef = 0;  // 0: not resolved yet
    std::vector<ScriptArg> m_args;
};

// The timer clock: the system time in milliseconds since 1970 (the Windows layer's wall clock). A forward change of the system
// time moves the timers with it; a backward step is absorbed (the clock resumes from its last
// reading and runs on at the real rate), so no timer freezes for the length of the step.
int64_t TimerClockNow();

// Tests drive the clock through this; null restores the system time. Replacing the source
// starts the clock afresh.
using TimerClockSource = int64_t (*)();
void SetTimerClockSource(TimerClockSource source);
