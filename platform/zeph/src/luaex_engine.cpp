// The engine's own script classes. Module classes derive from them ("CPlayer" on "CRole"), and
// the module's methods test arguments against them ("CNode", "NodeType", "CRoleComponentData"),
// so they are registered with their bases before any module class. Scripts make node types and
// component data through the constructors here.
#include "luaex_engine.h"

#include <span>
#include <string>

#include "luaex.h"
#include "zeph_role.h"

namespace {

// A node type crosses as the integer inside a "NodeType" value: the value's object is the
// integer, and the holder around it is the counted object that the value keeps alive.
struct NodeTypeValue : CReferenced {
    int m_nType = 0;
};

// Argument 1 is the class table and the listed argument follows, or the constructor raises.
void TestConstructor(lua_State* L, const char* className, bool numberArgument)
{
    luaex_Error err;
    const bool ok = luaex_isusertable(L, 1, className, 0, &err) &&
                    (numberArgument ? luaex_isnumber(L, 2, 0, &err) : luaex_isstring(L, 2, 0, &err)) &&
                    luaex_isnoobj(L, 3, &err);
    if (!ok) luaex_error(L, "#ferror in function 'new'.", &err);
}

int NewNodeType(lua_State* L)
{
    TestConstructor(L, "NodeType", true);
    ref_ptr<NodeTypeValue> value(new NodeTypeValue());
    value->m_nType = luaex_numbertoint(luaex_tonumber(L, 2, 0.0));
    luaex_pushreferencesusertype_impl(L, &value->m_nType, value.get(), "NodeType");
    return 1;
}

// The role model file of that name, or nil when it cannot be read (the load logs why).
int NewRoleComponentData(lua_State* L)
{
    TestConstructor(L, "CRoleComponentData", false);
    ref_ptr<zeph::CRoleComponentData> data = zeph::CRoleComponentData::Load(luaex_tostring(L, 2, ""));
    luaex_pushreferencesusertype(L, data.get(), "CRoleComponentData");
    return 1;
}

// The node or role of argument 1 (any class deriving from them), or null.
template <class T>
T* Self(lua_State* L)
{
    return dynamic_cast<T*>(luaex_toreferencesusertype(L, 1, nullptr));
}

bool Numbers(lua_State* L, int first, int count)
{
    luaex_Error err;
    for (int i = first; i < first + count; ++i)
        if (!luaex_isnumber(L, i, 0, &err)) return false;
    return true;
}

// role:SetInfo(key, value): an integer attribute, through the role's own (overridable) store.
int RoleSetInfo(lua_State* L)
{
    zeph::CRole* role = Self<zeph::CRole>(L);
    if (role && Numbers(L, 2, 2))
        role->SetInfo(luaex_numbertoint(luaex_tonumber(L, 2, 0.0)), luaex_numbertoint(luaex_tonumber(L, 3, 0.0)));
    return 0;
}

// node:SetPos(x, y, z): the position relative to the node's parent.
int NodeSetPos(lua_State* L)
{
    zeph::CNode* node = Self<zeph::CNode>(L);
    if (node && Numbers(L, 2, 3))
        node->SetPos(static_cast<float>(luaex_tonumber(L, 2, 0.0)), static_cast<float>(luaex_tonumber(L, 3, 0.0)),
                     static_cast<float>(luaex_tonumber(L, 4, 0.0)));
    return 0;
}

struct EngineMethod {
    const char* name;
    lua_CFunction function;
};
const EngineMethod kNodeMethods[] = {{"SetPos", NodeSetPos}};
const EngineMethod kRoleMethods[] = {{"SetInfo", RoleSetInfo}};

struct EngineClass {
    const char* name;
    const char* base;
    lua_CFunction constructor;
    std::span<const EngineMethod> methods = {};
};

// Bases before the classes that derive from them.
const EngineClass kClasses[] = {
    {"CNode", "", nullptr, kNodeMethods},
    {"CRole", "CNode", nullptr, kRoleMethods},
    {"CEffect", "CNode", nullptr},
    {"CSound", "CNode", nullptr},
    {"CCamera", "", nullptr},
    {"NodeType", "", NewNodeType},
    {"CRoleComponentData", "", NewRoleComponentData},
};

}  // namespace

void luaex_registerengineclasses(lua_State* L)
{
    for (const EngineClass& engineClass : kClasses) luaex_usertype(L, engineClass.name);
    luaex_module(L, nullptr, 0);
    luaex_beginmodule(L, nullptr);
    // No collector: the layer releases the reference each value holds.
    for (const EngineClass& engineClass : kClasses) {
        luaex_cclass(L, engineClass.name, engineClass.name, engineClass.base, nullptr);
        if (!engineClass.constructor && engineClass.methods.empty()) continue;
        luaex_beginmodule(L, engineClass.name);
        if (engineClass.constructor)
            for (const char* name : {"new", "new_local", ".call"}) luaex_function(L, name, engineClass.constructor);
        for (const EngineMethod& method : engineClass.methods) luaex_function(L, method.name, method.function);
        luaex_endmodule(L);
    }
    luaex_endmodule(L);
}
