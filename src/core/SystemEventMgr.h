#pragma once
// The one channel from native code to the scripts: numbered events with typed arguments,
// the scripts' timers, and calls of script functions held in the Lua registry.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ScriptValue.h"

struct lua_State;
class TimeoutEvent;

// One argument as a native listener receives it.
struct NativeEventArg {
    enum { TYPE_NONE = 0, TYPE_INT = 1, TYPE_STRING = 3 };
    int m_nType = TYPE_NONE;
    union {
        int32_t m_nValue;
        // The string's first 32 bytes; not terminated when the string has 32 or more bytes.
        char m_szValue[32];
    };
    NativeEventArg() : m_szValue{} {}
};

constexpr int kMaxNativeEventArgs = 256;
using NativeEventCallback = void (*)(int category, int eventId, int argCount, const NativeEventArg* args);

struct EventHandler {
    enum { KIND_SCRIPT = 0, KIND_NATIVE = 1 };
    int m_nKind = KIND_SCRIPT;
    std::string m_strFunctionName;
    int m_nLuaRef = -1;  // -1: not resolved
    NativeEventCallback m_pCallback = nullptr;
};

// One pending argument: an int, a string, the name of a global or a number.
using EventArg = ScriptValue;

class SystemEventMgr {
public:
    static SystemEventMgr* Instance();
    // Engine shutdown: frees the timers, the handlers and the pending arguments. The next
    // Instance() makes a fresh channel.
    static void Destroy();

    // The game's Lua state; the start-up code sets it once the script state exists.
    void SetLuaState(lua_State* L) { m_pLuaState = L; }
    lua_State* GetLuaState() const { return m_pLuaState; }

    void PushArgInt(int value);
    void PushArgString(const std::string& text);
    // The handler receives the value the named global holds at dispatch time.
    void PushArgGlobal(const std::string& name);
    void PushArgDouble(double value);
    void PushArgInt64(int64_t value);
    void PushArg(const EventArg& value);
    void ClearEventArgs();

    void FireEvent(int category, int eventId, int subId);
    // A script function by name, category 1; a name already in the list is not added again,
    // its cached reference is dropped instead.
    void RegisterHandler(int eventId, int subId, const std::string& functionName);
    // A native listener (appended to the list of (category, eventId, subId)).
    void RegisterNativeHandler(int category, int eventId, int subId, NativeEventCallback callback);
    // Every handler of the event in category 1, whatever its sub-id.
    void UnregisterEvent(int eventId);

    // Calls the registry's function with the pending arguments, which it consumes.
    void CallRegistryFunction(int reference);
    // Logs the value on the stack top as an error (MAIN, ERR); the caller pops it.
    void LogLuaError();

    // Takes ownership of an armed timer.
    void AddTimeoutEvent(TimeoutEvent* timer);
    void CancelTimeoutEvent(int id);
    // The main tick's timer step.
    void TickTimeoutEvents();
    bool CallTimeoutEventLua(TimeoutEvent& timer);

private:
    using HandlerList = std::vector<std::shared_ptr<EventHandler>>;

    SystemEventMgr();
    ~SystemEventMgr();
    SystemEventMgr(const SystemEventMgr&) = delete;
    SystemEventMgr& operator=(const SystemEventMgr&) = delete;

    void RunHandlers(const HandlerList& handlers, int category, int eventId, const std::vector<EventArg>& args);
    void RunScriptHandler(EventHandler& handler, const std::vector<EventArg>& args);
    void RunNativeHandler(const EventHandler& handler, int category, int eventId, const std::vector<EventArg>& args);

    lua_State* m_pLuaState = nullptr;
    std::map<int, std::map<int, std::map<int, HandlerList>>> m_handlers;
    std::vector<EventArg> m_pendingArgs;
    std::list<std::unique_ptr<TimeoutEvent>> m_timers;
    bool m_bTicking = false;
};
