/*
 * Gives script functions small ids, so that native code can call them later without knowing their
 * names. Register finds or creates a record, the caller then adds its arguments, and Call sends
 * them through the script-event channel. The manager owns the records, so pointers from Register
 * are valid only until Reset.
 */
#include "core/CommandCallBack.h"

#include <lua.hpp>

#include "core/SystemEventMgr.h"

void CommandCallBack::AddNumberArg(double value) { m_args.push_back(ScriptValue::Number(value)); }

void CommandCallBack::AddStringArg(const std::string& text) { m_args.push_back(ScriptValue::String(text)); }

CommandCallBackMgr* CommandCallBackMgr::Instance()
{
    static CommandCallBackMgr s_instance;
    return &s_instance;
}

CommandCallBackMgr::CommandCallBackMgr() = default;

CommandCallBackMgr::~CommandCallBackMgr() = default;

CommandCallBack* CommandCallBackMgr::Register(const std::string& functionName)
{
    auto known = m_nameToId.find(functionName);
    if (known != m_nameToId.end()) {
        CommandCallBack* record = m_records[known->second].get();
        // The same record and id are reused, so new arguments also replace those of earlier
        // registrations of this name.
        record->m_args.clear();
        return record;
    }
    auto record = std::make_unique<CommandCallBack>();
    record->m_nId = ++m_nIdCounter;
    record->m_strFunctionName = functionName;
    record->m_nLuaRef = -1;
    if (lua_State* L = SystemEventMgr::Instance()->GetLuaState()) {
        if (lua_checkstack(L, 2)) {
            PushScriptGlobal(L, functionName);
            if (lua_isfunction(L, -1)) {
                // luaL_ref pops the function it stores, and the other branch pops the
                // non-function, so the Lua stack ends as it began.
                record->m_nLuaRef = luaL_ref(L, LUA_REGISTRYINDEX);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    CommandCallBack* result = record.get();
    m_nameToId[functionName] = result->m_nId;
    m_records[result->m_nId] = std::move(record);
    return result;
}

void CommandCallBackMgr::Call(int id, int code)
{
    auto found = m_records.find(id);
    if (found == m_records.end() || found->second->m_nLuaRef == -1) return;
    const CommandCallBack& record = *found->second;
    SystemEventMgr* channel = SystemEventMgr::Instance();
    // Leftovers of an unfired event would shift the callback's arguments.
    channel->ClearEventArgs();
    channel->PushArgDouble(code);
    channel->PushArgDouble(1.0);
    // The stored arguments follow the two fixed ones, in the order they were added.
    for (const ScriptValue& arg : record.m_args) channel->PushArg(arg);
    channel->CallRegistryFunction(record.m_nLuaRef);
}

void CommandCallBackMgr::Reset()
{
    m_nameToId.clear();
    m_records.clear();
    m_nIdCounter = 0;
}
