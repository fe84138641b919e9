/*
 * Keeps a light's range and its three attenuation factors as given, and creates lights by type.
 */
#include "zeph_light.h"

namespace zeph {

void CLight::SetAttenuation(float range, float constant, float linear, float quadratic)
{
    m_fRange = range;
    m_fConstant = constant;
    m_fLinear = linear;
    m_fQuadratic = quadratic;
}

ref_ptr<CLight> CreateLight(int type) { return ref_ptr<CLight>(new CLight(type)); }

}  // namespace zeph
