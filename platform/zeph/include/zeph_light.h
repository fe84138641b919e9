#pragma once
// A light placed in the scene as a node.
#include "zeph_node.h"

namespace zeph {

enum LightType { LIGHT_POINT = 0, LIGHT_DIRECTIONAL = 1, LIGHT_SPOT = 2 };

class CLight : public CNode {
public:
    explicit CLight(int type) : m_nType(type) {}

    int GetClassType() const override { return NODE_CLASS_LIGHT; }
    int GetType() const { return m_nType; }

    void SetDiffuseColour(const ColourValue& colour) { m_Diffuse = colour; }
    const ColourValue& GetDiffuseColour() const { return m_Diffuse; }
    // Range and the constant, linear and quadratic factors.
    void SetAttenuation(float range, float constant, float linear, float quadratic);
    float GetAttenuationRange() const { return m_fRange; }
    float GetAttenuationConstant() const { return m_fConstant; }
    float GetAttenuationLinear() const { return m_fLinear; }
    float GetAttenuationQuadratic() const { return m_fQuadratic; }

private:
    int m_nType;
    ColourValue m_Diffuse{1, 1, 1, 1};
    float m_fRange = 100000.0f;
    float m_fConstant = 1.0f;
    float m_fLinear = 0.0f;
    float m_fQuadratic = 0.0f;
};

// A new light of the type (LightType) without parent.
ref_ptr<CLight> CreateLight(int type);

}  // namespace zeph
