/*
 * Checks the role table and the unit relations judged from the local hero's side. The first test
 * loads an ini file and reads it back through getters that pick a day or night range and apply the
 * world's unit scale. The others place units in camps and choose a local hero before asking about
 * friendliness, ownership and sight. Each test changes shared state as it goes, so the order of
 * its steps matters.
 */
#include "Ludrack/map/RoleInfoMgr.h"
#include "units/UnitRelations.h"
#include "fog/WarfogQuery.h"
#include "Ludrack/view/SelectEffect.h"
#include "UnitsFixture.h"
#include "Ludrack/world/GameObj.h"
#include "units/LocalHero.h"

namespace unitstest {
namespace {

using RoleInfo = UnitsTest;

TEST_F(RoleInfo, SectionsGiveEveryMapAndMissingRoleTypesTheirDefaults)
{
    // Section names are read as numbers: the blank and the trailing x around 2002 are tolerated,
    // and -3 is a valid id.
    WriteIni("ini/RoleInfo.ini",
        "[1001]\nWarFogOpenRange=1200\n"
        "[ 2002x]\nWarFogOpenRange=800\nWarFogOpenRange2=400\nCanSeeHeight=300\nBloodBarHeight=250\n"
        "MoveFrameLength=150\nSelectEffectScale=1.5\nCommonEffectScale=2e0\nFileSize=42\n"
        "[-3]\nBloodBarHeight=abc\n[1001]\nCanSeeHeight=99999999999999\n");
    CRoleInfoMgr* table = GetRoleInfoMgr();
    ASSERT_TRUE(table->Load());

    // 1001: the later section overwrites all nine values, so only CanSeeHeight remains.
    EXPECT_EQ(table->GetWarFogOpenRange(1001), 0.0f);
    EXPECT_EQ(table->GetCanSeeHeight(1001), 0.0f);  // a number that does not fit reads 0
    EXPECT_EQ(table->GetBloodBarHeight(1001), 0.0f);
    EXPECT_EQ(table->GetMoveFrameLength(1001), 300);  // no usable divisor: the default, logged
    // An absent scale reads 0 because the section exists; id 7 below has no section and gets 1.
    EXPECT_EQ(table->GetSelectEffectScale(1001), 0.0f);

    EXPECT_FLOAT_EQ(table->GetWarFogOpenRange(2002), 8.0f);
    EXPECT_FLOAT_EQ(table->GetCanSeeHeight(2002), 3.0f);
    EXPECT_FLOAT_EQ(table->GetBloodBarHeight(2002), 2.5f);
    EXPECT_EQ(table->GetMoveFrameLength(2002), 150);
    EXPECT_EQ(table->GetSelectEffectScale(2002), 1.5f);
    EXPECT_EQ(table->GetCommonEffectScale(2002), 2.0f);
    EXPECT_EQ(table->GetFileSize(2002), 42.0f);
    // Text that is no number reads 0, not the 100 used for a missing section.
    EXPECT_EQ(table->GetBloodBarHeight(-3), 0.0f);

    table->SetDayTimeFlag(2);  // anything but 1 is night
    EXPECT_FLOAT_EQ(table->GetWarFogOpenRange(2002), 4.0f);
    // The scale is applied on reading, so no reload is needed: 400 * 0.1 = 40. It stays 0.1 for
    // the rest of the test, which is why the bar height of id 7 is 10.
    CGameObj::Instance()->m_fUnitScale = 0.1f;
    EXPECT_FLOAT_EQ(table->GetWarFogOpenRange(2002), 40.0f);
    table->SetDayTimeFlag(1);
    EXPECT_FLOAT_EQ(table->GetWarFogOpenRange(2002), 80.0f);

    // No section: bar height 100 game units, frame length 300, scales 1, the rest 0.
    EXPECT_FLOAT_EQ(table->GetBloodBarHeight(7), 10.0f);
    EXPECT_EQ(table->GetMoveFrameLength(7), 300);
    EXPECT_EQ(table->GetSelectEffectScale(7), 1.0f);
    EXPECT_EQ(table->GetCommonEffectScale(7), 1.0f);
    EXPECT_EQ(table->GetWarFogOpenRange(7), 0.0f);
    EXPECT_EQ(table->GetFileSize(7), 0.0f);

    // A missing file keeps what the table held.
    RemoveIni("ini/RoleInfo.ini");
    EXPECT_FALSE(table->Load());
    EXPECT_EQ(table->GetMoveFrameLength(2002), 150);
}

TEST_F(RoleInfo, FriendlinessFollowsTheLocalHerosCamp)
{
    for (int camp = 0; camp <= 3; ++camp) AddUnit(10 + camp, 0, 0, 1, 100, camp);
    // No local hero: the local camp is 3.
    const bool noHero[] = {false, false, true, true};
    for (int camp = 0; camp <= 3; ++camp) EXPECT_EQ(IsFriendlyToLocal(10 + camp), noHero[camp]) << camp;
    EXPECT_FALSE(IsFriendlyToLocal(999));  // camp 0
    EXPECT_STREQ(GetSelectCircleEffectName(13), "Choose_Circle01");
    EXPECT_STREQ(GetSelectCircleEffectName(11), "Common_choose02");

    SetLocalHeroId(10);  // camp 0
    // A camp is friendly when it equals the local one or is 2.
    const bool heroCamp0[] = {true, false, true, false};
    for (int camp = 0; camp <= 3; ++camp) EXPECT_EQ(IsFriendlyToLocal(10 + camp), heroCamp0[camp]) << camp;
    // A missing unit counts as camp 0, which is now the hero's camp, so the earlier answer flips.
    EXPECT_TRUE(IsFriendlyToLocal(999));
}

TEST_F(RoleInfo, OwnershipLooksAndSightOfOtherCampUnits)
{
    ref_ptr<CPlayer> hero = AddUnit(1, 0, 0, 1, 100, 0);
    ref_ptr<CPlayer> pet = AddUnit(2, 0, 0, 1, 100, 0);
    ref_ptr<CPlayer> enemy = AddUnit(3, 0, 0, 1, 100, 1);
    SetLocalHeroId(1);
    pet->SetInfo(1049, 1);
    EXPECT_TRUE(IsLocalOrOwnedByLocal(hero.get()));
    EXPECT_TRUE(IsLocalOrOwnedByLocal(pet.get()));
    EXPECT_FALSE(IsLocalOrOwnedByLocal(enemy.get()));
    EXPECT_FALSE(IsLocalOrOwnedByLocal(nullptr));

    hero->SetLook(5);
    pet->SetLook(5);
    EXPECT_TRUE(IsSameGroupAsLinked(2));
    EXPECT_FALSE(IsSameGroupAsLinked(1));  // no owner: -1
    EXPECT_FALSE(IsSameGroupAsLinked(404));

    EXPECT_TRUE(IsRoleOutOfFog(enemy.get()));  // no map's fog: every point is visible
    EXPECT_TRUE(IsRoleOutOfFog(pet.get()));    // friendly
    // This value stays set when 2138 is added below, so the later check shows detection overriding
    // stealth.
    enemy->SetInfo(1050, 1);
    EXPECT_FALSE(IsRoleOutOfFog(enemy.get()));  // stealthed out of fog
    enemy->SetInfo(2138, 1);
    EXPECT_TRUE(IsRoleOutOfFog(enemy.get()));  // stealthed but detected
    EXPECT_FALSE(IsRoleOutOfFog(nullptr));
}

}  // namespace
}  // namespace unitstest
