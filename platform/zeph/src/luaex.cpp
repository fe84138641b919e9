#include "luaex.h"

#include <climits>
#include <cstdlib>
#include <cmath>
#include <string_view>

#include "core/types/Referenced.h"

namespace {

// Registry key of the table that maps class names to their class tables.
const char kClassesKey[] = "luaex.classes";
// Fields of a class table that the layer reads; scripts cannot change what the registry holds.
const char kClassName[] = "__luaex_class";
const char kBaseField[] = "__luaex_base";
const char kCollectorField[] = "__luaex_collector";
// Guards the walk up the base classes against a cycle.
const int kMaxClassDepth = 32;

// The block behind every object value.
struct UserBlock {
    void* object;
    CReferenced* counted;
};

bool IsAbsent(lua_State* L, int index)
{
    if (index > 0) return index > lua_gettop(L);
    if (index < 0 && index > LUA_REGISTRYINDEX) return -index > lua_gettop(L);
    return index == 0;
}

int SafeType(lua_State* L, int index)
{
    return IsAbsent(L, index) ? LUA_TNONE : lua_type(L, index);
}

int Absolute(lua_State* L, int index)
{
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

int Fail(luaex_Error* err, int index, const char* type)
{
    if (err) {
        err->index = index;
        err->array = 0;
        err->type = type;
    }
    return 0;
}

// Pushes the registry's class table for the name, or nil.
void PushClass(lua_State* L, const char* type)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kClassesKey);
    if (!lua_istable(L, -1) || !type) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, -1, type);
    lua_remove(L, -2);
}

int LayerCollect(lua_State* L);

// Pushes the class table for the name, creating it (and the registry table) when missing.
void PushOrMakeClass(lua_State* L, const char* type)
{
    luaL_checkstack(L, 4, "luaex class");
    lua_getfield(L, LUA_REGISTRYINDEX, kClassesKey);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kClassesKey);
    }
    lua_getfield(L, -1, type);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, type);
        lua_setfield(L, -2, kClassName);
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, LayerCollect);
        lua_setfield(L, -2, "__gc");
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, type);
    }
    lua_remove(L, -2);
}

// The block of one of the layer's object values, or null. The value's metatable must be the
// registry's class table of the name it carries, so no other userdata is ever read as a block.
UserBlock* ObjectBlock(lua_State* L, int index)
{
    if (SafeType(L, index) != LUA_TUSERDATA) return nullptr;
    index = Absolute(L, index);
    luaL_checkstack(L, 3, "luaex object");
    if (!lua_getmetatable(L, index)) return nullptr;
    lua_pushstring(L, kClassName);
    lua_rawget(L, -2);
    if (!lua_isstring(L, -1)) {
        lua_pop(L, 2);
        return nullptr;
    }
    const char* name = lua_tostring(L, -1);
    PushClass(L, name);
    const bool ours = lua_rawequal(L, -1, -3) != 0;
    lua_pop(L, 3);
    return ours ? static_cast<UserBlock*>(lua_touserdata(L, index)) : nullptr;
}

int LayerCollect(lua_State* L)
{
    UserBlock* block = ObjectBlock(L, 1);
    if (!block || !block->object) return 0;
    bool collectorRan = false;
    if (lua_getmetatable(L, 1)) {
        lua_pushstring(L, kCollectorField);
        lua_rawget(L, -2);
        if (lua_iscfunction(L, -1)) {
            lua_pushvalue(L, 1);
            lua_call(L, 1, 0);
            collectorRan = true;
        } else {
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    CReferenced* counted = block->counted;
    // Cleared first, so a second collection (a script may call __gc itself) finds nothing.
    block->object = nullptr;
    block->counted = nullptr;
    if (counted && !collectorRan) counted->unref();
    return 0;
}

void PushBlock(lua_State* L, void* object, CReferenced* counted, const char* type)
{
    if (!object || !type) {
        luaex_pushnil(L);
        return;
    }
    luaL_checkstack(L, 4, "luaex object");
    auto* block = static_cast<UserBlock*>(lua_newuserdata(L, sizeof(UserBlock)));
    block->object = object;
    block->counted = nullptr;
    PushOrMakeClass(L, type);
    lua_setmetatable(L, -2);
    if (counted) {
        counted->ref();
        block->counted = counted;
    }
}

}  // namespace

long long luaex_numbertoint64(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775808.0) return LLONG_MAX;
    if (value < -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(value);
}

int luaex_numbertoint(double value)
{
    // The one truncation of luaex_numbertoint64, clamped again to the int range.
    const long long wide = luaex_numbertoint64(value);
    if (wide > INT_MAX) return INT_MAX;
    if (wide < INT_MIN) return INT_MIN;
    return static_cast<int>(wide);
}

lua_State* luaex_newstate() { return luaL_newstate(); }
void luaex_close(lua_State* L)
{
    if (L) lua_close(L);
}
int luaex_gc_step(lua_State* L, int stepSize) { return lua_gc(L, LUA_GCSTEP, stepSize); }

int luaex_gettop(lua_State* L) { return lua_gettop(L); }
int luaex_type(lua_State* L, int index) { return SafeType(L, index); }

int luaex_isnumber(lua_State* L, int index, int defaultFlag, luaex_Error* err)
{
    if (defaultFlag && IsAbsent(L, index)) return 1;
    if (!IsAbsent(L, index) && lua_isnumber(L, index)) return 1;
    return Fail(err, index, "number");
}

int luaex_isstring(lua_State* L, int index, int defaultFlag, luaex_Error* err)
{
    if (defaultFlag && IsAbsent(L, index)) return 1;
    if (!IsAbsent(L, index) && lua_isstring(L, index)) return 1;
    return Fail(err, index, "string");
}

int luaex_isboolean(lua_State* L, int index, int defaultFlag, luaex_Error* err)
{
    if (defaultFlag && IsAbsent(L, index)) return 1;
    if (SafeType(L, index) == LUA_TBOOLEAN) return 1;
    return Fail(err, index, "boolean");
}

int luaex_isuserdata(lua_State* L, int index, int defaultFlag, luaex_Error* err)
{
    if (defaultFlag && IsAbsent(L, index)) return 1;
    const int t = SafeType(L, index);
    if (t == LUA_TUSERDATA || t == LUA_TLIGHTUSERDATA) return 1;
    return Fail(err, index, "userdata");
}

double luaex_tonumber(lua_State* L, int index, double def)
{
    return IsAbsent(L, index) ? def : lua_tonumber(L, index);
}

const char* luaex_tostring(lua_State* L, int index, const char* def)
{
    if (IsAbsent(L, index)) return def;
    const char* text = lua_tostring(L, index);
    return text ? text : def;
}

int luaex_toboolean(lua_State* L, int index, int def)
{
    return IsAbsent(L, index) ? def : lua_toboolean(L, index);
}

void* luaex_touserdata(lua_State* L, int index, void* def)
{
    if (IsAbsent(L, index)) return def;
    void* p = lua_touserdata(L, index);
    return p ? p : def;
}

void* luaex_tousertype(lua_State* L, int index, void* def)
{
    UserBlock* block = ObjectBlock(L, index);
    return block ? block->object : def;
}

CReferenced* luaex_toreferencesusertype(lua_State* L, int index, CReferenced* def)
{
    UserBlock* block = ObjectBlock(L, index);
    return (block && block->counted) ? block->counted : def;
}

double luaex_checknumber(lua_State* L, int index) { return luaL_checknumber(L, index); }
const char* luaex_checkstring(lua_State* L, int index) { return luaL_checkstring(L, index); }

void luaex_pushnumber(lua_State* L, double value)
{
    luaL_checkstack(L, 1, "luaex push");
    lua_pushnumber(L, value);
}

void luaex_pushinteger(lua_State* L, int value)
{
    luaL_checkstack(L, 1, "luaex push");
    lua_pushinteger(L, value);
}

void luaex_pushboolean(lua_State* L, int value)
{
    luaL_checkstack(L, 1, "luaex push");
    lua_pushboolean(L, value);
}

void luaex_pushstring(lua_State* L, const char* text)
{
    luaL_checkstack(L, 1, "luaex push");
    lua_pushstring(L, text);
}

void luaex_pushnil(lua_State* L)
{
    luaL_checkstack(L, 1, "luaex push");
    lua_pushnil(L);
}

void luaex_pushcfunction(lua_State* L, lua_CFunction fn)
{
    luaL_checkstack(L, 1, "luaex push");
    lua_pushcfunction(L, fn);
}

void luaex_newtable(lua_State* L)
{
    luaL_checkstack(L, 1, "luaex push");
    lua_newtable(L);
}

void* luaex_newuserdata(lua_State* L, size_t size)
{
    luaL_checkstack(L, 1, "luaex push");
    return lua_newuserdata(L, size);
}

void luaex_settable(lua_State* L, int index) { lua_settable(L, index); }

void luaex_rawset(lua_State* L, int index)
{
    if (SafeType(L, index) != LUA_TTABLE || lua_gettop(L) < 2) {
        lua_pop(L, lua_gettop(L) < 2 ? lua_gettop(L) : 2);
        return;
    }
    lua_rawset(L, index);
}

void luaex_rawseti(lua_State* L, int index, int n)
{
    if (SafeType(L, index) != LUA_TTABLE || lua_gettop(L) < 1) {
        if (lua_gettop(L) > 0) lua_pop(L, 1);
        return;
    }
    lua_rawseti(L, index, n);
}

void luaex_gettable(lua_State* L, int index) { lua_gettable(L, index); }

void luaex_rawgeti(lua_State* L, int index, int n)
{
    if (SafeType(L, index) != LUA_TTABLE) {
        luaex_pushnil(L);
        return;
    }
    luaL_checkstack(L, 1, "luaex push");
    lua_rawgeti(L, index, n);
}

int luaex_next(lua_State* L, int index)
{
    if (SafeType(L, index) != LUA_TTABLE || lua_gettop(L) < 1) {
        if (lua_gettop(L) > 0) lua_pop(L, 1);
        return 0;
    }
    luaL_checkstack(L, 2, "luaex next");
    return lua_next(L, index);
}

void luaex_pop(lua_State* L, int n)
{
    if (n <= 0) return;
    const int top = lua_gettop(L);
    lua_settop(L, n > top ? 0 : top - n);
}

void luaex_setglobal(lua_State* L, const char* name) { lua_setglobal(L, name); }
int luaex_ref(lua_State* L, int t) { return luaL_ref(L, t); }

void luaex_open(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kClassesKey);
    const bool present = lua_istable(L, -1);
    lua_pop(L, 1);
    if (present) return;
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kClassesKey);
}

void luaex_usertype(lua_State* L, const char* type)
{
    if (!type) return;
    PushOrMakeClass(L, type);
    lua_pop(L, 1);
}

void luaex_module(lua_State* L, const char* name, int /*hasVariables*/)
{
    if (!name) return;
    luaL_checkstack(L, 2, "luaex module");
    lua_getglobal(L, name);
    const bool present = lua_istable(L, -1);
    lua_pop(L, 1);
    if (present) return;
    lua_newtable(L);
    lua_setglobal(L, name);
}

void luaex_beginmodule(lua_State* L, const char* name)
{
    luaL_checkstack(L, 2, "luaex module");
    if (!name) {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        return;
    }
    // Inside the enclosing module (or the globals when there is none open).
    if (lua_gettop(L) > 0 && lua_istable(L, -1)) {
        lua_getfield(L, -1, name);
    } else {
        lua_getglobal(L, name);
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
    }
}

void luaex_cclass(lua_State* L, const char* lname, const char* name, const char* base, lua_CFunction collector)
{
    if (!name) return;
    luaL_checkstack(L, 4, "luaex class");
    PushOrMakeClass(L, name);
    if (base && *base && std::string_view(base) != name) {
        PushOrMakeClass(L, base);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, kBaseField);
        // Methods missing in the class are looked up in the base.
        lua_setmetatable(L, -2);
    }
    if (collector) {
        lua_pushcfunction(L, collector);
        lua_setfield(L, -2, kCollectorField);
    }
    // The class table becomes a field of the open module, or a global.
    if (lname) {
        if (lua_gettop(L) > 1 && lua_istable(L, -2)) {
            lua_setfield(L, -2, lname);
            return;
        }
        lua_setglobal(L, lname);
        return;
    }
    lua_pop(L, 1);
}

void luaex_function(lua_State* L, const char* name, lua_CFunction fn)
{
    if (!name || !fn || lua_gettop(L) < 1 || !lua_istable(L, -1)) return;
    luaL_checkstack(L, 1, "luaex function");
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, name);
}

void luaex_endmodule(lua_State* L)
{
    if (lua_gettop(L) > 0) lua_pop(L, 1);
}

int luaex_isusertype(lua_State* L, int index, const char* type, int defaultFlag, luaex_Error* err)
{
    if (defaultFlag && IsAbsent(L, index)) return 1;
    if (!type || !ObjectBlock(L, index)) return Fail(err, index, type);
    index = Absolute(L, index);
    luaL_checkstack(L, 3, "luaex class");
    PushClass(L, type);
    lua_getmetatable(L, index);
    for (int depth = 0; depth < kMaxClassDepth && lua_istable(L, -1); ++depth) {
        if (lua_rawequal(L, -1, -2)) {
            lua_pop(L, 2);
            return 1;
        }
        lua_pushstring(L, kBaseField);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    lua_pop(L, 2);
    return Fail(err, index, type);
}

int luaex_isusertable(lua_State* L, int index, const char* type, int defaultFlag, luaex_Error* err)
{
    if (defaultFlag && IsAbsent(L, index)) return 1;
    if (!type || SafeType(L, index) != LUA_TTABLE) return Fail(err, index, type);
    index = Absolute(L, index);
    PushClass(L, type);
    const bool same = lua_rawequal(L, -1, index) != 0;
    lua_pop(L, 1);
    return same ? 1 : Fail(err, index, type);
}

int luaex_isnoobj(lua_State* L, int index, luaex_Error* err)
{
    return IsAbsent(L, index) ? 1 : Fail(err, index, "[no object]");
}

void luaex_pushusertype(lua_State* L, void* object, const char* type)
{
    PushBlock(L, object, nullptr, type);
}

void luaex_pushreferencesusertype_impl(lua_State* L, void* object, CReferenced* counted, const char* type)
{
    PushBlock(L, object, counted, type);
}

void luaex_error(lua_State* L, const char* text, luaex_Error* err)
{
    luaL_checkstack(L, 3, "luaex error");
    luaL_where(L, 1);
    lua_pushstring(L, text ? text : "");
    if (err && err->type) {
        lua_pushfstring(L, "\n     argument #%d: '%s' expected.", err->index, err->type);
    } else {
        lua_pushstring(L, "");
    }
    lua_concat(L, 3);
    lua_error(L);
    std::abort();  // lua_error never returns
}
