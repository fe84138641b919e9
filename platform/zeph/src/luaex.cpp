#include "luaex.h"

#include <climits>
#include <cstdlib>

#include "types/Referenced.h"
#include "luaex_engine.h"
#include "zeph_log.h"

namespace {

// Registry key of the table that maps class names to their hidden value metatables.
const char kClassesKey[] = "luaex.classes";
// Registry key set once luaex_open has readied the state.
const char kOpenedKey[] = "luaex.opened";
// The layer's own fields. They live only in the hidden metatables, which scripts cannot reach
// (each carries "__metatable"), so no script can read, call or change them.
const char kClassName[] = "__luaex_class";
const char kBaseField[] = "__luaex_base";
const char kCollectorField[] = "__luaex_collector";
// Guards the walk up the base classes against a cycle.
const int kMaxClassDepth = 32;

using UserBlock = luaex_Block;
using luaex_detail::Fail;
using luaex_detail::IsAbsent;
using luaex_detail::SafeType;

int Absolute(lua_State* L, int index)
{
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}


// Pushes the hidden metatable that the values of the named class carry, or nil.
void PushMeta(lua_State* L, const char* type)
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

// Replaces the metatable on the stack top by the script-visible class table it serves.
void MetaToClassTable(lua_State* L)
{
    lua_pushstring(L, "__index");
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// Pushes the class table of the name (what scripts see as the class), or nil.
void PushClass(lua_State* L, const char* type)
{
    PushMeta(L, type);
    if (lua_istable(L, -1)) MetaToClassTable(L);
}

int LayerCollect(lua_State* L);

// Calling a class table runs its own ".call" entry with the table and the call's arguments.
int ClassCall(lua_State* L)
{
    if (!lua_istable(L, 1)) return luaL_error(L, "attempt to call a class that is not a table");
    lua_pushstring(L, ".call");
    lua_rawget(L, 1);
    if (!lua_isfunction(L, -1)) return luaL_error(L, "attempt to call a class without a constructor");
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Pushes the hidden metatable for the name, creating it, its class table and the registry table
// when missing. The class table holds only what scripts may use (the methods); its own hidden
// metatable makes it callable and later leads missing names to the base class.
void PushOrMakeMeta(lua_State* L, const char* type)
{
    luaL_checkstack(L, 6, "luaex class");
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
        lua_newtable(L);  // the values' metatable
        lua_pushstring(L, type);
        lua_setfield(L, -2, kClassName);
        lua_pushcfunction(L, LayerCollect);
        lua_setfield(L, -2, "__gc");

        lua_newtable(L);  // the class table
        lua_newtable(L);  // its metatable
        lua_pushcfunction(L, ClassCall);
        lua_setfield(L, -2, "__call");
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
        lua_setmetatable(L, -2);
        // getmetatable on a value gives its class table, never this one.
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "__metatable");
        lua_setfield(L, -2, "__index");

        lua_pushvalue(L, -1);
        lua_setfield(L, -3, type);
    }
    lua_remove(L, -2);
}

// True when the metatable at meta is the one at other or derives from it.
bool MetaDerivesFrom(lua_State* L, int meta, int other)
{
    luaL_checkstack(L, 2, "luaex class");
    lua_pushvalue(L, meta);
    for (int depth = 0; depth < kMaxClassDepth && lua_istable(L, -1); ++depth) {
        if (lua_rawequal(L, -1, other)) {
            lua_pop(L, 1);
            return true;
        }
        lua_pushstring(L, kBaseField);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

// The block of one of the layer's object values, or null. The value's metatable must be the
// registry's metatable of the name it carries, so no other userdata is ever read as a block.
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
    PushMeta(L, name);
    const bool ours = lua_rawequal(L, -1, -3) != 0;
    lua_pop(L, 3);
    return ours ? static_cast<UserBlock*>(lua_touserdata(L, index)) : nullptr;
}

// The __gc of every object value. It runs at most once per value: the block is cleared before
// the reference is dropped, and a collector that takes the reference itself
// (luaex_takereferencesusertype) leaves nothing behind for a later run.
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
    PushOrMakeMeta(L, type);
    lua_setmetatable(L, -2);
    if (counted) {
        counted->ref();
        block->counted = counted;
    }
}

}  // namespace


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





int luaex_isuserdata(lua_State* L, int index, int defaultFlag, luaex_Error* err)
{
    if (defaultFlag && IsAbsent(L, index)) return 1;
    const int t = SafeType(L, index);
    if (t == LUA_TUSERDATA || t == LUA_TLIGHTUSERDATA) return 1;
    return Fail(err, index, "userdata");
}


const char* luaex_tostring(lua_State* L, int index, const char* def)
{
    if (IsAbsent(L, index)) return def;
    const char* text = lua_tostring(L, index);
    return text ? text : def;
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

CReferenced* luaex_takereferencesusertype(lua_State* L, int index)
{
    UserBlock* block = ObjectBlock(L, index);
    if (!block) return nullptr;
    CReferenced* counted = block->counted;
    block->object = nullptr;
    block->counted = nullptr;
    return counted;
}

double luaex_checknumber(lua_State* L, int index) { return luaL_checknumber(L, index); }
const char* luaex_checkstring(lua_State* L, int index) { return luaL_checkstring(L, index); }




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
    luaL_checkstack(L, 2, "luaex open");
    lua_getfield(L, LUA_REGISTRYINDEX, kOpenedKey);
    const bool opened = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (opened) return;
    lua_pushboolean(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kOpenedKey);
    // The engine's own classes, so that every module class finds its base complete.
    luaex_registerengineclasses(L);
}

void luaex_usertype(lua_State* L, const char* type)
{
    if (!type) return;
    PushOrMakeMeta(L, type);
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
    luaL_checkstack(L, 6, "luaex class");
    PushOrMakeMeta(L, name);
    const int meta = lua_gettop(L);
    if (base && *base) {
        PushOrMakeMeta(L, base);
        const int baseMeta = lua_gettop(L);
        if (MetaDerivesFrom(L, baseMeta, meta)) {
            zeph::EngineLog("luaex: class %s cannot take %s as its base", name, base);
        } else {
            lua_pushvalue(L, baseMeta);
            lua_setfield(L, meta, kBaseField);
            // Names missing in the class table are looked up in the base's class table, which
            // is also what getmetatable gives for the class table.
            PushClass(L, name);
            lua_getmetatable(L, -1);
            PushClass(L, base);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, "__index");
            lua_setfield(L, -2, "__metatable");
            lua_pop(L, 2);
        }
        lua_settop(L, meta);
    }
    if (collector) {
        lua_pushcfunction(L, collector);
        lua_setfield(L, meta, kCollectorField);
    }
    MetaToClassTable(L);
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

void luaex_method(lua_State* L, const char* type, const char* name, lua_CFunction fn)
{
    if (!type || !name || !fn || lua_gettop(L) < 1 || !lua_istable(L, -1)) return;
    luaL_checkstack(L, 2, "luaex function");
    PushMeta(L, type);
    lua_pushcclosure(L, fn, 1);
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
    luaL_checkstack(L, 2, "luaex class");
    PushMeta(L, type);
    lua_getmetatable(L, index);
    const bool derives = lua_istable(L, -2) && MetaDerivesFrom(L, lua_gettop(L), lua_gettop(L) - 1);
    lua_pop(L, 2);
    return derives ? 1 : Fail(err, index, type);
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
