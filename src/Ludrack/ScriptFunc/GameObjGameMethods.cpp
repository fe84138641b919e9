// The game-side methods of "CGameObj": the scene decal, the start-up graphics score, the
// animation-data reload, the hit-box overlay switch, the full-width text check, the account
// server's choice and the start of the login thread, and the overhead display's blood-number
// mode. Like every method of the class they test no type and raise nothing; a count named
// below counts the receiver too.
#include <cstdint>
#include <string>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/RenderSettings.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "Ludrack/ScriptFunc/GameObjClass.h"
#include "Ludrack/skills/WorldEffects.h"
#include "lobby/LoginThread.h"
#include "script/ScriptBinding.h"
#include "units/RoleModelConfig.h"
#include "zeph.h"

namespace {

// The blood-number mode is the only kind this setter knows.
constexpr int32_t kBloodNumberKind = 0;

bool HasArguments(lua_State* L, int count) { return luaex_gettop(L) == 1 + count; }

}  // namespace

// SetDecal(a, b): two values the engine's decal takes as they are.
int gameobj_method::SetDecal(lua_State* L)
{
    if (!HasArguments(L, 2)) return 0;
    if (zeph::CSceneManager* scene = zeph::GetSceneManager(0))
        scene->SetDecal(MethodArgFloat(L, 2), MethodArgFloat(L, 3));
    return 0;
}

// GetGraphicPerformanceAvgFPS() -> the graphics score measured once at start-up.
int gameobj_method::GetGraphicPerformanceAvgFPS(lua_State* L)
{
    ScriptResults out(L);
    out.Number(g_dGraphicsScore);
    return out.Count();
}

int gameobj_method::ReloadAniXMLData(lua_State* /*L*/)
{
    CRoleModelConfig::GetInstance()->ReloadAnimationData();
    return 0;
}

// SetHitBoxRender(on): while set, every unit's hit box is drawn on the overlay.
int gameobj_method::SetHitBoxRender(lua_State* L)
{
    CGameObj::Instance()->m_bHitBoxRender = MethodArgBool(L, 2);
    return 0;
}

// CheckFullCorner(text) -> true when the text holds a full-width character.
int gameobj_method::CheckFullCorner(lua_State* L)
{
    if (!HasArguments(L, 1)) return 0;
    const std::string text = luaex_tostring(L, 2, "");
    ScriptResults out(L);
    out.Boolean(!text.empty() && !IsHalfWidthText(text.c_str()));
    return out.Count();
}

// Login_ChangeServer(name): the account server of the next login run. A run already under way
// has read its server whole when it started (the login's set-up lock).
int gameobj_method::Login_ChangeServer(lua_State* L)
{
    if (!HasArguments(L, 1)) return 0;
    SelectAccountServer(luaex_tostring(L, 2, ""));
    return 0;
}

// Login_RunThread(): starts the account login; while a run is under way it starts nothing.
int gameobj_method::Login_RunThread(lua_State* /*L*/)
{
    LoginThread::Instance().Start();
    return 0;
}

int gameobj_method::GetLoginServer(lua_State* L)
{
    ScriptResults out(L);
    out.String(GetSelectedAccountServer());
    return out.Count();
}

// SetShowBloodIntValue(kind, value): kind 0 sets the overhead display's blood-number mode.
int gameobj_method::SetShowBloodIntValue(lua_State* L)
{
    if (!HasArguments(L, 2)) return 0;
    if (MethodArgInt(L, 2) == kBloodNumberKind) CHeadTopMgr::GetInstance()->SetShowBloodType(MethodArgInt(L, 3));
    return 0;
}
