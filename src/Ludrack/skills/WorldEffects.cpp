/*
 * Independent helpers that share no state: a scan of two-byte text, a plane angle, an effect
 * stretched between two points and a recursive swap of one shadow program for another.
 */
#include "Ludrack/skills/WorldEffects.h"

#include <strings.h>

#include <cmath>

#include "Ludrack/world/GameObj.h"
#include "units/EffectConfig.h"
#include "units/Player.h"
#include "zeph.h"

namespace {

// Stretch of the zoom effect: one unit of scale per 290 world units.
constexpr float kZoomScalePerUnit = 0.0034482758f;
constexpr float kZoomEndRaise = 50.0f;
constexpr float kZoomStartRaise = 80.0f;

// Starts at the children, so a mesh on the given node itself keeps its program. Each level of
// detail is covered, and other programs are left alone, so a repeated swap changes nothing more.
void SwapPrograms(zeph::CNode* node, const char* source, zeph::CGpuProgram* target)
{
    for (int i = 0; i < node->GetChildCount(); ++i) {
        zeph::CNode* child = node->GetChild(i);
        if (!child) continue;
        if (child->GetClassType() == zeph::NODE_CLASS_ENTITY) {
            if (zeph::CMesh* mesh = static_cast<zeph::CEntity*>(child)->GetMesh()) {
                for (int lod = 0; lod < mesh->GetLodCount(); ++lod) {
                    for (zeph::CSubMesh& sub : mesh->GetSubMeshes(lod)) {
                        if (!sub.material) continue;
                        const zeph::CGpuProgram* program = sub.material->GetGpuProgram();
                        if (program && strcasecmp(program->GetURL().c_str(), source) == 0)
                            sub.material->SetGpuProgram(target);
                    }
                }
            }
        }
        SwapPrograms(child, source, target);
    }
}

}  // namespace

// Steps by character, not by byte, so a 0xA3 that is a second byte does not count: B0 A3 passes,
// A3 C1 fails. Null and empty text give true.
bool IsHalfWidthText(const char* text)
{
    if (!text) return true;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        if (*p == 0xA3) return false;
        if (*p == 0xA1 && (p[1] == 0xA1 || p[1] == 0)) return false;
        // A lead byte at the very end has no second byte to skip.
        p += p[1] ? 2 : 1;
    }
    return true;
}

// Clockwise angle from +y: (1, 1) gives about 0.785 and +x gives 1.571. Other quadrants come out a
// full turn lower, so (1, -1) gives -3.927 rather than 2.356. Equal points give 3.14159.
float CalcPlaneAngle(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float a = dx != 0.0f ? std::atan(std::fabs(dy / dx)) : 0.0f;
    if (dx == 0.0f) return dy > 0.0f ? 0.0f : 3.14159f;
    if (dy == 0.0f) return dx > 0.0f ? 1.570795f : 4.712385f;
    if (dx > 0.0f) return dy > 0.0f ? 6.28318f - a - 4.712385f : a - 4.712385f;
    return dy < 0.0f ? 3.14159f - a - 4.712385f : a + 3.14159f - 4.712385f;
}

void CGameObj::AddZoomEffect(const char* effectName, float x1, float y1, float z1, float x2, float y2, float z2)
{
    ref_ptr<zeph::CEffect> effect = CreateEffectByName(effectName);
    if (!effect) return;
    const float z2Raised = z2 + kZoomEndRaise;
    if (zeph::CSceneManager* scene = zeph::GetSceneManager(0)) scene->GetRootNode()->AddChild(effect.get());
    const zeph::Vector3 start(x1, y1, z1);
    const zeph::Vector3 end(x2, y2, z2Raised);
    // The length sets the stretch along y: 580 units give scale 2.
    const float d = start.distance(end);
    effect->SetScale(1.0f, d * kZoomScalePerUnit, 1.0f);
    effect->SetPos(x1, y1, z1 + kZoomStartRaise);
    effect->SetRotate(zeph::Vector3(0.0f, -1.0f, 0.0f).getRotationTo(end - start));
}

void CGameObj::SwapShadowShader(zeph::CNode* node, bool toLow)
{
    const char* source = toLow ? kShadowProgram : kShadowProgramLow;
    const char* target = toLow ? kShadowProgramLow : kShadowProgram;
    // Held here for the whole walk; if it cannot be made, no material is touched.
    ref_ptr<zeph::CGpuProgram> program = zeph::CreateGpuProgram(target);
    if (!node || !program) return;
    SwapPrograms(node, source, program.get());
}
