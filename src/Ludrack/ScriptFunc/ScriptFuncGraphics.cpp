// Script globals of the scene's lighting and post effects: the ambient and directional lights and
// their timed fades (which the world advances each frame), glow, whiteout and gamma, shadows,
// fog, grass, anti-aliasing and the terrain's clouds, all on the main scene (which always
// exists). The glow strength they keep is the shell's, which the deferred start-up applies.
#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/RenderSettings.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "script/ScriptBinding.h"
#include "zeph_scene.h"
#include "zeph_system.h"

namespace {

const zeph::Vector3 kGlowColour(0.5f, 0.5f, 0.5f);
constexpr float kGlowScale = 1.0f;


// SetSkyLight(a, r, g, b): the ambient colour.
static int SetSkyLight(lua_State* L)
{
    ScriptArgs args(L);
    float a = 0, r = 0, g = 0, b = 0;
    if (!args.Float(a) || !args.Float(r) || !args.Float(g) || !args.Float(b)) return 0;
    zeph::GetSceneManager(0)->m_AmbientColour = zeph::ColourValue(r, g, b, a);
    return 0;
}

// SetDirLight(a, r, g, b, dx, dy, dz): the directional light's colour and direction.
static int SetDirLight(lua_State* L)
{
    ScriptArgs args(L);
    float a = 0, r = 0, g = 0, b = 0, dx = 0, dy = 0, dz = 0;
    if (!args.Float(a) || !args.Float(r) || !args.Float(g) || !args.Float(b) || !args.Float(dx) ||
        !args.Float(dy) || !args.Float(dz))
        return 0;
    zeph::GetSceneManager(0)->SetDirectionalLight(zeph::ColourValue(r, g, b, a), zeph::Vector3(dx, dy, dz));
    return 0;
}

// SetSceneColor(ambient, light, glow): grey ambient and light levels and the glow strength, which
// also switches glow on or off. Untested: what is not a number reads as 0.
static int SetSceneColor(lua_State* L)
{
    ScriptArgs args(L);
    const float ambient = ScriptToFloat(args.ReadNumber(1));
    const float light = ScriptToFloat(args.ReadNumber(2));
    const float glow = ScriptToFloat(args.ReadNumber(3));
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    scene->m_AmbientColour = zeph::ColourValue(ambient, ambient, ambient, 1.0f);
    scene->SetDirectionalLight(zeph::ColourValue(light, light, light, 1.0f), zeph::Vector3(1.0f, 1.0f, -2.0f));
    g_fGlowStrength = glow;
    scene->SetGlowEnabled(glow > 0.0f);
    scene->SetGlow(glow, kGlowColour, kGlowScale);
    return 0;
}

// ChangeSkyLight(a, r, g, b, ms): fades the ambient colour to (r, g, b, a) over ms milliseconds.
static int ChangeSkyLight(lua_State* L)
{
    ScriptArgs args(L);
    float a = 0, r = 0, g = 0, b = 0;
    double ms = 0;
    if (!args.Exactly(5) || !args.Float(a) || !args.Float(r) || !args.Float(g) || !args.Float(b) || !args.Number(ms))
        return 0;
    CGameObj::Instance()->ChangeSkyLight(a, r, g, b, ms);
    return 0;
}

// ChangeDirLight(a, r, g, b, dx, dy, dz, ms): fades the directional light's colour to
// (r, g, b, a) over ms milliseconds, lighting along (dx, dy, dz).
static int ChangeDirLight(lua_State* L)
{
    ScriptArgs args(L);
    float a = 0, r = 0, g = 0, b = 0, dx = 0, dy = 0, dz = 0;
    double ms = 0;
    if (!args.Exactly(8) || !args.Float(a) || !args.Float(r) || !args.Float(g) || !args.Float(b) ||
        !args.Float(dx) || !args.Float(dy) || !args.Float(dz) || !args.Number(ms))
        return 0;
    CGameObj::Instance()->ChangeDirLight(a, r, g, b, dx, dy, dz, ms);
    return 0;
}

// SetGlow(strength): the glow's strength only; the switch and the kept strength stay.
static int SetGlow(lua_State* L)
{
    ScriptArgs args(L);
    float strength = 0;
    if (!args.Float(strength)) return 0;
    zeph::GetSceneManager(0)->SetGlow(strength, kGlowColour, kGlowScale);
    return 0;
}

// SetScreenGlow(strength): keeps the strength and switches glow on with it.
static int SetScreenGlow(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(1)) return 0;
    const float strength = ScriptToFloat(args.ReadNumber(1));
    g_fGlowStrength = strength;
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    scene->SetGlowEnabled(true);
    scene->SetGlow(strength, kGlowColour, kGlowScale);
    return 0;
}

static int SetWhiteoutAndGammaEnabled(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(1)) return 0;
    zeph::GetSceneManager(0)->SetWhiteoutAndGammaEnabled(args.ReadBoolean(1, false));
    return 0;
}

// GetWhiteoutAndGammaEnabled() → the scene's whiteout-and-gamma switch, as a boolean.
static int GetWhiteoutAndGammaEnabled(lua_State* L)
{
    ScriptResults out(L);
    out.Boolean(zeph::GetSceneManager(0)->m_bWhiteoutAndGamma != 0);
    return out.Count();
}

// SetWhiteoutAndGamma(whiteout, gamma): with the luminance weights and a white tint.
static int SetWhiteoutAndGamma(lua_State* L)
{
    ScriptArgs args(L);
    float whiteout = 0, gamma = 0;
    if (!args.Exactly(2) || !args.Float(whiteout) || !args.Float(gamma)) return 0;
    zeph::GetSceneManager(0)->SetWhiteoutAndGamma(whiteout, gamma, zeph::Vector3(0.27f, 0.67f, 0.06f),
                                                  zeph::Vector3(1.0f, 1.0f, 1.0f));
    return 0;
}

static int SetShadowEnabled(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(1)) return 0;
    zeph::GetSceneManager(0)->SetShadowEnabled(args.ReadBoolean(1, false));
    return 0;
}

// No count test from here on: the first argument's truth, absent meaning false.
static int SetMLAAEnabled(lua_State* L)
{
    zeph::GetSceneManager(0)->SetMLAAEnabled(ScriptArgs(L).ReadBoolean(1, false));
    return 0;
}

static int SetGrassEnabled(lua_State* L)
{
    zeph::GetSceneManager(0)->SetGrassEnabled(ScriptArgs(L).ReadBoolean(1, false));
    return 0;
}

// SetPostEffEnabled(on): shadows, fog, glow, and whiteout and gamma, in this order.
static int SetPostEffEnabled(lua_State* L)
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    const bool on = ScriptArgs(L).ReadBoolean(1, false);
    scene->SetShadowEnabled(on);
    scene->SetFogEnabled(on);
    scene->SetGlowEnabled(on);
    scene->SetWhiteoutAndGammaEnabled(on);
    return 0;
}

// SetCloudSwitch(on): the terrain's shader with or without clouds.
static int SetCloudSwitch(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(1)) return 0;
    if (zeph::CSystem* system = zeph::GetSystem()) system->ReloadShaderWithTerrainCloud(args.ReadBoolean(1, false));
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(SetSkyLight),
    SCRIPT_ENTRY(SetDirLight),
    SCRIPT_ENTRY(SetSceneColor),
    SCRIPT_ENTRY(ChangeSkyLight),
    SCRIPT_ENTRY(ChangeDirLight),
    SCRIPT_ENTRY(SetGlow),
    SCRIPT_ENTRY(SetScreenGlow),
    SCRIPT_ENTRY(SetWhiteoutAndGammaEnabled),
    SCRIPT_ENTRY(GetWhiteoutAndGammaEnabled),
    SCRIPT_ENTRY(SetWhiteoutAndGamma),
    SCRIPT_ENTRY(SetShadowEnabled),
    SCRIPT_ENTRY(SetMLAAEnabled),
    SCRIPT_ENTRY(SetGrassEnabled),
    SCRIPT_ENTRY(SetPostEffEnabled),
    SCRIPT_ENTRY(SetCloudSwitch),
};

}  // namespace

ScriptFuncTable ScriptFuncGraphicsEntries() { return kEntries; }
