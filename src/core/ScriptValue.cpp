/*
 * Keeps typed arguments off the Lua stack until a call is due. Each factory sets the kind and the
 * one field that goes with it; Push then chooses the field by that kind, and a default-constructed
 * value goes out as the number 0. PushScriptValues pushes in vector order, so the first element
 * becomes the called function's first argument.
 */
#include "core/ScriptValue.h"

#include <lua.hpp>

#include "luaex.h"

ScriptValue ScriptValue::Int(int32_t value)
{
    ScriptValue result;
    result.m_nKind = KIND_INT;
    result.m_nValue = value;
    return result;
}

ScriptValue ScriptValue::Number(double value)
{
    ScriptValue result;
    result.m_nKind = KIND_NUMBER;
    result.m_dValue = value;
    return result;
}

ScriptValue ScriptValue::String(const std::string& text)
{
    ScriptValue result;
    result.m_nKind = KIND_STRING;
    result.m_strValue = text;
    return result;
}

ScriptValue ScriptValue::Global(const std::string& name)
{
    ScriptValue result;
    result.m_nKind = KIND_GLOBAL;
    result.m_strValue = name;
    return result;
}

ScriptValue ScriptValue::Object(CReferenced* object)
{
    ScriptValue result;
    result.m_nKind = KIND_OBJECT;
    result.m_pObject = object;
    return result;
}

void ScriptValue::Reset()
{
    m_nKind = KIND_NUMBER;
    m_nValue = 0;
    m_dValue = 0.0;
    m_strValue.clear();
    m_pObject.release();
}

void ScriptValue::Push(lua_State* L) const
{
    switch (m_nKind) {
    case KIND_INT: lua_pushnumber(L, m_nValue); break;
    // The explicit length keeps zero bytes inside the text.
    case KIND_STRING: lua_pushlstring(L, m_strValue.data(), m_strValue.size()); break;
    case KIND_GLOBAL: PushScriptGlobal(L, m_strValue); break;
    // Held objects reach the script typed as CNode.
    case KIND_OBJECT: luaex_pushreferencesusertype(L, m_pObject.get(), "CNode"); break;
    default: lua_pushnumber(L, m_dValue); break;
    }
}

void PushScriptValues(lua_State* L, const std::vector<ScriptValue>& values)
{
    for (const ScriptValue& value : values) value.Push(L);
}

void PushScriptGlobal(lua_State* L, const std::string& name)
{
    lua_pushlstring(L, name.data(), name.size());
    // Replaces the name on the stack with the global's value, nil if undefined, so the net growth
    // is one slot.
    lua_rawget(L, LUA_GLOBALSINDEX);
}
