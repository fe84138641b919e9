/*
 * Moves values between the Lua stack and C++ for script globals and class methods. The typed
 * readers share a cursor that advances only when a read succeeds, so a failed read leaves the same
 * argument next. Each result push raises the count that the global hands back to Lua. The method
 * frame's part here tests self in full and raises the errors that name the function.
 */
#include "script/ScriptBinding.h"

#include "units/Player.h"
#include "units/PlayerMgr.h"

#include <string>

#include "zeph_node.h"

int ScriptEmptyFunction(lua_State*) { return 0; }

// ---- ScriptArgs ----

bool ScriptArgs::String(std::string& out)
{
    if (!luaex_isstring(m_pLuaState, m_nNext, 0, &m_error)) return false;
    out = ReadString(m_nNext);
    ++m_nNext;
    return true;
}

bool ScriptArgs::Boolean(bool& out)
{
    if (!luaex_isboolean(m_pLuaState, m_nNext, 0, &m_error)) return false;
    out = luaex_toboolean(m_pLuaState, m_nNext, 0) != 0;
    ++m_nNext;
    return true;
}

bool ScriptArgs::CountedObject(CReferenced*& out)
{
    if (!luaex_isuserdata(m_pLuaState, m_nNext, 0, &m_error)) return false;
    out = luaex_toreferencesusertype(m_pLuaState, m_nNext, nullptr);
    ++m_nNext;
    return true;
}

bool ScriptArgs::Node(zeph::CNode*& out, bool nilMeansNone)
{
    // LUA_TNONE is -1 and LUA_TNIL is 0, so this one comparison accepts both an absent argument
    // and nil; the cursor still moves past the slot.
    if (nilMeansNone && luaex_type(m_pLuaState, m_nNext) <= LUA_TNIL) {
        out = nullptr;
        ++m_nNext;
        return true;
    }
    if (!luaex_isusertype(m_pLuaState, m_nNext, "CNode", 0, &m_error)) return false;
    // Through the counted base: the value's pointer is of the class it was pushed as, which
    // need not start with its node.
    out = dynamic_cast<zeph::CNode*>(luaex_toreferencesusertype(m_pLuaState, m_nNext, nullptr));
    // A value that passes the class test but yields no node fails here, with out already null and
    // the cursor unmoved.
    if (!out) return false;
    ++m_nNext;
    return true;
}

std::string ScriptArgs::ReadString(int index) const
{
    return std::string(luaex_tostring(m_pLuaState, index, ""));
}

// ---- ScriptResults ----

void ScriptResults::Integer(int32_t value)
{
    luaex_pushinteger(m_pLuaState, value);
    ++m_nCount;
}

void ScriptResults::String(const std::string& text)
{
    luaex_pushstring(m_pLuaState, text.c_str());
    ++m_nCount;
}

void ScriptResults::String(const char* text)
{
    // Null becomes an empty string, so one value is pushed and counted either way.
    luaex_pushstring(m_pLuaState, text ? text : "");
    ++m_nCount;
}

void ScriptResults::Singleton(void* object, const char* className)
{
    luaex_pushusertype(m_pLuaState, object, className);
    ++m_nCount;
}

// ---- ScriptMethodFrame ----

bool ScriptMethodFrame::SelfPasses(Receiver receiver)
{
    return receiver == CLASS_TABLE ? luaex_isusertable(m_pLuaState, 1, m_pszClassName, 0, &m_error) != 0
                                   : luaex_isusertype(m_pLuaState, 1, m_pszClassName, 0, &m_error) != 0;
}

void ScriptMethodFrame::RaiseTypeError()
{
    const std::string text = std::string("#ferror in function '") + m_pszFunctionName + "'.";
    luaex_error(m_pLuaState, text.c_str(), &m_error);
}

void ScriptMethodFrame::RaiseInvalidSelf()
{
    const std::string text = std::string("invalid 'self' in function '") + m_pszFunctionName + "'";
    luaex_error(m_pLuaState, text.c_str(), nullptr);
}

bool ScriptArgs::ParseUnit(ref_ptr<CPlayer>& unit, UnitIdWidening widening)
{
    uint64_t id = 0;
    // For 4294967295, sign extension looks up 18446744073709551615 and zero extension 4294967295;
    // a script's -1 gives the same two keys.
    if (!(widening == SIGN_EXTENDED ? SignedUnitId(id) : UnitId(id))) return false;
    unit = CPlayerMgr::GetInstance()->GetPlayerById(id);
    return true;
}
