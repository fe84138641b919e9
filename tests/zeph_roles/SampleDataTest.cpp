// The sample work folder's engine data loads cleanly.
#include "RolesFixture.h"

using namespace zeph;

namespace rolestest {
namespace {

// A plain TEST without the fixture, so it clears the log, starts the engine and shuts it down
// itself.
TEST(SampleDataTest, EngineDataOfTheSampleLoads)
{
    const std::string work = std::string(GC_SOURCE_DIR) + "/data/sample/";
    // The check for "refused" at the end reads the log, so messages of earlier tests must be gone
    // before the engine starts.
    ClearEngineLog();
    ASSERT_TRUE(system_init(nullptr, 640, 480, false, nullptr, 1, String(work.c_str()), "engine", nullptr, true, false, 0));
    // Pins the sample's role count, which also keeps the loop below from passing on an empty map.
    // Adding or removing a sample role means changing this number.
    EXPECT_EQ(CRoleConfig::m_mapRoleConfig.size(), 2u);
    for (const auto& [configId, item] : CRoleConfig::m_mapRoleConfig) {
        ref_ptr<CRoleConfig> config = CRoleConfig::getRoleConfig(item.nRoleConfigId);
        ASSERT_TRUE(config) << configId;
        ref_ptr<CRoleComponentData> data = config->getMainComponentData();
        ASSERT_TRUE(data) << config->getMainFile();
        ref_ptr<CRole> role = CreateRole(data.get());
        ASSERT_TRUE(role->getAnimSke()) << config->getMainFile();
        // Each animation the role's data lists must play by its name; the file is printed on
        // failure.
        for (const auto& [name, file] : data->m_mapAnimations) EXPECT_TRUE(role->PlayAnimation(name.c_str())) << file;
    }
    EXPECT_TRUE(GetAnimDataFactory()->loadFromFile("ani.xml"));
    EXPECT_TRUE(GetPathPool()->loadTransformPathFromFile("TransformPath.xml"));
    EXPECT_TRUE(GetPathPool()->loadFloatPathFromFile("FloatPath.xml"));
    for (const char* effect : {"effect/hit_flash.eff", "effect/choose_circle.eff", "effect/level_up.eff"})
        EXPECT_TRUE(CreateEffect(effect, 2, nullptr)) << effect;
    // Has to follow the loads above, since it covers what they logged as well as the start.
    EXPECT_FALSE(EngineLogContains("refused"));
    system_uninit();
}

}  // namespace
}  // namespace rolestest
