#include "core/SystemEventMgr.h"

#include <lua.hpp>

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "core/TimeoutEvent.h"

namespace {

SystemEventMgr* s_pInstance = nullptr;


// Room for the function, its arguments and an error message; a count past what the C stack can
// take never fits.
bool HasRoomForCall(lua_State* L, size_t argCount)
{
    return argCount <= static_cast<size_t>(LUAI_MAXCSTACK) && lua_checkstack(L, static_cast<int>(argCount) + 2);
}

void LogStackTopError(lua_State* L, int module)
{
    const char* text = (L && lua_gettop(L) > 0) ? lua_tostring(L, -1) : nullptr;
    LogPrintf(module, LOG_ERR, "%s", text ? text : "");
}

// Where the last failed call was when it failed, kept by the error handler; the error text itself
// is logged as it is, so the traceback goes on a line of its own at the debug level.
std::string g_strLastTraceback;

// The interpreter's error handler: notes the traceback while the failing frames still exist and
// gives the error value back unchanged. Built on the C debug interface, since the scripts' state
// has no debug library.
int NoteTraceback(lua_State* L)
{
    constexpr int kMaxFrames = 16;
    g_strLastTraceback = "stack traceback:";
    lua_Debug frame;
    for (int level = 1; level <= kMaxFrames && lua_getstack(L, level, &frame); ++level) {
        if (!lua_getinfo(L, "Sln", &frame)) break;
        char line[256];
        if (frame.name)
            std::snprintf(line, sizeof(line), "\n\t%s:%d: in function '%s'", frame.short_src, frame.currentline,
                          frame.name);
        else if (*frame.what == 'm')
            std::snprintf(line, sizeof(line), "\n\t%s:%d: in main chunk", frame.short_src, frame.currentline);
        else
            std::snprintf(line, sizeof(line), "\n\t%s:%d: in function <%s:%d>", frame.short_src, frame.currentline,
                          frame.short_src, frame.linedefined);
        g_strLastTraceback += line;
    }
    return 1;
}

// The one protected call into Lua for events, timers and decoded messages: calls the function on
// the stack top with the arguments; a script error is logged under the module (the text as it
// is, then the traceback at the debug level) and popped. The stack is left as it was before the
// function was pushed.
bool CallWithArgs(lua_State* L, const std::vector<EventArg>& args, int module)
{
    [[maybe_unused]] const int functionTop = lua_gettop(L);
    lua_pushcfunction(L, NoteTraceback);
    lua_insert(L, -2);
    const int handler = lua_gettop(L) - 1;
    PushScriptValues(L, args);
    const bool called = lua_pcall(L, static_cast<int>(args.size()), 0, handler) == 0;
    if (!called) {
        LogStackTopError(L, module);
        if (!g_strLastTraceback.empty()) LogPrintf(module, LOG_DEBUG, "%s", g_strLastTraceback.c_str());
        lua_pop(L, 1);
    }
    lua_remove(L, handler);
    assert(lua_gettop(L) == functionTop - 1 && "a protected script call left the stack unbalanced");
    return called;
}

}  // namespace

SystemEventMgr* SystemEventMgr::Instance()
{
    if (!s_pInstance) s_pInstance = new SystemEventMgr();
    return s_pInstance;
}

void SystemEventMgr::Destroy()
{
    delete s_pInstance;
    s_pInstance = nullptr;
}

SystemEventMgr::SystemEventMgr() = default;

// Registry references are left to the Lua state, which is closed after the channel.
SystemEventMgr::~SystemEventMgr() = default;

void SystemEventMgr::PushArgInt(int value) { m_pendingArgs.push_back(EventArg::Int(value)); }

void SystemEventMgr::PushArgString(const std::string& text) { m_pendingArgs.push_back(EventArg::String(text)); }

void SystemEventMgr::PushArgGlobal(const std::string& name) { m_pendingArgs.push_back(EventArg::Global(name)); }

void SystemEventMgr::PushArgDouble(double value) { m_pendingArgs.push_back(EventArg::Number(value)); }

void SystemEventMgr::PushArgInt64(int64_t value) { PushArgDouble(static_cast<double>(value)); }

void SystemEventMgr::PushArg(const EventArg& value) { m_pendingArgs.push_back(value); }

void SystemEventMgr::ClearEventArgs() { m_pendingArgs.clear(); }

void SystemEventMgr::FireEvent(int category, int eventId, int subId)
{
    auto cat = m_handlers.find(category);
    if (cat == m_handlers.end()) {
        m_pendingArgs.clear();
        return;
    }
    auto event = cat->second.find(eventId);
    if (event == cat->second.end()) {
        m_pendingArgs.clear();
        return;
    }
    std::vector<EventArg> args;
    args.swap(m_pendingArgs);

    // Both lists are copied before any handler runs: a handler may unregister this very event,
    // and whatever it adds or removes counts from the next firing on.
    HandlerList every;
    HandlerList specific;
    auto list = event->second.find(kEverySubId);
    if (list != event->second.end()) every = list->second;
    if (subId != kEverySubId) {
        list = event->second.find(subId);
        if (list != event->second.end()) specific = list->second;
    }
    RunHandlers(every, category, eventId, args);
    RunHandlers(specific, category, eventId, args);
}

void SystemEventMgr::RunHandlers(const HandlerList& handlers, int category, int eventId,
                                 const std::vector<EventArg>& args)
{
    for (const std::shared_ptr<EventHandler>& handler : handlers) {
        if (handler->m_nKind == EventHandler::KIND_SCRIPT) {
            RunScriptHandler(*handler, args);
        } else if (handler->m_nKind == EventHandler::KIND_NATIVE) {
            RunNativeHandler(*handler, category, eventId, args);
        }
    }
}

void SystemEventMgr::RunScriptHandler(EventHandler& handler, const std::vector<EventArg>& args)
{
    lua_State* L = m_pLuaState;
    if (!L) return;
    const int top = lua_gettop(L);
    if (!HasRoomForCall(L, args.size())) {
        LogPrintf(LOG_MAIN, LOG_ERR, "script event with too many arguments (%zu) for %s", args.size(),
                  handler.m_strFunctionName.c_str());
        return;
    }
    if (handler.m_nLuaRef == -1) {
        PushScriptGlobal(L, handler.m_strFunctionName);
        if (lua_isfunction(L, -1)) {
            handler.m_nLuaRef = luaL_ref(L, LUA_REGISTRYINDEX);
            std::printf("handle: %d\n", handler.m_nLuaRef);
        } else {
            lua_pop(L, 1);
        }
    }
    // An unresolved reference pushes nil, whose call fails and is logged like any script error.
    lua_rawgeti(L, LUA_REGISTRYINDEX, handler.m_nLuaRef);
    CallWithArgs(L, args, LOG_MAIN);
    lua_settop(L, top);
}

void SystemEventMgr::RunNativeHandler(const EventHandler& handler, int category, int eventId,
                                      const std::vector<EventArg>& args)
{
    if (!handler.m_pCallback) return;
    // One buffer per dispatch, so a listener that fires an event itself keeps its arguments.
    NativeEventArg native[kMaxNativeEventArgs];
    const int count = args.size() > static_cast<size_t>(kMaxNativeEventArgs) ? kMaxNativeEventArgs
                                                                               : static_cast<int>(args.size());
    for (int i = 0; i < count; ++i) {
        const EventArg& arg = args[i];
        if (arg.m_nKind == EventArg::KIND_INT) {
            native[i].m_nType = NativeEventArg::TYPE_INT;
            native[i].m_nValue = arg.m_nValue;
        } else if (arg.m_nKind == EventArg::KIND_STRING) {
            native[i].m_nType = NativeEventArg::TYPE_STRING;
            std::memset(native[i].m_szValue, 0, sizeof native[i].m_szValue);
            std::memcpy(native[i].m_szValue, arg.m_strValue.data(),
                        arg.m_strValue.size() < sizeof native[i].m_szValue ? arg.m_strValue.size()
                                                                            : sizeof native[i].m_szValue);
        }
        // Globals and doubles have no native form; their entry stays TYPE_NONE.
    }
    handler.m_pCallback(category, eventId, count, native);
}

void SystemEventMgr::RegisterHandler(int eventId, int subId, const std::string& functionName)
{
    HandlerList& list = m_handlers[kScriptCategory][eventId][subId];
    bool known = false;
    for (const std::shared_ptr<EventHandler>& handler : list) {
        if (handler->m_nKind == EventHandler::KIND_SCRIPT && handler->m_strFunctionName == functionName) {
            handler->m_nLuaRef = -1;
            known = true;
        }
    }
    if (known) return;
    auto handler = std::make_shared<EventHandler>();
    handler->m_nKind = EventHandler::KIND_SCRIPT;
    handler->m_strFunctionName = functionName;
    list.push_back(std::move(handler));
}

void SystemEventMgr::RegisterNativeHandler(int category, int eventId, int subId, NativeEventCallback callback)
{
    if (!callback) return;
    auto handler = std::make_shared<EventHandler>();
    handler->m_nKind = EventHandler::KIND_NATIVE;
    handler->m_pCallback = callback;
    m_handlers[category][eventId][subId].push_back(std::move(handler));
}

void SystemEventMgr::UnregisterEvent(int eventId)
{
    auto cat = m_handlers.find(kScriptCategory);
    if (cat != m_handlers.end()) cat->second.erase(eventId);
}

void SystemEventMgr::CallRegistryFunction(int reference)
{
    std::vector<EventArg> args;
    args.swap(m_pendingArgs);
    lua_State* L = m_pLuaState;
    if (!L) return;
    const int top = lua_gettop(L);
    if (!HasRoomForCall(L, args.size())) {
        LogPrintf(LOG_MAIN, LOG_ERR, "script callback with too many arguments (%zu)", args.size());
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
    CallWithArgs(L, args, LOG_MAIN);
    lua_settop(L, top);
}

void SystemEventMgr::LogLuaError() { LogStackTopError(m_pLuaState, LOG_MAIN); }

void SystemEventMgr::AddTimeoutEvent(TimeoutEvent* timer)
{
    if (timer) m_timers.emplace_back(timer);
}

void SystemEventMgr::CancelTimeoutEvent(int id)
{
    for (const std::unique_ptr<TimeoutEvent>& timer : m_timers) {
        if (timer->m_nId == id) {
            timer->m_bActive = false;
            return;
        }
    }
}

void SystemEventMgr::TickTimeoutEvents()
{
    // A timer's script cannot start a second walk over the list it is walking.
    if (m_bTicking) return;
    m_bTicking = true;
    const int64_t now = TimerClockNow();
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        TimeoutEvent& timer = **it;
        if (!timer.m_bActive) {
            it = m_timers.erase(it);
            continue;
        }
        if (timer.m_nDueTime >= now) {
            ++it;
            continue;
        }
        if (timer.m_nKind != TimeoutEvent::KIND_SCRIPT_FUNCTION) {
            it = m_timers.erase(it);
            continue;
        }
        CallTimeoutEventLua(timer);
        if (timer.m_bRepeat) {
            timer.Arm();
            ++it;
        } else {
            it = m_timers.erase(it);
        }
    }
    m_bTicking = false;
}

bool SystemEventMgr::CallTimeoutEventLua(TimeoutEvent& timer)
{
    lua_State* L = m_pLuaState;
    if (!L) return false;
    const size_t argCount = timer.m_args.size();
    if (!HasRoomForCall(L, argCount)) {
        LogPrintf(LOG_SCRIPT, LOG_ERR, "script timer with too many arguments (%zu) for %s", argCount,
                  timer.m_strFunctionName.c_str());
        return false;
    }
    const int top = lua_gettop(L);
    if (timer.m_nLuaRef == 0) {
        PushScriptGlobal(L, timer.m_strFunctionName);
        if (!lua_isfunction(L, -1)) {
            lua_settop(L, top);
            return false;
        }
        lua_pushvalue(L, -1);
        timer.m_nLuaRef = luaL_ref(L, LUA_REGISTRYINDEX);
    } else {
        lua_rawgeti(L, LUA_REGISTRYINDEX, timer.m_nLuaRef);
        if (lua_isnil(L, -1)) {
            lua_settop(L, top);
            return false;
        }
    }
    ClearEventArgs();
    const bool called = CallWithArgs(L, timer.m_args, LOG_SCRIPT);
    lua_settop(L, top);
    return called;
}
