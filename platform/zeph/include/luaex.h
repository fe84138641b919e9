#pragma once
// The engine's access to the Lua 5.1 interpreter: thin wrappers over the C API plus the class
// registration that gives native objects a script type. Index 1 is the first argument; negative
// indexes count from the top.
#include <lua.hpp>
#include <cstddef>

class CReferenced;

// What a failed type test found; written by the is* tests, read by luaex_error.
struct luaex_Error {
    int index = 0;
    int array = 0;
    const char* type = nullptr;
};

// The one conversion of a script number to an integer: truncation toward zero that saturates
// (NaN gives 0, values beyond the range give the nearest limit). A 32-bit id keeps the low
// 32 bits of the 64-bit result.
inline long long luaex_numbertoint64(double value)
{
    if (value != value) return 0;
    if (value >= 9223372036854775808.0) return 0x7fffffffffffffffLL;
    if (value < -9223372036854775808.0) return -0x7fffffffffffffffLL - 1;
    return static_cast<long long>(value);
}
// The same truncation saturated to the int range, for quantities where a wrapped value would
// mean something else (a timer interval of 3e9 ms must not become a negative one).
int luaex_numbertoint(double value);

lua_State* luaex_newstate();
void luaex_close(lua_State* L);
int luaex_gc_step(lua_State* L, int stepSize);

// The tests and reads below sit on every script call, so they are inline.
namespace luaex_detail {
inline bool IsAbsent(lua_State* L, int index)
{
    if (index > 0) return index > lua_gettop(L);
    if (index < 0 && index > LUA_REGISTRYINDEX) return -index > lua_gettop(L);
    return index == 0;
}
inline int SafeType(lua_State* L, int index) { return IsAbsent(L, index) ? LUA_TNONE : lua_type(L, index); }
inline int Fail(luaex_Error* err, int index, const char* type)
{
    if (err) {
        err->index = index;
        err->array = 0;
        err->type = type;
    }
    return 0;
}
}  // namespace luaex_detail

inline int luaex_gettop(lua_State* L) { return lua_gettop(L); }
inline int luaex_type(lua_State* L, int index) { return luaex_detail::SafeType(L, index); }

// Non-zero when the value has the type, or is absent and defaultFlag is set. The *_known forms
// take whether the value is absent from a caller that has read the count once.
inline int luaex_isnumber_known(lua_State* L, int index, bool absent, int defaultFlag, luaex_Error* err)
{
    if (absent ? defaultFlag != 0 : lua_isnumber(L, index) != 0) return 1;
    return luaex_detail::Fail(err, index, "number");
}
inline int luaex_isstring_known(lua_State* L, int index, bool absent, int defaultFlag, luaex_Error* err)
{
    if (absent ? defaultFlag != 0 : lua_isstring(L, index) != 0) return 1;
    return luaex_detail::Fail(err, index, "string");
}
inline int luaex_isboolean_known(lua_State* L, int index, bool absent, int defaultFlag, luaex_Error* err)
{
    if (absent ? defaultFlag != 0 : lua_type(L, index) == LUA_TBOOLEAN) return 1;
    return luaex_detail::Fail(err, index, "boolean");
}
inline int luaex_isnumber(lua_State* L, int index, int defaultFlag, luaex_Error* err)
{
    return luaex_isnumber_known(L, index, luaex_detail::IsAbsent(L, index), defaultFlag, err);
}
inline int luaex_isstring(lua_State* L, int index, int defaultFlag, luaex_Error* err)
{
    return luaex_isstring_known(L, index, luaex_detail::IsAbsent(L, index), defaultFlag, err);
}
inline int luaex_isboolean(lua_State* L, int index, int defaultFlag, luaex_Error* err)
{
    return luaex_isboolean_known(L, index, luaex_detail::IsAbsent(L, index), defaultFlag, err);
}
int luaex_isuserdata(lua_State* L, int index, int defaultFlag, luaex_Error* err);

// The value, or the default when absent. A present value of another type reads as Lua converts
// it: a number as 0 (a string that reads as a number gives that number), a truth value as Lua's
// truth; a string, a block or an object falls back to the default. A string stays the
// interpreter's.
inline double luaex_tonumber(lua_State* L, int index, double def)
{
    return luaex_detail::IsAbsent(L, index) ? def : lua_tonumber(L, index);
}
const char* luaex_tostring(lua_State* L, int index, const char* def);
inline int luaex_toboolean(lua_State* L, int index, int def)
{
    return luaex_detail::IsAbsent(L, index) ? def : lua_toboolean(L, index);
}
void* luaex_touserdata(lua_State* L, int index, void* def);
// The pointer pushed with luaex_pushusertype / luaex_pushreferencesusertype, or the default for
// anything else (plain blocks and light userdata are never taken for objects).
void* luaex_tousertype(lua_State* L, int index, void* def);
// The counted object of a value pushed with luaex_pushreferencesusertype, else the default.
// Use it wherever a script value is kept as a CReferenced: other user types are not counted.
CReferenced* luaex_toreferencesusertype(lua_State* L, int index, CReferenced* def);
// For collectors: empties the value (it then holds no object) and hands over the counted
// object, whose reference the caller now releases; null when there is none (any later call).
CReferenced* luaex_takereferencesusertype(lua_State* L, int index);

// The value, or a raised Lua error.
double luaex_checknumber(lua_State* L, int index);
const char* luaex_checkstring(lua_State* L, int index);

inline void luaex_pushnumber(lua_State* L, double value)
{
    if (!lua_checkstack(L, 1)) luaL_error(L, "stack overflow (luaex push)");
    lua_pushnumber(L, value);
}
inline void luaex_pushinteger(lua_State* L, int value)
{
    if (!lua_checkstack(L, 1)) luaL_error(L, "stack overflow (luaex push)");
    lua_pushinteger(L, value);
}
inline void luaex_pushboolean(lua_State* L, int value)
{
    if (!lua_checkstack(L, 1)) luaL_error(L, "stack overflow (luaex push)");
    lua_pushboolean(L, value);
}
void luaex_pushstring(lua_State* L, const char* text);
void luaex_pushnil(lua_State* L);
void luaex_pushcfunction(lua_State* L, lua_CFunction fn);

void luaex_newtable(lua_State* L);
void* luaex_newuserdata(lua_State* L, size_t size);

// Table access with Lua stack effects. The raw forms and luaex_next refuse a non-table (they pop
// what they would have consumed and store or find nothing) instead of corrupting the state.
void luaex_settable(lua_State* L, int index);
void luaex_rawset(lua_State* L, int index);
void luaex_rawseti(lua_State* L, int index, int n);
void luaex_gettable(lua_State* L, int index);
void luaex_rawgeti(lua_State* L, int index, int n);
int luaex_next(lua_State* L, int index);
void luaex_pop(lua_State* L, int n);

void luaex_setglobal(lua_State* L, const char* name);
// Pops the top value into the table at t (the registry is LUA_REGISTRYINDEX, -10000).
int luaex_ref(lua_State* L, int t);

// Class registration:
//   luaex_open; luaex_usertype(name); luaex_module(0, 0); luaex_beginmodule(0);
//   luaex_cclass(name, name, base, collector); luaex_beginmodule(name);
//   luaex_function(...)...; luaex_endmodule; luaex_endmodule.
// A class table is set as a global of the enclosing module; its methods are found through
// values of the class and of classes derived from it. The class table holds the methods only:
// the layer keeps its own fields (class name, base, collector, __gc) in metatables that scripts
// cannot reach, and getmetatable gives a value's class table. Calling a class table runs its
// ".call" entry with the table and the arguments.
// luaex_open readies a state once and registers the engine's classes: "CNode", "CRole", "CEffect"
// and "CSound" (all on "CNode"), "CCamera", "NodeType" and "CRoleComponentData". The last two have the
// constructors new, new_local and .call: NodeType:new(n) holds the integer n (the value's object
// is an int), CRoleComponentData:new(file) loads a role model file (nil when it cannot be read).
void luaex_open(lua_State* L);
void luaex_usertype(lua_State* L, const char* type);
void luaex_module(lua_State* L, const char* name, int hasVariables);
void luaex_beginmodule(lua_State* L, const char* name);
// The collector runs when a value of the class is collected, with the value as argument 1, at
// most once per value. When a class has a collector it owns the release of a counted value's
// reference (luaex_takereferencesusertype); without one the layer releases the reference that
// luaex_pushreferencesusertype took. A base that is the class or derives from it is refused.
void luaex_cclass(lua_State* L, const char* lname, const char* name, const char* base, lua_CFunction collector);
void luaex_function(lua_State* L, const char* name, lua_CFunction fn);
void luaex_endmodule(lua_State* L);

// A value of the named class or of a class derived from it.
int luaex_isusertype(lua_State* L, int index, const char* type, int defaultFlag, luaex_Error* err);
// The class table itself.
int luaex_isusertable(lua_State* L, int index, const char* type, int defaultFlag, luaex_Error* err);
// Nothing at the index.
inline int luaex_isnoobj_known(int index, bool absent, luaex_Error* err)
{
    return absent ? 1 : luaex_detail::Fail(err, index, "[no object]");
}
inline int luaex_isnoobj(lua_State* L, int index, luaex_Error* err)
{
    return luaex_isnoobj_known(index, luaex_detail::IsAbsent(L, index), err);
}

// The block behind every object value.
struct luaex_Block {
    void* object;
    CReferenced* counted;
};

// A class method: set like luaex_function into the open class table, with the hidden metatable
// of the class's values as its upvalue 1, so that it can test self with one comparison.
void luaex_method(lua_State* L, const char* type, const char* name, lua_CFunction fn);

// Inside a method set with luaex_method: the object of argument 1 when it is a value of exactly
// the method's class that still holds one, else null. Null decides nothing (a value of a derived
// class passes the full luaex_isusertype test); it sends the caller to the full test.
inline void* luaex_methodself(lua_State* L)
{
    if (!lua_getmetatable(L, 1)) return nullptr;
    const bool ours = lua_rawequal(L, -1, lua_upvalueindex(1)) != 0;
    lua_pop(L, 1);
    // Only a full block carries the layer's metatables; the type test keeps any other value out.
    if (!ours || lua_type(L, 1) != LUA_TUSERDATA) return nullptr;
    return static_cast<luaex_Block*>(lua_touserdata(L, 1))->object;
}

// A null object pushes nil.
void luaex_pushusertype(lua_State* L, void* object, const char* type);
// Takes one reference on the object, released when the script value is collected.
void luaex_pushreferencesusertype_impl(lua_State* L, void* object, CReferenced* counted, const char* type);
template <class T>
inline void luaex_pushreferencesusertype(lua_State* L, T* object, const char* type)
{
    luaex_pushreferencesusertype_impl(L, static_cast<void*>(object), object, type);
}

// Raises a Lua error with the text (and the failed test's details); does not return.
[[noreturn]] void luaex_error(lua_State* L, const char* text, luaex_Error* err);
