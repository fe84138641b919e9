// Script globals of the render device and the quality settings: texture filtering, vertical sync
// and anti-aliasing (both taken by the shell's device reset at the end of the next frame), the
// full-screen switch (the host's), levels of detail, free ticking and the display modes.
#include <utility>
#include <vector>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/RenderSettings.h"
#include "Ludrack/view/ViewWindow.h"
#include "core/FrameTime.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "script/ScriptBinding.h"
#include "windows.h"
#include "zeph_effect.h"
#include "zeph_render.h"
#include "zeph_system.h"

namespace {

constexpr int kAnisotropyLevel = 16;
// The F11 key as the host's keyboard gives it: repeat count 1, scan code 0x57.
constexpr LPARAM kF11KeyData = 0x00570001;


static int SetTextureTrilinearFilterSwitch(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(1)) return 0;
    zeph::GetRenderSystem()->SetTextureFilter(args.ReadBoolean(1, false), kAnisotropyLevel);
    return 0;
}

// SetTTF(on, level): untested.
static int SetTTF(lua_State* L)
{
    ScriptArgs args(L);
    zeph::GetRenderSystem()->SetTextureFilter(args.ReadBoolean(1, false), ScriptToInt32(args.ReadNumber(2)));
    return 0;
}

// SetVerticalSynchro(on): the shell's vertical-sync setting, taken by the next device reset.
static int SetVerticalSynchro(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(1)) return 0;
    g_bVerticalSync = args.ReadBoolean(1, false);
    g_bDeviceResetPending = true;
    return 0;
}

// SetFSAA(level): the anti-aliasing level is kept and the device reset asked for; the reset
// makes the device without it.
static int SetFSAA(lua_State* L)
{
    ScriptArgs args(L);
    int32_t level = 0;
    if (!args.Exactly(1) || !args.Int32(level)) return 0;
    g_nFSAALevel = level;
    g_bDeviceResetPending = true;
    return 0;
}

// The game window fills the host's window exactly while the host shows it full screen.
bool GameWindowFillsHost()
{
    RECT game{}, host{};
    if (!GetClientRect(g_hGameWnd, &game) || !GetClientRect(g_hHostWnd, &host)) return false;
    return game.right - game.left == host.right - host.left && game.bottom - game.top == host.bottom - host.top;
}

// SetFullScreen(on): asks the host to switch, with its full-screen key, only when the window is
// not already as asked.
static int SetFullScreen(lua_State* L)
{
    const bool on = ScriptArgs(L).ReadBoolean(1, false);
    if (on != GameWindowFillsHost()) PostMessageA(g_hHostWnd, WM_KEYDOWN, VK_F11, kF11KeyData);
    return 0;
}

// SetSkinLodIndex(n): the skins' level of detail, as a byte.
static int SetSkinLodIndex(lua_State* L)
{
    ScriptArgs args(L);
    uint8_t index = 0;
    if (!args.Exactly(1) || !args.UInt8(index)) return 0;
    if (zeph::CSystem* system = zeph::GetSystem()) system->SetSkinLodIndex(index);
    return 0;
}

static int GetSkinLodIndex(lua_State* L)
{
    const zeph::CSystem* system = zeph::GetSystem();
    ScriptResults out(L);
    out.Integer(system ? system->GetSkinLodIndex() : 0);
    return out.Count();
}

// SetEntityLevel(n): untested; the entities' performance level, as a byte.
static int SetEntityLevel(lua_State* L)
{
    const uint8_t level = ScriptToUInt8(ScriptArgs(L).ReadNumber(1));
    if (zeph::CSystem* system = zeph::GetSystem()) system->SetEntityPerfLevel(level);
    return 0;
}

// SetEffectLod(n): every effect takes this level of detail from now on.
static int SetEffectLod(lua_State* L)
{
    ScriptArgs args(L);
    int32_t level = 0;
    if (!args.Int32(level)) return 0;
    zeph::CEffect::m_bUseGlobalEffectLOD = true;
    zeph::CEffect::GLOBAL_EFFECT_LOD = level;
    return 0;
}

// FreeTick(on): on when the argument is absent.
static int FreeTick(lua_State* L)
{
    if (zeph::CSystem* system = zeph::GetSystem()) system->freeTick(ScriptArgs(L).ReadBoolean(1, true));
    return 0;
}

// GetGraphicDetail() → the world's graphics detail level.
static int GetGraphicDetail(lua_State* L)
{
    ScriptResults out(L);
    out.Integer(CGameObj::Instance()->m_nGraphicDetail);
    return out.Count();
}

// GetSystemDisplaySettings() → {{width, height}, …}, one per display mode of the current display,
// in mode order; modes differing only in depth or rate repeat.
static int GetSystemDisplaySettings(lua_State* L)
{
    std::vector<std::pair<DWORD, DWORD>> modes;
    DEVMODEA mode{};
    for (DWORD number = 0; EnumDisplaySettingsA(nullptr, number, &mode); ++number)
        modes.emplace_back(mode.dmPelsWidth, mode.dmPelsHeight);
    ScriptResults out(L);
    out.Array(modes, [](lua_State* state, const std::pair<DWORD, DWORD>& size) {
        const double sides[] = {static_cast<double>(size.first), static_cast<double>(size.second)};
        PushScriptArray(state, sides, [](lua_State* s, double value) { luaex_pushnumber(s, value); });
    });
    return out.Count();
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(SetTextureTrilinearFilterSwitch),
    SCRIPT_ENTRY(SetTTF),
    SCRIPT_ENTRY(SetVerticalSynchro),
    SCRIPT_ENTRY(SetFSAA),
    SCRIPT_ENTRY(SetFullScreen),
    SCRIPT_ENTRY(SetSkinLodIndex),
    SCRIPT_ENTRY(GetSkinLodIndex),
    SCRIPT_ENTRY(SetEntityLevel),
    SCRIPT_ENTRY(SetEffectLod),
    SCRIPT_ENTRY(FreeTick),
    SCRIPT_ENTRY(GetGraphicDetail),
    SCRIPT_ENTRY(GetSystemDisplaySettings),
};

}  // namespace

ScriptFuncTable ScriptFuncRenderEntries() { return kEntries; }
