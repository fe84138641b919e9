// Script globals of the event channel and the timers, and the clock read.
#include <memory>
#include <string>

#include "Ludrack/ScriptFunc/ScriptBinding.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/SystemEventMgr.h"
#include "core/TimeoutEvent.h"
#include "core/types/Referenced.h"
#include "windows.h"

namespace {

const int kEverySubId = -1;

// RegisterSystemEvent(eventId, function) or (eventId, subId, function).
static int RegisterSystemEvent(lua_State* L)
{
    ScriptArgs args(L);
    int32_t eventId = 0;
    int32_t subId = kEverySubId;
    std::string function;
    if (args.Exactly(2)) {
        if (!args.Int32(eventId) || !args.String(function)) return 0;
    } else if (args.Exactly(3)) {
        if (!args.Int32(eventId) || !args.Int32(subId) || !args.String(function)) return 0;
    } else {
        return 0;
    }
    SystemEventMgr::Instance()->RegisterHandler(eventId, subId, function);
    return 0;
}

// UnRegisterSystemEvent(eventId): every handler of the event, under every sub id.
static int UnRegisterSystemEvent(lua_State* L)
{
    ScriptArgs args(L);
    int32_t eventId = 0;
    if (!args.Exactly(1) || !args.Int32(eventId)) return 0;
    SystemEventMgr::Instance()->UnregisterEvent(eventId);
    return 0;
}

// CallEvent(category, eventId, …): fires at once with the further numbers and strings.
static int CallEvent(lua_State* L)
{
    ScriptArgs args(L);
    int32_t category = 0;
    int32_t eventId = 0;
    if (!args.AtLeast(2) || !args.Int32(category) || !args.Int32(eventId)) return 0;
    SystemEventMgr* channel = SystemEventMgr::Instance();
    channel->ClearEventArgs();
    const int count = args.Count();
    for (int index = 3; index <= count; ++index) {
        const int type = luaex_type(L, index);
        if (type == LUA_TNUMBER) {
            channel->PushArgDouble(args.ReadNumber(index));
        } else if (type == LUA_TSTRING) {
            channel->PushArgString(args.ReadString(index));
        }
    }
    channel->FireEvent(category, eventId, kEverySubId);
    return 0;
}

// RegisterTimeoutEvent(interval, repeat, function, …) → the timer id.
static int RegisterTimeoutEvent(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.AtLeast(3)) return 0;
    // The id is taken now, so a refused timer still moves the counter on.
    auto timer = std::make_unique<TimeoutEvent>();
    timer->m_nInterval = ScriptToInt32(args.ReadNumber(1));
    timer->m_bRepeat = ScriptToFlag(args.ReadNumber(2));  // true reads as 0: one-shot
    timer->m_strFunctionName = args.ReadString(3);
    const int count = args.Count();
    for (int index = 4; index <= count; ++index) {
        args.MoveTo(index);
        double number = 0.0;
        std::string text;
        CReferenced* object = nullptr;
        if (args.IsNumber(index)) {
            args.Number(number);
            timer->AddNumberArg(number);
        } else if (args.IsString(index)) {
            args.String(text);
            timer->AddStringArg(text);
        } else if (args.IsUserData(index)) {
            // Only a counted object can be held by the timer; any other value is kept as nil.
            args.CountedObject(object);
            timer->AddObjectArg(object);
        } else {
            return 0;  // nothing is registered; the timer is freed with what it holds
        }
    }
    timer->Arm();
    const int id = timer->m_nId;
    SystemEventMgr::Instance()->AddTimeoutEvent(timer.release());
    ScriptResults out(L);
    out.Number(id);
    return out.Count();
}

// CancelTimeoutEvent(id): the next tick removes the timer without calling it.
static int CancelTimeoutEvent(lua_State* L)
{
    ScriptArgs args(L);
    int32_t id = 0;
    if (!args.Int32(id)) return 0;
    SystemEventMgr::Instance()->CancelTimeoutEvent(id);
    return 0;
}

// TimeGet() → the millisecond clock as a signed 32-bit value (negative after 2^31 ms).
static int TimeGet(lua_State* L)
{
    ScriptResults out(L);
    out.Number(static_cast<int32_t>(timeGetTime()));
    return out.Count();
}

const ScriptFuncEntry kEntries[] = {
    {"RegisterSystemEvent", RegisterSystemEvent},
    {"UnRegisterSystemEvent", UnRegisterSystemEvent},
    {"CallEvent", CallEvent},
    {"RegisterTimeoutEvent", RegisterTimeoutEvent},
    {"CancelTimeoutEvent", CancelTimeoutEvent},
    {"TimeGet", TimeGet},
};

}  // namespace

ScriptFuncTable ScriptFuncEventEntries() { return kEntries; }
