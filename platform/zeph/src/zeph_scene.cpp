/*
 * Holds the scene's root node and its lighting and screen effect settings. The setters pass their
 * name and values to RecordSwitchCall and then store them, so each call is reported even when
 * nothing changes. Reset brings back the starting values by direct assignment and therefore makes
 * no such report.
 */
#include "zeph_scene.h"

#include "zeph_switch_record.h"

namespace zeph {

CSceneManager::CSceneManager() : m_pRoot(CreateNode()) {}

void CSceneManager::SetDirectionalLight(const ColourValue& colour, const Vector3& direction)
{
    // Everything goes in as one flat list of numbers, so the order carries the meaning: four
    // colour parts, then three of the direction.
    RecordSwitchCall("SetDirectionalLight",
                     {colour.r, colour.g, colour.b, colour.a, direction.x, direction.y, direction.z});
    m_DirColour = colour;
    m_vDirDirection = direction;
}

void CSceneManager::SetGlowEnabled(bool on)
{
    RecordSwitchCall("SetGlowEnabled", {on ? 1.0 : 0.0});
    m_bGlowEnabled = on;
}

void CSceneManager::SetGlow(float strength, const Vector3& colour, float scale)
{
    RecordSwitchCall("SetGlow", {strength, colour.x, colour.y, colour.z, scale});
    m_Glow.strength = strength;
    m_Glow.colour = colour;
    m_Glow.scale = scale;
}

void CSceneManager::SetShadowEnabled(bool on)
{
    RecordSwitchCall("SetShadowEnabled", {on ? 1.0 : 0.0});
    m_bShadowEnabled = on;
}

void CSceneManager::SetFogEnabled(bool on)
{
    RecordSwitchCall("SetFogEnabled", {on ? 1.0 : 0.0});
    m_bFogEnabled = on;
}

void CSceneManager::SetMLAAEnabled(bool on)
{
    RecordSwitchCall("SetMLAAEnabled", {on ? 1.0 : 0.0});
    m_bMLAAEnabled = on;
}

void CSceneManager::SetGrassEnabled(bool on)
{
    RecordSwitchCall("SetGrassEnabled", {on ? 1.0 : 0.0});
    m_bGrassEnabled = on;
}

void CSceneManager::SetWhiteoutAndGammaEnabled(bool on)
{
    RecordSwitchCall("SetWhiteoutAndGammaEnabled", {on ? 1.0 : 0.0});
    // This switch is kept as a number, 1 or 0, unlike the bool switches around it.
    m_bWhiteoutAndGamma = on ? 1 : 0;
}

void CSceneManager::SetWhiteoutAndGamma(float whiteout, float gamma, const Vector3& weights, const Vector3& tint)
{
    RecordSwitchCall("SetWhiteoutAndGamma",
                     {whiteout, gamma, weights.x, weights.y, weights.z, tint.x, tint.y, tint.z});
    m_WhiteoutAndGamma = WhiteoutAndGammaSettings{whiteout, gamma, weights, tint};
}

// Returns the scene to its defaults while keeping the root node object itself, so pointers to the
// root stay good.
void CSceneManager::Reset()
{
    // The old root's subtree is released with it; nodes still held elsewhere lose their parent.
    m_pRoot->RemoveAllChildren();
    // Clears what the visitor gathered from the nodes just removed.
    m_Visitor.Clear();
    m_SceneColour = ColourValue(0, 0, 0, 1);
    m_AmbientColour = ColourValue(0.5f, 0.5f, 0.5f, 1.0f);
    m_DirColour = ColourValue(1, 1, 1, 1);
    m_vDirDirection = Vector3(0, 0, -1);
    m_bGlowEnabled = false;
    m_Glow = GlowSettings();
    m_bShadowEnabled = false;
    // Fog and grass start switched on; glow, shadow, MLAA, whiteout and decals start off.
    m_bFogEnabled = true;
    m_bMLAAEnabled = false;
    m_bGrassEnabled = true;
    m_bWhiteoutAndGamma = 0;
    m_WhiteoutAndGamma = WhiteoutAndGammaSettings();
    m_bDecalEnabled = false;
    m_DecalValues = {0.0f, 0.0f};
    m_Warfog = Warfog_Info();
    m_CullingBounds = AxisAlignedBox();
}

CSceneManager* GetSceneManager(int index)
{
    // Built on the first call; index 0 is the only scene there is, and other indexes give null.
    static CSceneManager main;
    return index == 0 ? &main : nullptr;
}

}  // namespace zeph
