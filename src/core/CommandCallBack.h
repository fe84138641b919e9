#pragma once
// Script functions that native code calls back by a small id (a unit's animation
// notifications), each with arguments stored when the script named it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ScriptValue.h"

class CommandCallBack {
public:
    void AddNumberArg(double value);
    void AddStringArg(const std::string& text);

    int m_nId = 0;
    std::string m_strFunctionName;
    int m_nLuaRef = -1;  // -1: the global was not a function when the name was registered
    std::vector<ScriptValue> m_args;  // numbers and strings
};

class CommandCallBackMgr {
public:
    // Created on first use, emptied at engine shutdown, destroyed at process exit.
    static CommandCallBackMgr* Instance();

    CommandCallBackMgr();
    virtual ~CommandCallBackMgr();
    CommandCallBackMgr(const CommandCallBackMgr&) = delete;
    CommandCallBackMgr& operator=(const CommandCallBackMgr&) = delete;

    // The record of the name: a known name gets its stored arguments emptied; a new one gets
    // the next id (from 1) and its global resolved once, on the script-event channel's state.
    CommandCallBack* Register(const std::string& functionName);
    // Calls the record's function with (code, 1, stored arguments...); an unknown id or an
    // unresolved function does nothing.
    void Call(int id, int code);
    // Forgets every record (their Lua references belong to the state being closed); ids start
    // from 1 again, as after a fresh load. Called by the engine shutdown.
    void Reset();

private:
    std::map<std::string, int> m_nameToId;
    std::map<int, std::unique_ptr<CommandCallBack>> m_records;
    int m_nIdCounter = 0;
};
