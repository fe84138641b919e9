#pragma once
// The scene manager: the root of the visible scene and the scene-wide lighting switches.
#include <cstdint>
#include <utility>
#include <vector>

#include "zeph_node.h"
#include "zeph_texture.h"

namespace zeph {

class CSkin;

// The skins drawn by the last render, in drawing order (kept until the next render).
class CNodeVisitor {
public:
    int GetSkinAmount() const { return static_cast<int>(m_vSkins.size()); }
    // Null outside 0 .. GetSkinAmount() - 1.
    CSkin* GetSkinByIndex(int index) const;
    void Clear() { m_vSkins.clear(); }
    void AddSkin(CNode* skin) { m_vSkins.emplace_back(skin); }

private:
    std::vector<ref_ptr<CNode>> m_vSkins;
};

class CTexture;

// The scene's fog of war: a texture laid over the map's rectangle and tinted with the colour.
struct Warfog_Info {
    ref_ptr<CTexture> texture;
    float originX = 0.0f;
    float originY = 0.0f;
    float width = 256.0f;
    float height = 256.0f;
    float red = 1.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

struct GlowSettings {
    float strength = 0.0f;
    Vector3 colour{0.5f, 0.5f, 0.5f};
    float scale = 1.0f;
};

// The whiteout-and-gamma pass: its two strengths, the luminance weights and the tint.
struct WhiteoutAndGammaSettings {
    float whiteout = 0.0f;
    float gamma = 0.0f;
    Vector3 weights{0.27f, 0.67f, 0.06f};
    Vector3 tint{1.0f, 1.0f, 1.0f};
};

class CSceneManager {
public:
    CSceneManager();
    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;

    CNode* GetRootNode() const { return m_pRoot.get(); }
    CNodeVisitor* GetNodeVisitor() { return &m_Visitor; }

    // The two colour members are read and written directly by callers; the scene colour comes
    // right before the ambient colour.
    ColourValue m_SceneColour{0, 0, 0, 1};
    ColourValue m_AmbientColour{0.5f, 0.5f, 0.5f, 1.0f};
    // The whiteout-and-gamma switch, a byte that callers also read directly.
    uint8_t m_bWhiteoutAndGamma = 0;

    void SetAmbientColour(const ColourValue& colour) { m_AmbientColour = colour; }
    const ColourValue& GetAmbientColour() const { return m_AmbientColour; }

    void SetDirectionalLight(const ColourValue& colour, const Vector3& direction);
    const ColourValue& GetDirectionalLightColour() const { return m_DirColour; }
    const Vector3& GetDirectionalLightDirection() const { return m_vDirDirection; }

    // The switches below are recorded (zeph_switch_record.h).
    void SetGlowEnabled(bool on);
    bool GetGlowEnabled() const { return m_bGlowEnabled; }
    void SetGlow(float strength, const Vector3& colour, float scale);
    const GlowSettings& GetGlow() const { return m_Glow; }

    void SetShadowEnabled(bool on);
    bool GetShadowEnabled() const { return m_bShadowEnabled; }
    void SetFogEnabled(bool on);
    bool GetFogEnabled() const { return m_bFogEnabled; }
    void SetMLAAEnabled(bool on);
    bool GetMLAAEnabled() const { return m_bMLAAEnabled; }
    void SetGrassEnabled(bool on);
    bool GetGrassEnabled() const { return m_bGrassEnabled; }
    void SetWhiteoutAndGammaEnabled(bool on);
    void SetWhiteoutAndGamma(float whiteout, float gamma, const Vector3& weights, const Vector3& tint);
    const WhiteoutAndGammaSettings& GetWhiteoutAndGamma() const { return m_WhiteoutAndGamma; }
    void SetDecal(bool on) { m_bDecalEnabled = on; }
    bool GetDecal() const { return m_bDecalEnabled; }
    // The decal's two values as the scripts set them; the layer only keeps them.
    void SetDecal(float a, float b) { m_DecalValues = {a, b}; }
    std::pair<float, float> GetDecalValues() const { return m_DecalValues; }

    void SetWarfog(const Warfog_Info& info) { m_Warfog = info; }
    const Warfog_Info& GetWarfog() const { return m_Warfog; }
    // Whether a fog texture is laid over the scene.
    bool GetWarfogEnabled() const { return m_Warfog.texture.get() != nullptr; }

    // The bounds of the culling tree.
    void SetCullingBounds(const AxisAlignedBox& box) { m_CullingBounds = box; }
    const AxisAlignedBox& GetCullingBounds() const { return m_CullingBounds; }

    // Back to a fresh scene: an empty root and the default switches.
    void Reset();

private:
    ref_ptr<CNode> m_pRoot;
    CNodeVisitor m_Visitor;
    ColourValue m_DirColour{1, 1, 1, 1};
    Vector3 m_vDirDirection{0, 0, -1};
    bool m_bGlowEnabled = false;
    GlowSettings m_Glow;
    bool m_bShadowEnabled = false;
    bool m_bFogEnabled = true;
    bool m_bMLAAEnabled = false;
    bool m_bGrassEnabled = true;
    WhiteoutAndGammaSettings m_WhiteoutAndGamma;
    bool m_bDecalEnabled = false;
    std::pair<float, float> m_DecalValues{0.0f, 0.0f};
    Warfog_Info m_Warfog;
    AxisAlignedBox m_CullingBounds;
};

// Scene manager 0 is the main scene; there is no other (null for any other index).
CSceneManager* GetSceneManager(int index = 0);

}  // namespace zeph
