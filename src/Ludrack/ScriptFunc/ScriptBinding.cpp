/*
 * Carries values between the Lua stack and C++. The argument readers share one current place: a
 * passed test is followed by the read and a step forward, so a function reads its arguments in
 * script order and stops at the first false. Results are pushed in the order the script receives
 * them, beside a count for the function to return to Lua. A method can instead have its receiver
 * and argument list tested in one go, with a script error on a mismatch.
 */
#include "Ludrack/ScriptFunc/ScriptBinding.h"

#include <limits>
#include <string>

int ScriptEmptyFunction(lua_State*) { return 0; }

int64_t ScriptToInt64(double value) { return luaex_numbertoint64(value); }

int32_t ScriptToInt32(double value) { return static_cast<int32_t>(ScriptToUInt32(value)); }

// Keeps the low 32 bits, so values wrap instead of saturating: 4294967297 gives 1, and -1 gives
// 4294967295, which ScriptToInt32 turns back into -1.
uint32_t ScriptToUInt32(double value) { return static_cast<uint32_t>(static_cast<uint64_t>(ScriptToInt64(value))); }

int16_t ScriptToInt16(double value) { return static_cast<int16_t>(ScriptToUInt16(value)); }

uint16_t ScriptToUInt16(double value) { return static_cast<uint16_t>(ScriptToUInt32(value)); }

int8_t ScriptToInt8(double value) { return static_cast<int8_t>(ScriptToUInt8(value)); }

// Keeps the low 8 bits: 300 gives 44, and 200 stays 200 here but becomes -56 through ScriptToInt8.
uint8_t ScriptToUInt8(double value) { return static_cast<uint8_t>(ScriptToUInt32(value)); }

// IEEE narrowing is defined for every double: out of range it rounds to an infinity.
float ScriptToFloat(double value)
{
    // A double beyond the float range has no defined narrowing: give the infinity of its sign.
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    // NaN fails both comparisons above and stays NaN.
    return static_cast<float>(value);
}

bool ScriptToFlag(double value) { return ScriptToInt64(value) != 0; }

uint64_t ScriptToUnitId(double value) { return ScriptToUInt32(value); }

uint64_t ScriptToSignedUnitId(double value)
{
    // The sign fills the upper half: -1 becomes 0xFFFFFFFFFFFFFFFF, where ScriptToUnitId gives
    // 0xFFFFFFFF. From 0 to 2147483647 both give the same id.
    return static_cast<uint64_t>(static_cast<int64_t>(ScriptToInt32(value)));
}

// ---- ScriptArgs ----

bool ScriptArgs::NextNumber(double& out)
{
    // The 0 makes a missing argument fail. After a failure the place and out are unchanged, so the
    // same argument can still be tried as another type.
    if (!luaex_isnumber(m_pLuaState, m_nNext, 0, &m_error)) return false;
    out = luaex_tonumber(m_pLuaState, m_nNext, 0.0);
    ++m_nNext;
    return true;
}

bool ScriptArgs::Number(double& out) { return NextNumber(out); }

namespace {

// Reads into a local first, so a failed test leaves the caller's variable as it was.
template <class T, class Convert>
bool ReadConverted(ScriptArgs& args, T& out, Convert convert)
{
    double value = 0.0;
    if (!args.Number(value)) return false;
    out = convert(value);
    return true;
}

}  // namespace

bool ScriptArgs::Int64(int64_t& out) { return ReadConverted(*this, out, ScriptToInt64); }
bool ScriptArgs::Int32(int32_t& out) { return ReadConverted(*this, out, ScriptToInt32); }
bool ScriptArgs::UInt32(uint32_t& out) { return ReadConverted(*this, out, ScriptToUInt32); }
bool ScriptArgs::Int16(int16_t& out) { return ReadConverted(*this, out, ScriptToInt16); }
bool ScriptArgs::UInt16(uint16_t& out) { return ReadConverted(*this, out, ScriptToUInt16); }
bool ScriptArgs::Int8(int8_t& out) { return ReadConverted(*this, out, ScriptToInt8); }
bool ScriptArgs::UInt8(uint8_t& out) { return ReadConverted(*this, out, ScriptToUInt8); }
bool ScriptArgs::Float(float& out) { return ReadConverted(*this, out, ScriptToFloat); }
bool ScriptArgs::Flag(bool& out) { return ReadConverted(*this, out, ScriptToFlag); }
bool ScriptArgs::UnitId(uint64_t& out) { return ReadConverted(*this, out, ScriptToUnitId); }
bool ScriptArgs::SignedUnitId(uint64_t& out) { return ReadConverted(*this, out, ScriptToSignedUnitId); }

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

// UserData, ObjectPointer and CountedObject make the same test, which names no class; they differ
// only in how the pointer is taken from the value.
bool ScriptArgs::UserData(void*& out)
{
    if (!luaex_isuserdata(m_pLuaState, m_nNext, 0, &m_error)) return false;
    out = luaex_touserdata(m_pLuaState, m_nNext, nullptr);
    ++m_nNext;
    return true;
}

bool ScriptArgs::ObjectPointer(void*& out)
{
    if (!luaex_isuserdata(m_pLuaState, m_nNext, 0, &m_error)) return false;
    out = luaex_tousertype(m_pLuaState, m_nNext, nullptr);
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

bool ScriptArgs::Table(int& index)
{
    // The caller gets the table's stack place, not its contents: with the next place at 2, index
    // becomes 2 and reading goes on at 3. A mismatch here does not fill m_error.
    if (luaex_type(m_pLuaState, m_nNext) != LUA_TTABLE) return false;
    index = m_nNext++;
    return true;
}

std::string ScriptArgs::ReadString(int index) const
{
    return std::string(luaex_tostring(m_pLuaState, index, ""));
}

// ---- ScriptResults ----

void ScriptResults::Number(double value)
{
    luaex_pushnumber(m_pLuaState, value);
    ++m_nCount;
}

void ScriptResults::Integer(int32_t value)
{
    luaex_pushinteger(m_pLuaState, value);
    ++m_nCount;
}

void ScriptResults::Boolean(bool value)
{
    luaex_pushboolean(m_pLuaState, value ? 1 : 0);
    ++m_nCount;
}

void ScriptResults::String(const std::string& text)
{
    luaex_pushstring(m_pLuaState, text.c_str());
    ++m_nCount;
}

void ScriptResults::String(const char* text)
{
    // A null text reaches the script as an empty text, not as nil.
    luaex_pushstring(m_pLuaState, text ? text : "");
    ++m_nCount;
}

void ScriptResults::Nil()
{
    luaex_pushnil(m_pLuaState);
    ++m_nCount;
}

void ScriptResults::Singleton(void* object, const char* className)
{
    luaex_pushusertype(m_pLuaState, object, className);
    ++m_nCount;
}

// ---- ScriptMethodFrame ----

bool ScriptMethodFrame::Passes(std::initializer_list<ScriptMethodArg> args, Receiver receiver, Trailing trailing)
{
    lua_State* L = m_pLuaState;
    const bool self = receiver == CLASS_TABLE ? luaex_isusertable(L, 1, m_pszClassName, 0, &m_error) != 0
                                              : luaex_isusertype(L, 1, m_pszClassName, 0, &m_error) != 0;
    if (!self) return false;
    int index = 2;
    // Places follow the declared list: an absent optional argument still uses up its own. The
    // first failure ends the tests, so m_error still describes it when RaiseTypeError runs.
    for (const ScriptMethodArg& arg : args) {
        const int absentPasses = arg.m_bMayBeAbsent ? 1 : 0;
        // Starts as failed, so a kind without a case is refused.
        int ok = 0;
        switch (arg.m_eKind) {
        case ScriptMethodArg::NUMBER: ok = luaex_isnumber(L, index, absentPasses, &m_error); break;
        case ScriptMethodArg::STRING: ok = luaex_isstring(L, index, absentPasses, &m_error); break;
        case ScriptMethodArg::BOOLEAN: ok = luaex_isboolean(L, index, absentPasses, &m_error); break;
        case ScriptMethodArg::USERTYPE: ok = luaex_isusertype(L, index, arg.m_pszClass, absentPasses, &m_error); break;
        }
        if (!ok) return false;
        ++index;
    }
    // With two declared arguments, places 2 and 3 are tested and index ends at 4, which must be
    // empty unless extra arguments are allowed.
    return trailing == EXTRA_ALLOWED || luaex_isnoobj(L, index, &m_error) != 0;
}

void ScriptMethodFrame::Test(std::initializer_list<ScriptMethodArg> args, Receiver receiver, Trailing trailing)
{
    if (!Passes(args, receiver, trailing)) RaiseTypeError();
}

void ScriptMethodFrame::RaiseTypeError()
{
    // Belongs after a failed test, because luaex_error is handed the m_error which that test
    // received.
    const std::string text = std::string("#ferror in function '") + m_pszFunctionName + "'.";
    luaex_error(m_pLuaState, text.c_str(), &m_error);
}

void ScriptMethodFrame::RaiseInvalidSelf()
{
    const std::string text = std::string("invalid 'self' in function '") + m_pszFunctionName + "'";
    // Needs no earlier type test, so no m_error is passed.
    luaex_error(m_pLuaState, text.c_str(), nullptr);
}
