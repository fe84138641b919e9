#include "core/CommandCallBack.h"

#include <lua.hpp>

#include "core/SystemEventMgr.h"

void CommandCallBack::AddNumberArg(double value)
{
    CommandCallBackArg arg;
    arg.m_nType = CommandCallBackArg::TYPE_NUMBER;
    arg.m_dValue = value;
    m_args.push_back(std::move(arg));
}

void CommandCallBack::AddStringArg(const std::string& text)
{
    CommandCallBackArg arg;
    arg.m_nType = CommandCallBackArg::TYPE_STRING;
    arg.m_strValue = text;
    m_args.push_back(std::move(arg));
}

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
        record->m_args.clear();
        return record;
    }
    auto record = std::make_unique<CommandCallBack>();
    record->m_nId = ++m_nIdCounter;
    record->m_strFunctionName = functionName;
    record->m_nLuaRef = -1;
    if (lua_State* L = SystemEventMgr::Instance()->GetLuaState()) {
        if (lua_checkstack(L, 2)) {
            // A raw read, so a metatable on the globals cannot raise an error here.
            lua_pushlstring(L, functionName.data(), functionName.size());
            lua_rawget(L, LUA_GLOBALSINDEX);
            if (lua_isfunction(L, -1)) {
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
    for (const CommandCallBackArg& arg : record.m_args) {
        if (arg.m_nType == CommandCallBackArg::TYPE_STRING) {
            channel->PushArgString(arg.m_strValue);
        } else {
            channel->PushArgDouble(arg.m_dValue);
        }
    }
    channel->CallRegistryFunction(record.m_nLuaRef);
}
