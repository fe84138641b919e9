// Skill targeting and repeating effects inside the running module, on the sample's data: the
// range circle is made at the settings hand-over, the main tick steps the repeating effects, and
// the shutdown lets go of every unit they hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Ludrack/skills/ContinueEffectMgr.h"
#include "ModuleHost.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "Ludrack/skills/SkillRangeMgr.h"
#include "zeph_effect.h"

namespace {

constexpr int kHeroConfig = 5001;

}  // namespace

TEST(SkillEffectsInModule, RangeCircleAndRepeatingEffectsLiveWithTheEngine)
{
    ModuleHost host;
    host.CopySampleData();
    host.WriteGame();
    ASSERT_NE(host.Init(true), nullptr);
    ASSERT_TRUE(host.Tick(3));

    CSkillRangeMgr* targeting = CSkillRangeMgr::GetInstance();
    ASSERT_NE(targeting->GetRangeCircle(), nullptr) << "made at the settings hand-over";
    EXPECT_EQ(targeting->GetRangeCircle()->GetRenderQueueID(), 60);

    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    ref_ptr<CPlayer> hero = registry->CreatePlayerByConfig(3, kHeroConfig);
    ASSERT_TRUE(hero);
    SetLocalHeroId(3);
    targeting->SetRangeCircle(3, 2, 1, 17.0f, 0.0f);
    EXPECT_NE(targeting->GetRangeCircle()->GetParent(), nullptr);

    // The main tick steps the manager: a unit that gives no vision leaves it.
    ref_ptr<CPlayer> marked = registry->CreatePlayerByConfig(4, kHeroConfig);
    ASSERT_TRUE(marked);
    GetContinueEffectMgr()->AddEffect(4, 2, 1000, 0, true);
    marked->SetInfo(2088, 1);
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(GetContinueEffectMgr()->UnitCount(), 0u);

    GetContinueEffectMgr()->AddEffect(3, 2, 1000, 0, true);
    ASSERT_EQ(GetContinueEffectMgr()->UnitCount(), 1u);
    marked = nullptr;
    ASSERT_TRUE(host.Shutdown());
    EXPECT_EQ(GetContinueEffectMgr()->UnitCount(), 0u);
    EXPECT_EQ(hero->refCount(), 1) << "nothing of the run holds the unit";
}
