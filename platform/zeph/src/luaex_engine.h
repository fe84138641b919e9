#pragma once
// The engine's own script classes, registered by luaex_open on every state it opens.
struct lua_State;

// "CNode"; "CRole", "CEffect" and "CSound" on "CNode"; "CCamera"; "NodeType" and "CRoleComponentData" with their
// constructors.
void luaex_registerengineclasses(lua_State* L);
