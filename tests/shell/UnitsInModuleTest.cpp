// A unit inside the running module, on the sample's engine and game data: made from a role
// configuration, animated through its action queue on the engine clock, given a table effect,
// picked at a ground point and deleted; a unit still registered at shutdown is let go by the
// registry and the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ModuleHost.h"
#include "units/PlayerMgr.h"

namespace {

constexpr uint64_t kUnitId = 7;
constexpr int kHeroConfig = 5001;  // the sample's hero: model key 1001
constexpr int kCreepConfig = 6001;
constexpr int kAttackAction = 101;  // 800 ms, played once
constexpr int kSkillAction = 110;   // through the body animations to index 1 of the animation data

}  // namespace

TEST(UnitsInModule, UnitIsCreatedAnimatedPickedAndDeleted)
{
    ModuleHost host;
    host.CopySampleData();
    host.WriteGame();
    ASSERT_NE(host.Init(true), nullptr);
    ASSERT_TRUE(host.Tick(3));
    ASSERT_EQ(host.GameUpMessages(), 1);

    CPlayerMgr* registry = CPlayerMgr::GetInstance();

    ref_ptr<CPlayer> unit = registry->CreatePlayerByConfig(kUnitId, kHeroConfig);
    ASSERT_TRUE(unit);
    EXPECT_EQ(registry->GetPlayerAmount(), 1);
    unit->SetInfo(2007, 100);
    unit->SetPos(3.0f, 4.0f, 0.0f);

    // The look takes the skeleton of the model configuration and starts the idle loop.
    unit->SetLook(1);
    EXPECT_EQ(unit->GetCurAction(), kIdleAction);
    unit->DoAction({{kAttackAction, 1, -1.0f, 1.0f}, {kIdleAction, 0, -1.0f, 1.0f}});
    EXPECT_EQ(unit->GetCurAction(), kAttackAction);
    host.SetClockStep(100);
    ASSERT_TRUE(host.Tick(6));
    EXPECT_EQ(unit->GetCurAction(), kAttackAction) << "about 500 ms of 800";
    ASSERT_TRUE(host.Tick(4));
    EXPECT_EQ(unit->GetCurAction(), kIdleAction) << "the attack's end started the next queued action";
    EXPECT_TRUE(unit->m_vActionQueue.empty());
    unit->DoAction({{kSkillAction, 1, -1.0f, 1.0f}, {kIdleAction, 0, -1.0f, 1.0f}});
    EXPECT_EQ(unit->GetCurAction(), kSkillAction) << "the start-up loaded the animation data";

    ref_ptr<zeph::CEffect> circle = unit->AddEffect("Choose_Circle01", nullptr);
    ASSERT_TRUE(circle) << "the effect table is loaded";
    EXPECT_EQ(circle->GetParent(), unit.get());

    EXPECT_EQ(registry->GetPlayerAtWorldPoint(3.2f, 4.2f, 0.0f), kUnitId);
    EXPECT_EQ(registry->GetPlayerAtWorldPoint(5.0f, 5.0f, 0.0f), 0u);

    registry->DelPlayer(kUnitId);
    EXPECT_EQ(registry->GetPlayerAmount(), 0);
    EXPECT_EQ(unit->GetParent(), nullptr);
    EXPECT_EQ(registry->GetPlayerAtWorldPoint(3.2f, 4.2f, 0.0f), 0u);
    circle = nullptr;
    unit = nullptr;

    ref_ptr<CPlayer> left = registry->CreatePlayerByConfig(kUnitId + 1, kCreepConfig);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->refCount(), 3) << "this test, the registry and the scene root";
    ASSERT_TRUE(host.Shutdown());
    EXPECT_EQ(left->refCount(), 1);
    left = nullptr;
    const std::string log = host.ReadFile("log/kvl.log");
    EXPECT_EQ(log.find("ERR"), std::string::npos) << log;
}
