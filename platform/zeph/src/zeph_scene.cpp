#include "zeph_scene.h"

namespace zeph {

CSceneManager::CSceneManager() : m_pRoot(CreateNode()) {}

void CSceneManager::SetDirectionalLight(const ColourValue& colour, const Vector3& direction)
{
    m_DirColour = colour;
    m_vDirDirection = direction;
}

void CSceneManager::SetGlow(float strength, const Vector3& colour, float scale)
{
    m_Glow.strength = strength;
    m_Glow.colour = colour;
    m_Glow.scale = scale;
}

void CSceneManager::Reset()
{
    // The old root's subtree is released with it; nodes still held elsewhere lose their parent.
    m_pRoot->RemoveAllChildren();
    m_Visitor.Clear();
    m_SceneColour = ColourValue(0, 0, 0, 1);
    m_AmbientColour = ColourValue(0.5f, 0.5f, 0.5f, 1.0f);
    m_DirColour = ColourValue(1, 1, 1, 1);
    m_vDirDirection = Vector3(0, 0, -1);
    m_bGlowEnabled = false;
    m_Glow = GlowSettings();
    m_bShadowEnabled = false;
    m_bDecalEnabled = false;
    m_Warfog = Warfog_Info();
    m_CullingBounds = AxisAlignedBox();
}

CSceneManager* GetSceneManager(int index)
{
    static CSceneManager main;
    return index == 0 ? &main : nullptr;
}

}  // namespace zeph
