#pragma once
// What every script global and class method shares, so that no family converts or checks
// arguments its own way: the number conversions, the argument reader with its count policies,
// the result builder, the table builders driven by field lists, and the method frame of the
// script classes.
//
// A global reads its arguments in order and returns exactly what it pushed:
//
//   static int SetThing(lua_State* L)
//   {
//       ScriptArgs args(L);
//       int32_t id = 0;
//       std::string name;
//       if (!args.Exactly(2) || !args.Int32(id) || !args.String(name)) return 0;
//       ScriptResults out(L);
//       out.Number(DoThing(id, name));
//       return out.Count();
//   }
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include "types/Referenced.h"
#include "luaex.h"

class CPlayer;
namespace zeph {
class CNode;
}

// The one empty function: reads nothing, pushes nothing, does nothing. It serves the names that
// are bound but inert, and is the collector of the classes whose values hold plain pointers.
int ScriptEmptyFunction(lua_State* L);

// ---- Number conversions ---------------------------------------------------------------------
// Script numbers are doubles. Every integer conversion starts from the one truncation toward
// zero to 64 bits (NaN gives 0, values beyond the range give the nearest limit) and keeps the
// low bits it needs, so 4294967295 and -1 give the same 32-bit value. Quantities that must not
// wrap (timer intervals) saturate to the int range instead, through luaex_numbertoint.
// They run on every script call, so they are inline.
inline int64_t ScriptToInt64(double value) { return luaex_numbertoint64(value); }
inline uint32_t ScriptToUInt32(double value)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(ScriptToInt64(value)));
}
inline int32_t ScriptToInt32(double value) { return static_cast<int32_t>(ScriptToUInt32(value)); }
// The low 16 (8) bits of the 32-bit value.
inline uint16_t ScriptToUInt16(double value) { return static_cast<uint16_t>(ScriptToUInt32(value)); }
inline int16_t ScriptToInt16(double value) { return static_cast<int16_t>(ScriptToUInt16(value)); }
inline uint8_t ScriptToUInt8(double value) { return static_cast<uint8_t>(ScriptToUInt32(value)); }
inline int8_t ScriptToInt8(double value) { return static_cast<int8_t>(ScriptToUInt8(value)); }
// The double narrowed to the nearest float (beyond the float range: the infinity of its sign).
inline float ScriptToFloat(double value)
{
    // A double beyond the float range has no defined narrowing: give the infinity of its sign.
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}
// True when the truncated value is non-zero (0.5 and NaN are false).
inline bool ScriptToFlag(double value) { return ScriptToInt64(value) != 0; }
// A script unit id: the 32-bit value widened to the 64-bit key of the unit registry, with a zero
// upper half or with its sign. They differ only for ids of 2147483648 and above.
inline uint64_t ScriptToUnitId(double value) { return ScriptToUInt32(value); }
inline uint64_t ScriptToSignedUnitId(double value)
{
    return static_cast<uint64_t>(static_cast<int64_t>(ScriptToInt32(value)));
}

// ---- Argument reader ------------------------------------------------------------------------
// Reads the arguments of one global in order, starting at index 1. Each typed read tests the
// next argument (default flag 0: an absent argument fails), reads it right after the test and
// moves on; false means the call ends with no results and no effect. The type tests write to a
// record of the reader's own, which nothing reads.
class ScriptArgs {
public:
    explicit ScriptArgs(lua_State* L) : m_pLuaState(L) {}

    lua_State* State() const { return m_pLuaState; }

    // Count policies. The count is read anew on every call, as the optional form needs; a
    // policy keeps the count it read, so that the number reads after it need not read it again.
    int Count() const { return luaex_gettop(m_pLuaState); }
    bool Exactly(int count) { return Counted() == count; }
    bool AtLeast(int count) { return Counted() >= count; }
    // For an optional trailing argument: true when the call has the longer form.
    bool HasOptional(int longerCount) { return Counted() == longerCount; }

    // The index the next read looks at; MoveTo sets it (for functions that test out of order).
    int Next() const { return m_nNext; }
    void MoveTo(int index) { m_nNext = index; }

    // Number test, then the conversion of that name (inline: they run on every call).
    bool Number(double& out)
    {
        // The count a policy read stands while the arguments are read (they come first).
        const bool absent = m_nCount >= 0 && m_nNext >= 1 ? m_nNext > m_nCount
                                                          : luaex_detail::IsAbsent(m_pLuaState, m_nNext);
        if (!luaex_isnumber_known(m_pLuaState, m_nNext, absent, 0, &m_error)) return false;
        out = lua_tonumber(m_pLuaState, m_nNext);
        ++m_nNext;
        return true;
    }
    bool Int64(int64_t& out) { return Converted(out, ScriptToInt64); }
    bool Int32(int32_t& out) { return Converted(out, ScriptToInt32); }
    bool UInt32(uint32_t& out) { return Converted(out, ScriptToUInt32); }
    bool Int16(int16_t& out) { return Converted(out, ScriptToInt16); }
    bool UInt16(uint16_t& out) { return Converted(out, ScriptToUInt16); }
    bool Int8(int8_t& out) { return Converted(out, ScriptToInt8); }
    bool UInt8(uint8_t& out) { return Converted(out, ScriptToUInt8); }
    bool Float(float& out) { return Converted(out, ScriptToFloat); }
    bool Flag(bool& out) { return Converted(out, ScriptToFlag); }
    bool UnitId(uint64_t& out) { return Converted(out, ScriptToUnitId); }
    bool SignedUnitId(uint64_t& out) { return Converted(out, ScriptToSignedUnitId); }
    // A unit id in the named widening, then the registered unit of that id (null when there is
    // none): the one way the unit globals take their unit. False only when the id is no number.
    enum UnitIdWidening { ZERO_EXTENDED, SIGN_EXTENDED };
    bool ParseUnit(ref_ptr<CPlayer>& unit, UnitIdWidening widening);
    // String test (a number passes it); the text is copied at once.
    bool String(std::string& out);
    // Boolean test.
    bool Boolean(bool& out);
    // User-data test, then the counted engine object the value holds (null for a plain block or
    // an object that is not counted): the form to take wherever the value is kept.
    bool CountedObject(CReferenced*& out);
    // A scene node: a "CNode" value or a value of a class derived from it ("CEffect", "CRole",
    // "CPlayer" ...). Anything else fails: a plain block (a room GUID), a "CGameObj", a number.
    // With nilMeansNone, nil or an absent argument passes as null.
    bool Node(zeph::CNode*& out, bool nilMeansNone = false);

    // The same tests at an index, without reading or moving on, for functions that take what
    // they are given by its type.
    bool IsNumber(int index) { return luaex_isnumber(m_pLuaState, index, 0, &m_error) != 0; }
    bool IsString(int index) { return luaex_isstring(m_pLuaState, index, 0, &m_error) != 0; }
    bool IsUserData(int index) { return luaex_isuserdata(m_pLuaState, index, 0, &m_error) != 0; }

    // Untested reads, with the reading defaults: what the reading call gives for a value of
    // another type (0 for a number, "" for a string), and the default when it is absent.
    double ReadNumber(int index) const { return luaex_tonumber(m_pLuaState, index, 0.0); }
    std::string ReadString(int index) const;
    bool ReadBoolean(int index, bool def) const { return luaex_toboolean(m_pLuaState, index, def ? 1 : 0) != 0; }

private:
    template <class T, class Convert>
    bool Converted(T& out, Convert convert)
    {
        double value = 0.0;
        if (!Number(value)) return false;
        out = convert(value);
        return true;
    }
    int Counted()
    {
        m_nCount = Count();
        return m_nCount;
    }

    lua_State* m_pLuaState;
    int m_nNext = 1;
    int m_nCount = -1;  // the count the last policy read; -1 before one ran
    luaex_Error m_error;
};

// Entries 1 ... count of the table at the index, each a number taken as a script unit id and
// handed to each(id) in order; the first entry that is not a number ends the walk.
template <class Each>
void ForEachScriptUnitId(lua_State* L, int table, int64_t count, Each each)
{
    luaex_Error error;
    for (int64_t i = 1; i <= count && i <= INT32_MAX; ++i) {
        luaex_rawgeti(L, table, static_cast<int>(i));
        const bool number = luaex_isnumber(L, -1, 0, &error) != 0;
        const uint64_t id = number ? ScriptToUnitId(lua_tonumber(L, -1)) : 0;
        luaex_pop(L, 1);
        if (!number) return;
        each(id);
    }
}

// Entry n of the list at listIndex (an absolute index the caller has tested to be a table) and,
// when that entry is a table, its elements 1 ... width, all pushed with one stack check, so that
// a list of records is read record by record without a test per element: the entry lands at
// top + 1 and its element k at top + 1 + k (nil where it has none). False, with only the entry
// pushed, when the entry is no table. The caller pops what was pushed.
inline bool PushScriptListRecord(lua_State* L, int listIndex, int n, int width)
{
    luaL_checkstack(L, width + 1, "luaex push");
    lua_rawgeti(L, listIndex, n);
    if (lua_type(L, -1) != LUA_TTABLE) return false;
    const int record = lua_gettop(L);
    for (int k = 1; k <= width; ++k) lua_rawgeti(L, record, k);
    return true;
}

// ---- Results --------------------------------------------------------------------------------
// Pushes a global's results and counts them: `return out.Count();` returns exactly what was
// pushed, and a function that pushed nothing returns 0.
class ScriptResults {
public:
    explicit ScriptResults(lua_State* L) : m_pLuaState(L) {}

    lua_State* State() const { return m_pLuaState; }
    int Count() const { return m_nCount; }

    void Number(double value)
    {
        luaex_pushnumber(m_pLuaState, value);
        ++m_nCount;
    }
    // A signed 32-bit value (luaex_pushinteger).
    void Integer(int32_t value);
    // An unsigned 32-bit field: 0 to 4294967295, never negative.
    void UInt32(uint32_t value) { Number(static_cast<double>(value)); }
    // A Lua boolean, or the numbers 1 and 0.
    void Boolean(bool value)
    {
        luaex_pushboolean(m_pLuaState, value ? 1 : 0);
        ++m_nCount;
    }
    void Flag(bool value) { Number(value ? 1.0 : 0.0); }
    void String(const std::string& text);
    void String(const char* text);
    // A counted engine or game object as a value of the named class; null pushes nil.
    template <class T>
    void Object(T* object, const char* className)
    {
        luaex_pushreferencesusertype(m_pLuaState, object, className);
        ++m_nCount;
    }
    // A long-lived singleton ("CPlayerMgr", "CGameObj"); null pushes nil.
    void Singleton(void* object, const char* className);

    // Tables (see the field lists below). An empty source gives an empty table.
    template <class R, class Fields>
    void Record(const R& record, const Fields& fields);
    template <class List, class Fields>
    void RecordList(const List& records, const Fields& fields);
    template <class List, class Push>
    void Array(const List& values, Push push);

    // For a value pushed by other means.
    void Pushed(int count) { m_nCount += count; }

private:
    lua_State* m_pLuaState;
    int m_nCount = 0;
};

// ---- Tables ---------------------------------------------------------------------------------
// One field of a record table: its key and how its value is pushed from the record. A field
// list is a plain array of these, in the order the fields are set.
template <class R>
struct ScriptField {
    const char* m_pszKey;
    void (*m_pPush)(lua_State* L, const R& record);
};

// The pushers field lists share: an unsigned 32-bit field as a number, 0 to 4294967295, and a
// signed one as an integer (luaex_pushinteger).
inline void PushScriptUInt32(lua_State* L, uint32_t value) { luaex_pushnumber(L, static_cast<double>(value)); }
inline void PushScriptInteger(lua_State* L, int32_t value) { luaex_pushinteger(L, value); }

// A record: a new table, then per field the key, the value and a store into the table.
template <class R, class Fields>
void PushScriptRecord(lua_State* L, const R& record, const Fields& fields)
{
    luaex_newtable(L);
    for (const auto& field : fields) {
        luaex_pushstring(L, field.m_pszKey);
        field.m_pPush(L, record);
        luaex_settable(L, -3);
    }
}

// A list of records under the positions 1, 2, … in list order.
template <class List, class Fields>
void PushScriptRecordList(lua_State* L, const List& records, const Fields& fields)
{
    luaex_newtable(L);
    int position = 1;
    for (const auto& record : records) {
        luaex_pushinteger(L, position++);
        PushScriptRecord(L, record, fields);
        luaex_settable(L, -3);
    }
}

// A plain array: push(L, value) for each value, stored raw under the positions 1, 2, ….
template <class List, class Push>
void PushScriptArray(lua_State* L, const List& values, Push push)
{
    luaex_newtable(L);
    int position = 1;
    for (const auto& value : values) {
        push(L, value);
        luaex_rawseti(L, -2, position++);
    }
}

template <class R, class Fields>
void ScriptResults::Record(const R& record, const Fields& fields)
{
    PushScriptRecord(m_pLuaState, record, fields);
    ++m_nCount;
}

template <class List, class Fields>
void ScriptResults::RecordList(const List& records, const Fields& fields)
{
    PushScriptRecordList(m_pLuaState, records, fields);
    ++m_nCount;
}

template <class List, class Push>
void ScriptResults::Array(const List& values, Push push)
{
    PushScriptArray(m_pLuaState, values, push);
    ++m_nCount;
}

// ---- Method frame of the script classes -----------------------------------------------------
// The type of one method argument after self.
struct ScriptMethodArg {
    enum Kind { NUMBER, STRING, BOOLEAN, USERTYPE };
    Kind m_eKind;
    const char* m_pszClass = nullptr;  // USERTYPE: the class the value must be of
    bool m_bMayBeAbsent = false;       // passes when absent (then read with its default)
};

inline constexpr ScriptMethodArg kMethodNumber{ScriptMethodArg::NUMBER};
inline constexpr ScriptMethodArg kMethodString{ScriptMethodArg::STRING};
inline constexpr ScriptMethodArg kMethodBoolean{ScriptMethodArg::BOOLEAN};
inline constexpr ScriptMethodArg kMethodOptionalBoolean{ScriptMethodArg::BOOLEAN, nullptr, true};
inline constexpr ScriptMethodArg MethodUserType(const char* className)
{
    return ScriptMethodArg{ScriptMethodArg::USERTYPE, className};
}

// Untested reads of a method argument, as the methods take them once the frame has tested them
// (or, for the untested methods, without a test): the default when the value is absent, what
// the reading call gives for a value of another type.
inline int32_t MethodArgInt(lua_State* L, int index, double def = 0.0)
{
    return ScriptToInt32(luaex_tonumber(L, index, def));
}
inline float MethodArgFloat(lua_State* L, int index, double def = 0.0)
{
    return ScriptToFloat(luaex_tonumber(L, index, def));
}
inline bool MethodArgBool(lua_State* L, int index, bool def = false)
{
    return luaex_toboolean(L, index, def ? 1 : 0) != 0;
}

// The frame of one tested method call. Unlike the globals, a tested method raises script
// errors, each naming the function: "#ferror in function 'NAME'." when a test fails, and
// "invalid 'self' in function 'NAME'" when self converts to no object. NAME is the name the
// error texts use ("delete" for Delete, "new" for the constructors).
class ScriptMethodFrame {
public:
    enum Receiver { VALUE_OF_CLASS, CLASS_TABLE };
    enum Trailing { NOTHING_AFTER, EXTRA_ALLOWED };

    ScriptMethodFrame(lua_State* L, const char* className, const char* functionName)
        : m_pLuaState(L), m_pszClassName(className), m_pszFunctionName(functionName)
    {
    }

    // Self, then each argument in order, then (unless extra arguments are allowed) nothing after
    // the last one. Test raises the "#ferror" error on the first failure; Passes only answers.
    // Self of the method's own class is found by one metatable comparison (the method carries
    // the class's metatable, see luaex_method: the frame must name the class it is registered
    // in); any other self takes the full class test. The arguments' tests are inline.
    void Test(std::initializer_list<ScriptMethodArg> args, Receiver receiver = VALUE_OF_CLASS,
              Trailing trailing = NOTHING_AFTER)
    {
        if (!Passes(args, receiver, trailing)) RaiseTypeError();
    }
    bool Passes(std::initializer_list<ScriptMethodArg> args, Receiver receiver = VALUE_OF_CLASS,
                Trailing trailing = NOTHING_AFTER)
    {
        if (receiver == VALUE_OF_CLASS) m_pSelf = luaex_methodself(m_pLuaState);
        if (!m_pSelf && !SelfPasses(receiver)) return false;
        m_nTop = lua_gettop(m_pLuaState);
        int index = 2;
        for (const ScriptMethodArg& arg : args) {
            if (!ArgPasses(arg, index)) return false;
            ++index;
        }
        return trailing == EXTRA_ALLOWED || luaex_isnoobj_known(index, index > m_nTop, &m_error) != 0;
    }

    // The arguments after a passed test, read like MethodArgInt / MethodArgFloat / MethodArgBool
    // but against the count the test took.
    double ArgNumber(int index, double def = 0.0) const
    {
        return index > m_nTop ? def : lua_tonumber(m_pLuaState, index);
    }
    int32_t ArgInt(int index, double def = 0.0) const { return ScriptToInt32(ArgNumber(index, def)); }
    float ArgFloat(int index, double def = 0.0) const { return ScriptToFloat(ArgNumber(index, def)); }
    bool ArgBool(int index, bool def = false) const
    {
        return index > m_nTop ? def : lua_toboolean(m_pLuaState, index) != 0;
    }

    // Self as an object; raises the "invalid 'self'" error when it is none. T must be the type
    // the value was pushed as (the pointer crosses the interpreter untyped).
    template <class T>
    T* Self()
    {
        void* self = m_pSelf ? m_pSelf : luaex_tousertype(m_pLuaState, 1, nullptr);
        if (!self) RaiseInvalidSelf();
        return static_cast<T*>(self);
    }
    // For the untested methods, which do nothing when self is no object.
    template <class T>
    T* SelfOrNull() const
    {
        return static_cast<T*>(m_pSelf ? m_pSelf : luaex_tousertype(m_pLuaState, 1, nullptr));
    }

    // The raising form of a tested method in one call: the test, then self.
    template <class T>
    T* TestedSelf(std::initializer_list<ScriptMethodArg> args, Receiver receiver = VALUE_OF_CLASS,
                  Trailing trailing = NOTHING_AFTER)
    {
        Test(args, receiver, trailing);
        return Self<T>();
    }

    // The raising form for a method whose arguments are all numbers: self, then exactly N
    // numbers, each tested and read in one step (as luaL_checknumber reads: a numeric string
    // gives its number). The same tests, errors and values as TestedSelf with N kMethodNumber
    // followed by ArgNumber.
    template <class T, size_t N>
    T* TestedSelfNumbers(double (&values)[N])
    {
        if (!NumbersPass(values, static_cast<int>(N))) RaiseTypeError();
        return Self<T>();
    }

    [[noreturn]] void RaiseTypeError();
    [[noreturn]] void RaiseInvalidSelf();

private:
    bool NumbersPass(double* values, int count)
    {
        lua_State* L = m_pLuaState;
        m_pSelf = luaex_methodself(L);
        if (!m_pSelf && !SelfPasses(VALUE_OF_CLASS)) return false;
        m_nTop = lua_gettop(L);
        for (int k = 0; k < count; ++k) {
            const int index = 2 + k;
            if (index <= m_nTop) {
                // Zero is also what a value that is no number reads as: only then is it tested.
                const double value = lua_tonumber(L, index);
                if (value != 0.0 || lua_isnumber(L, index)) {
                    values[k] = value;
                    continue;
                }
            }
            luaex_isnumber_known(L, index, index > m_nTop, 0, &m_error);  // records the failure
            return false;
        }
        const int after = 2 + count;
        return luaex_isnoobj_known(after, after > m_nTop, &m_error) != 0;
    }

    // The full test of self: a value of the class or of a class derived from it, or the table.
    bool SelfPasses(Receiver receiver);
    // The layer's tests, against the count taken once.
    bool ArgPasses(const ScriptMethodArg& arg, int index)
    {
        lua_State* L = m_pLuaState;
        const bool absent = index > m_nTop;
        const int absentPasses = arg.m_bMayBeAbsent ? 1 : 0;
        switch (arg.m_eKind) {
        case ScriptMethodArg::NUMBER: return luaex_isnumber_known(L, index, absent, absentPasses, &m_error) != 0;
        case ScriptMethodArg::STRING: return luaex_isstring_known(L, index, absent, absentPasses, &m_error) != 0;
        case ScriptMethodArg::BOOLEAN: return luaex_isboolean_known(L, index, absent, absentPasses, &m_error) != 0;
        case ScriptMethodArg::USERTYPE: return luaex_isusertype(L, index, arg.m_pszClass, absentPasses, &m_error) != 0;
        }
        return false;
    }

    lua_State* m_pLuaState;
    const char* m_pszClassName;
    const char* m_pszFunctionName;
    void* m_pSelf = nullptr;  // self's object when the one-comparison test found it
    int m_nTop = 0;           // the argument count (self included) the test took
    luaex_Error m_error;
};

// Self of an untested method, which never raises: the object when self is a value of the class
// (or of a class derived from it), whatever follows; null otherwise, and the method does nothing.
template <class T>
T* UntestedSelf(lua_State* L, const char* className)
{
    ScriptMethodFrame frame(L, className, "");
    if (!frame.Passes({}, ScriptMethodFrame::VALUE_OF_CLASS, ScriptMethodFrame::EXTRA_ALLOWED)) return nullptr;
    return frame.SelfOrNull<T>();
}
