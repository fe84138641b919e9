// The engine layer's model, skeleton, animation and effect files (one grammar, see
// zeph_model_file.h): the input is written as a role model, a skeleton, an animation, an effect,
// an entity model and the role-configuration list, and each is loaded by its own reader and
// used: the role built (its skeleton, sockets and animations), the skeleton's bones placed, the
// animation played, the effect and the entity aged through engine frames. The sample's engine
// data lies beside them, so that the files an input names can be found.
#include <cstdint>
#include <string>

#include "FuzzHarness.h"
#include "zeph_animation.h"
#include "zeph_effect.h"
#include "zeph_entity.h"
#include "zeph_node_file.h"
#include "zeph_role.h"
#include "zeph_system.h"

namespace {

constexpr int kFrames = 4;
constexpr unsigned kFrameMs = 300;

void UseRole()
{
    ref_ptr<zeph::CRoleComponentData> data = zeph::CRoleComponentData::Load("fuzz/file.role");
    if (!data) return;
    ref_ptr<zeph::CRole> role = zeph::CreateRole(data.get());
    for (int i = 0; i < kFrames && role; ++i) role->Process(kFrameMs);
}

void UseSkeleton()
{
    ref_ptr<zeph::Skeleton> skeleton = zeph::GetSkeletonManager()->getResByUrl("fuzz/file.ske");
    if (!skeleton) return;
    for (size_t i = 0; i < skeleton->getBones().size(); ++i) skeleton->getBonePosition(static_cast<int>(i));
    skeleton->findBone(skeleton->getName());
}

void UseAnimation()
{
    ref_ptr<zeph::Animation> animation = zeph::CreateAnimation(zeph::CreateSkeAnimData("fuzz/file.ani", false));
    if (!animation) return;
    animation->start();
    for (int i = 0; i < kFrames; ++i) animation->advance(kFrameMs);
    animation->stop();
}

void RoleConfigurations(const std::string& text)
{
    if (!zeph::CRoleConfig::loadConfigListFromText(text, "roleconfig.ini")) return;
    int n = 0;
    for (const auto& [id, item] : zeph::CRoleConfig::m_mapRoleConfig) {
        if (++n > 4) break;
        if (ref_ptr<zeph::CRoleConfig> config = zeph::CRoleConfig::getRoleConfig(id)) config->getMainComponentData();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::HarnessSettings settings;
    settings.engine = true;
    fuzz::StartHarness(settings);
    // The sample's engine data, for the skeletons, animations and meshes an input names.
    fuzz::CopySample("data/engine");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* kind : {"role", "ske", "ani", "eff", "mdl"})
        fuzz::WriteWorkFile(std::string("data/engine/fuzz/file.") + kind, text);

    UseRole();
    UseSkeleton();
    UseAnimation();
    {
        ref_ptr<zeph::CEffect> effect = zeph::CreateEffect("fuzz/file.eff", 0, nullptr);
        ref_ptr<zeph::CEntity> entity = zeph::CreateEntity("fuzz/file.mdl", 0, nullptr);
        ref_ptr<zeph::CNode> node = zeph::CreateNode("fuzz/file.mdl");
        for (int i = 0; i < kFrames; ++i) zeph::GetSystem()->Process(kFrameMs);
    }
    RoleConfigurations(text);

    zeph::GetSystem()->Process(0);
    zeph::CRoleConfig::clearConfigList();
    zeph::GetSkeletonManager()->clear();
    zeph::ClearSkeAnimDataCache();
    return 0;
}
