// The world's per-frame update and render callback: the order of the steps, the clock text,
// the light fades, the camera height follow and what the world deletes when it goes.
#include <string>
#include <vector>

#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/view/DebugLines.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "WorldFixture.h"
#include "fog/WarfogMgr.h"
#include "fog/WarfogState.h"
#include "support/OpenFog.h"
#include "support/BoxedUnit.h"
#include "support/LevelGround.h"
#include "lobby/LobbyState.h"
#include "network/CMessageParse.h"
#include "tessaryn_gui.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "units/RushHitMgr.h"
#include "Ludrack/skills/SkillRangeMgr.h"
#include "zeph_effect.h"

using worldtest::WorldTest;

namespace {


// A fog state with its fog off (every point visible), or none.
void SetFogState(bool exists)
{
    if (exists)
        gctest::SetOpenFogState();
    else
        SetWarfogState(nullptr);
}

// The registry holds exactly this many units, ids 1 .. count, at (id, 2 * id).
void SetUnitCount(int count)
{
    // Starts from an empty registry, so a test can call this again in mid-run to change the count.
    // Unit 3, for example, stands at (3, 6).
    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    registry->DelAllPlayers();
    for (int id = 1; id <= count; ++id) {
        ref_ptr<CPlayer> unit(new CPlayer());
        unit->SetID(static_cast<uint64_t>(id));
        unit->SetPos(static_cast<float>(id), 2.0f * static_cast<float>(id), 0.0f);
        registry->AddPlayer(static_cast<uint64_t>(id), unit.get());
    }
}


// Sets up what an update needs to run all its steps: one unit in the registry, level ground at
// height 0 that is ready, and a fog state. Tests take single parts away to see which steps stop.
class WorldUpdateTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        StartEngine(true);
        SetUnitCount(1);
        gctest::SetLevelGround(0.0f);
        SetFogState(true);
    }
    void TearDown() override
    {
        // The fog state and the terrain are globals set by this fixture; the base TearDown doesn't
        // reset them, so they are cleared here while the engine still runs.
        SetWarfogState(nullptr);
        SetCurrentTerrain(nullptr);
        WorldTest::TearDown();
    }
};

}  // namespace

TEST_F(WorldUpdateTest, UpdateRunsItsStepsInOrderBehindTheTerrainGate)
{
    CGameObj* world = CGameObj::Instance();
    // In milliseconds: 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as "1:2:5" without
    // leading zeros.
    world->m_uBattleClock = 3725000;
    // A made-up id that the hover step must overwrite. It becomes 0, as there is nothing under the
    // cursor; if it stayed 99, the step didn't run.
    CHeadTopMgr::GetInstance()->SetPointedUnitId(99);
    // Self targeting without a control unit drops the tint list: the targeting step ran.
    gctest::AddBoxedUnit(3, zeph::Vector3(0, 0, 0), 1, 1, 100);
    SetLocalHeroId(3);
    CSkillRangeMgr::GetInstance()->SetTintedUnits({3});
    CSkillRangeMgr::GetInstance()->StartSkillRange(kTargetSelf, 0.0f, 0, 0.0f, 2);
    world->UpdateWorld();
    EXPECT_TRUE(CSkillRangeMgr::GetInstance()->GetTintedIds().empty());
    CPlayerMgr::GetInstance()->DelPlayer(3);
    // An id that no unit has, so the second half runs without a local hero.
    SetLocalHeroId(0xFFFFFFFFu);
    EXPECT_EQ(CHeadTopMgr::GetInstance()->m_nPointedUnitId, 0u) << "the hover step ran: nothing under the cursor";
    EXPECT_EQ(world->GetClockText(), "1:2:5");
    EXPECT_NE(world->m_uClockStart, 0u);

    CHeadTopMgr::GetInstance()->SetPointedUnitId(99);
    // With the terrain not ready the hover step is skipped and the planted 99 survives, while the
    // clock text still moves on to 61 seconds, "0:1:1". So the clock step doesn't depend on the
    // terrain.
    GetCurrentTerrain()->SetReady(false);
    world->m_uBattleClock = 61000;
    world->UpdateWorld();
    EXPECT_EQ(CHeadTopMgr::GetInstance()->m_nPointedUnitId, 99u);
    EXPECT_EQ(world->GetClockText(), "0:1:1");
}

TEST_F(WorldUpdateTest, ClockTextWaitsForUnitsAndStopsWhilePaused)
{
    CGameObj* world = CGameObj::Instance();
    world->m_uBattleClock = 5000;
    // Without units the text stays empty and the clock's start isn't taken either, though the
    // battle clock already has a value.
    SetUnitCount(0);
    world->UpdateWorld();
    EXPECT_EQ(world->GetClockText(), "");
    EXPECT_EQ(world->m_uClockStart, 0u);
    SetUnitCount(2);
    // The pause is set before the first text is made, so an empty text shows that the pause alone
    // holds it back, now that there are units. The first update after it shows the 5 seconds.
    world->m_bClockPaused = true;
    world->UpdateWorld();
    EXPECT_EQ(world->GetClockText(), "");
    world->m_bClockPaused = false;
    world->UpdateWorld();
    EXPECT_EQ(world->GetClockText(), "0:0:5");
}

TEST_F(WorldUpdateTest, RenderCallbackOrderAndSwitches)
{
    CGameObj* world = CGameObj::Instance();
    // One set of switches and the callback's expected result. Only a missing fog state or a
    // terrain that isn't ready makes the result false; the drawing switches don't change it.
    struct Case {
        const char* name;
        bool fog, terrain, blood;
        int hitBox;
        bool mouse, overlay, result;
    };
    const Case cases[] = {
        {"defaults", true, true, true, 0, false, false, true},
        {"every switch on", true, true, true, 1, true, true, true},
        {"bars off, hit-box drawing 2", true, true, false, 2, false, false, true},
        {"no fog state", false, true, true, 1, true, true, false},
        {"terrain not ready", true, false, true, 1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every input is set anew in each round, so no case depends on what the one before it left
        // behind.
        SetFogState(c.fog);
        GetCurrentTerrain()->SetReady(c.terrain);
        world->m_bShowBlood = c.blood;
        world->m_nDrawHitBox = c.hitBox;
        world->m_bShowMousePos = c.mouse;
        world->m_bHitBoxRender = c.overlay;
        EXPECT_EQ(world->OnRenderStarted(Tessaryn::EventArgs()), c.result);
    }
}

TEST_F(WorldUpdateTest, HitBoxDrawingOneGivesEveryUnitItsBoxLine)
{
    // Collects the line nodes directly under the scene root, in child order. The checks below rely
    // on that order: the first line belongs to unit 1, the second to unit 2.
    auto boxLines = [] {
        std::vector<const zeph::CLine*> lines;
        const zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
        for (int i = 0; i < root->GetChildCount(); ++i)
            if (root->GetChild(i)->GetClassType() == zeph::CLine::kClassType)
                lines.push_back(static_cast<const zeph::CLine*>(root->GetChild(i)));
        return lines;
    };
    SetUnitCount(2);
    CPlayerMgr::GetInstance()->GetPlayerById(1)->SetBoundingBox(
        zeph::AxisAlignedBox(zeph::Vector3(-1, -1, 0), zeph::Vector3(1, 1, 2)));
    CGameObj* world = CGameObj::Instance();
    // Mode 2 runs first, while no lines exist yet, so the empty list shows that it makes none.
    world->m_nDrawHitBox = 2;
    world->OnRenderStarted(Tessaryn::EventArgs());
    EXPECT_TRUE(boxLines().empty());

    world->m_nDrawHitBox = 1;
    world->OnRenderStarted(Tessaryn::EventArgs());
    // The second frame has to reuse the lines of the first; two units drawn twice would otherwise
    // leave four lines.
    world->OnRenderStarted(Tessaryn::EventArgs());
    const std::vector<const zeph::CLine*> lines = boxLines();
    ASSERT_EQ(lines.size(), 2u) << "one line per unit, however many frames";
    // Unit 1 stands at (1, 2): its box moved there; unit 2 has no box of its own.
    const zeph::CLine::VERTEX& low = lines[0]->GetVertices()[0];
    // Vertices 0 and 6 are the box's opposite corners. Unit 1's box from (-1, -1, 0) to (1, 1, 2),
    // moved by (1, 2, 0), runs from (0, 1, 0) to (2, 3, 2).
    const zeph::CLine::VERTEX& high = lines[0]->GetVertices()[6];
    EXPECT_EQ(zeph::Vector3(low.x, low.y, low.z), zeph::Vector3(0, 1, 0));
    EXPECT_EQ(zeph::Vector3(high.x, high.y, high.z), zeph::Vector3(2, 3, 2));
    // Unit 2 stands at (2, 4), yet its line begins at x = -0.5: without a box of its own it gets
    // one around the origin that isn't moved to the unit.
    EXPECT_EQ(lines[1]->GetVertices()[0].x, -0.5f);
    EXPECT_EQ(lines[1]->GetVertices()[6].z, 0.5f);
}

TEST_F(WorldUpdateTest, AmbientFadeWritesUntilItsEndTime)
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    scene->SetAmbientColour(zeph::ColourValue(0, 0, 0, 0));
    CGameObj* world = CGameObj::Instance();
    zeph::GetTimer()->setMilliseconds(1000);
    // The first of the four colour values is alpha, followed by red, green and blue, while
    // ColourValue takes alpha last. The target is therefore (1, 0.5, 0, 1), reached 500 ms after
    // the 1000 on the timer.
    world->ChangeSkyLight(1.0f, 1.0f, 0.5f, 0.0f, 500.0);

    // 250 of 500 ms have passed, so each channel is halfway from 0 to its target.
    zeph::GetTimer()->setMilliseconds(1250);
    world->UpdateWorld();
    EXPECT_EQ(scene->GetAmbientColour(), zeph::ColourValue(0.5f, 0.25f, 0.0f, 0.5f));
    // The end time itself still writes, so the fade lands on its exact target instead of stopping
    // at the last value in between.
    zeph::GetTimer()->setMilliseconds(1500);
    world->UpdateWorld();
    EXPECT_EQ(scene->GetAmbientColour(), zeph::ColourValue(1.0f, 0.5f, 0.0f, 1.0f));
    // A different colour is put in place so that a write after the end would show; writing the
    // target again would otherwise go unnoticed.
    scene->SetAmbientColour(zeph::ColourValue(0.1f, 0.1f, 0.1f, 0.1f));
    zeph::GetTimer()->setMilliseconds(1501);
    world->UpdateWorld();
    EXPECT_EQ(scene->GetAmbientColour(), zeph::ColourValue(0.1f, 0.1f, 0.1f, 0.1f)) << "past the end: no write";

    // The directional fade keeps its direction; a fade of no duration shows its target.
    world->ChangeDirLight(1.0f, 0.2f, 0.4f, 0.6f, 0.0f, 1.0f, -1.0f, 0.0);
    // The timer still stands at 1501, which is both start and end of this fade. As the end time
    // still writes, this one update sets the full target.
    world->UpdateWorld();
    const zeph::ColourValue dir = scene->GetDirectionalLightColour();
    EXPECT_FLOAT_EQ(dir.r, 0.2f);
    EXPECT_FLOAT_EQ(dir.g, 0.4f);
    EXPECT_FLOAT_EQ(dir.b, 0.6f);
    EXPECT_FLOAT_EQ(dir.a, 1.0f);
    EXPECT_EQ(scene->GetDirectionalLightDirection().z, -1.0f);
}

TEST_F(WorldUpdateTest, CameraHeightFollowsTheGroundByItsStep)
{
    CGameObj* world = CGameObj::Instance();
    // In this mode the ground under the camera counts. It is 100 - 75 = 25 below the follow
    // height, more than the 20 set as offset, so the height sinks, but only by one step of 0.01
    // per frame.
    world->m_nCameraHeightMode = 2;
    world->m_nCameraHeightOffset = 20;
    world->m_fCameraHeightStep = 0.01f;
    world->m_fFollowHeight = 100.0f;
    zeph::GetCamera()->SetPosition(zeph::Vector3(3.0f, 4.0f, 100.0f));
    gctest::SetLevelGround(75.0f);
    world->OnRenderStarted(Tessaryn::EventArgs());
    EXPECT_FLOAT_EQ(world->m_fFollowHeight, 99.99f);
    // The camera takes over the follow height as its z, and its x stays as it was.
    EXPECT_FLOAT_EQ(zeph::GetCamera()->GetPosition().z, 99.99f);
    EXPECT_EQ(zeph::GetCamera()->GetPosition().x, 3.0f);

    gctest::SetLevelGround(85.0f);  // within the threshold: nothing moves
    world->OnRenderStarted(Tessaryn::EventArgs());
    EXPECT_FLOAT_EQ(world->m_fFollowHeight, 99.99f);

    // At ground 0 the gap is 99.99, far past the threshold, so only the switch can be what keeps
    // the height still.
    world->m_nCameraHeightSwitch = 0;
    gctest::SetLevelGround(0.0f);
    world->OnRenderStarted(Tessaryn::EventArgs());
    EXPECT_FLOAT_EQ(world->m_fFollowHeight, 99.99f) << "switched off";
}

TEST_F(WorldUpdateTest, CameraHeightModeOneFollowsTheGroundUnderTheLocalHero)
{
    CGameObj* world = CGameObj::Instance();
    world->m_nCameraHeightMode = 1;
    world->m_fCameraHeightStep = 0.5f;
    world->m_fFollowHeight = 0.0f;
    // Puts unit 3 at (3, 6), the corner that gets the peak below.
    SetUnitCount(3);
    SetLocalHeroId(0xFFFFFFFFu);  // a hero id that no unit has
    // Level at 0 but for a peak of 50 right under the hero at (3, 6); the camera stands on the
    // level part.
    ref_ptr<zeph::CHeightMap> map(new zeph::CHeightMap(8, 8, 1.0f, 0.0f, 0.0f));
    map->SetCornerHeight(3, 6, 50.0f);
    ref_ptr<zeph::CTerrain> terrain(new zeph::CTerrain(map.get()));
    SetCurrentTerrain(terrain.get());
    // The ground under the camera is 0, the same as the follow height. If this mode looked there
    // nothing would move, so a rise can only come from the peak under the hero.
    zeph::GetCamera()->SetPosition(zeph::Vector3(0.0f, 0.0f, 100.0f));
    world->OnRenderStarted(Tessaryn::EventArgs());
    EXPECT_EQ(world->m_fFollowHeight, 0.0f) << "no local hero: nothing moves";

    // One step of 0.5 from 0 towards the peak.
    SetLocalHeroId(3);
    world->OnRenderStarted(Tessaryn::EventArgs());
    EXPECT_EQ(world->m_fFollowHeight, 0.5f) << "the ground under the hero";
}

TEST_F(WorldUpdateTest, DestructionDeletesTheNeighboursInOrder)
{
    // Creates the cursor controller; without it, its absence after the destruction would prove
    // nothing.
    GetCursorController();
    ref_ptr<zeph::CEffect> source(new zeph::CEffect("vision.eff"));
    CWarfogMgr::GetInstance()->SetEffectVisionSource(source.get(), 1, 1000, 5.0f);
    CGameObj::Instance()->m_mapMoveTarget[5] = MoveTarget{true, 1, 2, 3};
    // WorldMessageParse gives the parser that the world owns, so it has to return null once the
    // world is gone instead of a pointer to a deleted object.
    EXPECT_EQ(WorldMessageParse(), CGameObj::Instance()->m_pMsgParse.get());
    EXPECT_NE(WorldMessageParse(), nullptr);
    // Set away from the value a new lobby state has, so that a fresh one can be told from the old.
    CLobbyState::Instance().m_bPumpEnabled = false;
    CGameObj::Destroy();
    EXPECT_TRUE(CRushHitMgr::GetInstance()->GetRecords().empty()) << "the rush hits went with the world";
    EXPECT_FALSE(CursorControllerExists());
    EXPECT_EQ(CWarfogMgr::GetInstance()->EffectSourceCount(), 0u) << "a fresh fog manager";
    // Has to come before the next line, because Instance() creates a new lobby state and Exists()
    // would then be true.
    EXPECT_FALSE(CLobbyState::Exists());
    EXPECT_TRUE(CLobbyState::Instance().m_bPumpEnabled) << "a fresh lobby state";
    EXPECT_FALSE(CGameObj::Exists());
    EXPECT_EQ(WorldMessageParse(), nullptr);
}
