/*
 * Runs the fog's vision step against a small terrain and checks which units, effects and bullets
 * ask for a circle of sight, and which units end up shown or hidden. The fixture replaces the
 * game's lookups with lambdas over file-level variables, so a test steers the rules by assigning
 * to them. Cycle then drives one full period: it posts the requests, waits for their result and
 * applies it. Two clocks are in play: Cycle advances the engine timer that paces the periods,
 * while s_nNow, which ages reveals and sources, moves only when a test changes it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "FogFixture.h"
#include "fog/WarfogMgr.h"
#include "fog/WarfogQuery.h"
#include "fog/WarfogState.h"
#include "support/LogCapture.h"
#include "units/LocalHero.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "win32_time.h"
#include "zeph.h"

using namespace fogtest;

namespace {

constexpr uint32_t kNoUnit = 0xFFFFFFFFu;
// These live at file level because the lambdas set in SetUp capture nothing. SetUp puts the
// starting values back, so one test's changes don't reach the next.
int s_nObserver = 0;
int s_nGameMode = 1;
DWORD s_nNow = 1000;
zeph::CTerrain* s_pTerrain = nullptr;

class WarfogVision : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed start is a fatal failure, so gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(zeph::system_init(nullptr, 64, 64, false, nullptr, 1, String("."), "engine", nullptr, true, false, 0));
        s_nObserver = 0;
        s_nGameMode = 1;
        s_nNow = 1000;
        Win32SetTestClock([] { return s_nNow; });
        s_pTerrain = t.terrain.get();
        WarfogVisionLinks& l = GetWarfogVisionLinks();
        l.observerFlag = [] { return s_nObserver; };
        l.gameMode = [] { return s_nGameMode; };
        l.openRange = [](int64_t) { return 3.0f; };
        l.canSeeHeight = [](int64_t) { return 5.0f; };
        l.terrain = [] { return s_pTerrain; };
        SetLocalHeroId(kNoUnit);
        NewMap();
        BlendWarfog();  // the display's first step starts its first period
    }
    void TearDown() override
    {
        SetWarfogState(nullptr);
        CPlayerMgr::GetInstance()->DelAllPlayers();
        // A default-constructed set of links replaces the lambdas, so nothing keeps reaching for
        // this fixture's terrain once it is destroyed.
        GetWarfogVisionLinks() = WarfogVisionLinks();
        Win32ClearTestClock();
        zeph::system_uninit();
    }
    void NewMap()
    {
        // The old state is taken away before the new one is built, so a test that calls this
        // midway passes through a moment with no state, as between two battles.
        SetWarfogState(nullptr);
        SetWarfogState(new WarfogState(t.terrain.get(), WarfogSettings{.width = kCells, .height = kCells}));
    }
    ref_ptr<CPlayer> Unit(uint64_t id, float x, float y, int kind, int camp)
    {
        // Attributes are set by number: 2101 takes the kind and 1044 the camp. The player manager
        // keeps the unit, so callers may drop the returned pointer and find it again by id.
        ref_ptr<CPlayer> unit(new CPlayer());
        unit->SetPos(x, y, 0.0f);
        unit->SetInfo(2101, kind);
        unit->SetInfo(1044, camp);
        unit->SetInfo(2007, 100);
        unit->SetID(id);
        CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
        return unit;
    }
    // A hero of camp 1 that gives no vision of its own.
    void Hero()
    {
        // Attribute 2088 keeps the hero from posting a circle, so the request counts in the tests
        // hold only what each test adds.
        Unit(1, 1.5f, 1.5f, 1, 1)->SetInfo(2088, 1);
        SetLocalHeroId(1);
    }
    // One blend period: the requests posted, then the result taken and the units' visibility set.
    std::vector<WarfogRequest> Cycle()
    {
        zeph::GetTimer()->advance(1000);
        UpdateWarfogVision();
        // The requests are copied before the second update, so the caller gets what this period
        // posted.
        const std::vector<WarfogRequest> posted = GetFrameRequests();
        // With nothing posted there is no result to wait for, and the second update is skipped.
        // The wait ends after ten seconds, so a result that never comes shows up as a failed
        // expectation and not as a hang.
        if (WarfogHandOff().load() == WARFOG_POSTED) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (WarfogHandOff().load() != WARFOG_RESULT_READY && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            UpdateWarfogVision();
        }
        return posted;
    }
    // Built before SetUp and destroyed after TearDown, so it outlasts the fog state that points to
    // it.
    Terrain t = MakeTerrain();
};

}  // namespace

TEST_F(WarfogVision, WhichUnitsGiveVision)
{
    struct Case {
        const char* name;
        bool hero;
        int observer, gameMode, kind, camp, noVision, shares, circle;
        int want;  // -1: no request, else its kind
    };
    // An open circle turns a creep's request from kind 1 to kind 0, but a tower's stays 1. Sharing
    // vision or game mode 4 lets an enemy creep give sight, yet never an enemy tower. The umpire
    // rows run without a hero: there camp 0 gives sight and camp 3 does not.
    const Case cases[] = {
        {"own creep", true, 0, 1, 2, 1, 0, 0, 0, 1},
        {"own creep, open circle", true, 0, 1, 2, 1, 0, 0, 1, 0},
        {"enemy creep", true, 0, 1, 2, 0, 0, 0, 0, -1},
        {"enemy sharing vision", true, 0, 1, 2, 0, 0, 1, 0, 1},
        {"enemy, game mode 4", true, 0, 4, 2, 0, 0, 0, 0, 1},
        {"own creep, attribute 2088", true, 0, 1, 2, 1, 1, 0, 0, -1},
        {"enemy tower sharing vision", true, 0, 1, 8, 0, 0, 1, 0, -1},
        {"enemy tower, game mode 4", true, 0, 4, 8, 0, 0, 0, 0, -1},
        {"own tower, open circle", true, 0, 1, 8, 1, 0, 0, 1, 1},
        {"umpire, camp 0", false, 1, 1, 2, 0, 0, 0, 0, 1},
        {"umpire, camp 3", false, 1, 1, 2, 3, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlayerMgr::GetInstance()->DelAllPlayers();
        SetLocalHeroId(kNoUnit);
        if (c.hero) Hero();
        s_nObserver = c.observer;
        s_nGameMode = c.gameMode;
        ref_ptr<CPlayer> unit = Unit(2, 4.5f, 6.5f, c.kind, c.camp);
        unit->SetInfo(2088, c.noVision);
        unit->SetInfo(2135, c.shares);
        unit->m_bOpenCircleFog = static_cast<uint8_t>(c.circle);
        const std::vector<WarfogRequest> requests = Cycle();
        if (c.want < 0) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, c.want);
        EXPECT_EQ(requests[0].x, 4.5f);
        EXPECT_EQ(requests[0].y, 6.5f);
        // Radius and tolerance come from the openRange and canSeeHeight links, which answer 3 and
        // 5 for any unit.
        EXPECT_EQ(requests[0].radius, 3.0f);
        EXPECT_EQ(requests[0].tolerance, 5.0f);
    }
}

TEST_F(WarfogVision, NoHeroNoUmpireNoWatching)
{
    // A camp 1 creep like this one gives a request once a camp 1 hero exists. It starts out
    // visible so that a visibility pass run by mistake would show.
    Unit(2, 4.5f, 6.5f, 2, 1)->SetVisible(true, true);
    const std::vector<WarfogRequest> requests = Cycle();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(WarfogHandOff().load(), WARFOG_IDLE);
    EXPECT_TRUE(CPlayerMgr::GetInstance()->GetPlayerById(2)->IsVisible()) << "in fog, but nothing ran";
}

TEST_F(WarfogVision, UnitsInFogAreHiddenByTheirKindAndCamp)
{
    Hero();
    Unit(3, 2.5f, 1.5f, 2, 1);  // own creep beside the hero: gives the only vision
    struct Case { uint64_t id; float x; int kind, camp, rule; bool visible; };
    // The only circle is centred on (2.5, 1.5) with radius 3. Unit 15 at (3.5, 2.5) is about 1.4
    // away and in sight, while those at x = 12.5 are about 10 away and in fog.
    const Case cases[] = {
        {10, 12.5f, 1, 0, 0, false},    // enemy hero in fog
        {11, 12.5f, 1, 1, 0, true},     // allied hero in fog
        {12, 12.5f, 2, 1, 0, false},    // allied creep in fog
        {13, 12.5f, 2000, 0, 3, false}, // follows the heroes' rule
        {14, 12.5f, 2000, 0, 1, true},  // never hidden by the fog
        {15, 3.5f, 1, 0, 0, true},      // enemy hero in sight
    };
    for (const Case& c : cases) {
        ref_ptr<CPlayer> unit = Unit(c.id, c.x, 2.5f, c.kind, c.camp);
        unit->SetInfo(2150, c.rule);
        // Without this, units 11 and 12 would light their own surroundings, and no unit at x =
        // 12.5 would be in fog.
        if (c.camp == 1) unit->SetInfo(2088, 1);  // an ally that gives no vision of its own
    }
    Cycle();
    EXPECT_EQ(IsPointInWarfog(12.5f, 2.5f), 3);
    EXPECT_EQ(IsPointInWarfog(3.5f, 2.5f), 2);
    for (const Case& c : cases)
        EXPECT_EQ(CPlayerMgr::GetInstance()->GetPlayerById(c.id)->IsVisible(), c.visible) << c.id;

    // Stealth: 1 hides an undetected enemy, 2 hides everyone, even in sight.
    ref_ptr<CPlayer> enemy = CPlayerMgr::GetInstance()->GetPlayerById(15);
    enemy->SetInfo(1050, 1);
    Cycle();
    EXPECT_FALSE(enemy->IsVisible());
    enemy->SetInfo(2138, 1);
    Cycle();
    EXPECT_TRUE(enemy->IsVisible());
    // Attribute 2138 is still 1 from the step before, so this also shows that detection does not
    // undo stealth 2.
    enemy->SetInfo(1050, 2);
    Cycle();
    EXPECT_FALSE(enemy->IsVisible());
}

TEST_F(WarfogVision, ARevealedUnitIsShownForTwoSecondsFromItsFirstFinding)
{
    Hero();
    ref_ptr<CPlayer> enemy = Unit(5, 12.5f, 12.5f, 1, 0);
    // Stealth 2 would hide this enemy even in sight, so only the reveal in attribute 2133 can make
    // it visible.
    enemy->SetInfo(1050, 2);
    enemy->SetInfo(2133, 1);
    Cycle();  // t = 1000: first found revealed
    EXPECT_TRUE(enemy->IsVisible());

    s_nNow = 2500;
    // Had this restarted the time, the reveal would last until 4500 and the check at 3001 would
    // fail.
    enemy->SetInfo(2133, 1);  // again: does not extend
    std::vector<WarfogRequest> requests = Cycle();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, 1);
    // A revealed unit asks for its own small circle, 1 and 0.5, not the 3 and 5 that the links
    // return.
    EXPECT_EQ(requests[0].radius, 1.0f);
    EXPECT_EQ(requests[0].tolerance, 0.5f);

    s_nNow = 3000;
    EXPECT_EQ(Cycle().size(), 1u) << "2000 ms: still revealed";
    s_nNow = 3001;
    EXPECT_TRUE(Cycle().empty());
    EXPECT_EQ(enemy->GetInfoInt(2133), 0);
    EXPECT_FALSE(enemy->IsVisible());
}

TEST_F(WarfogVision, TheNextBattleStartsItsOwnRevealTime)
{
    Hero();
    Unit(5, 12.5f, 12.5f, 1, 0)->SetInfo(2133, 1);
    Cycle();  // t = 1000, first battle
    NewMap();
    CPlayerMgr::GetInstance()->DelAllPlayers();
    s_nNow = 2500;
    Hero();
    Unit(5, 12.5f, 12.5f, 1, 0)->SetInfo(2133, 1);  // the same id in the next battle
    Cycle();
    // Counted from the first battle's 1000, the reveal would have ended after 3000. Counted from
    // 2500 it lasts through 4500, so a request at 3200 proves the old time was forgotten.
    s_nNow = 3200;
    EXPECT_EQ(Cycle().size(), 1u) << "700 ms into its own reveal";
}

TEST_F(WarfogVision, EffectAndBulletSources)
{
    Hero();
    CWarfogMgr* mgr = CWarfogMgr::GetInstance();
    ref_ptr<zeph::CNode> own = zeph::CreateNode();
    own->SetPos(6.5f, 6.5f, 0.0f);
    ref_ptr<zeph::CNode> foreign = zeph::CreateNode();
    mgr->SetEffectVisionSource(own.get(), 1, 0, 2.0f);
    mgr->SetEffectVisionSource(foreign.get(), 0, 5000, 2.0f);
    // One millisecond already exceeds a duration of 0, yet the source must still give its one
    // circle.
    s_nNow += 1;
    std::vector<WarfogRequest> requests = Cycle();
    ASSERT_EQ(requests.size(), 1u) << "only the local camp's source";
    EXPECT_EQ(requests[0].kind, 0);
    EXPECT_EQ(requests[0].x, 6.5f);
    EXPECT_EQ(requests[0].tolerance, 9999.0f);
    EXPECT_TRUE(Cycle().empty()) << "duration 0: one circle, then gone";
    // The source left is the other camp's: it posts nothing but is held until its 5000 ms are
    // over.
    EXPECT_EQ(mgr->EffectSourceCount(), 1u);

    ref_ptr<zeph::CNode> bullet = zeph::CreateNode();
    // The bullet stands on its own target, so it arrives at the first collection and its 100 ms
    // count from there.
    bullet->SetPos(8.5f, 8.5f, 0.0f);
    mgr->SetBulletVisionSource(1, 100, 8.5f, 8.5f, 0.0f, 0, 0, bullet.get());
    requests = Cycle();
    ASSERT_EQ(requests.size(), 2u) << "in fog and at its target";
    EXPECT_EQ(requests[0].radius, 10.0f);
    s_nNow += 101;
    Cycle();
    EXPECT_EQ(mgr->BulletSourceCount(), 0u) << "its duration passed after arrival";
    mgr->Clear();
}

TEST_F(WarfogVision, ScriptDurationsSaturateAtZeroAndAtAnHour)
{
    constexpr int kHourMs = 3600000;
    const struct {
        int duration;
        DWORD after;  // ms after the arrival (bullet) or the setting (effect)
        // Negative durations act as 0 and INT_MAX as one hour. The limit is inclusive: at 3600000
        // ms both sources remain, one millisecond later both are gone.
        bool stays;
    } cases[] = {
        {-1, 1, false}, {INT_MIN, 1, false}, {0, 1, false}, {INT_MAX, kHourMs, true}, {INT_MAX, kHourMs + 1, false},
    };
    Hero();
    CWarfogMgr* mgr = CWarfogMgr::GetInstance();
    for (const auto& c : cases) {
        mgr->Clear();
        ref_ptr<zeph::CNode> bullet = zeph::CreateNode();
        bullet->SetPos(8.5f, 8.5f, 0.0f);
        ref_ptr<zeph::CNode> effect = zeph::CreateNode();
        mgr->SetBulletVisionSource(1, c.duration, 8.5f, 8.5f, 0.0f, 0, 0, bullet.get());
        Cycle();  // the bullet arrives
        // Set only after the bullet has arrived and before the clock moves, so both ages start at
        // the same time.
        mgr->SetEffectVisionSource(effect.get(), 1, c.duration, 2.0f);
        s_nNow += c.after;
        Cycle();
        EXPECT_EQ(mgr->BulletSourceCount(), c.stays ? 1u : 0u) << c.duration << " after " << c.after;
        EXPECT_EQ(mgr->EffectSourceCount(), c.stays ? 1u : 0u) << c.duration << " after " << c.after;
    }
    mgr->Clear();
}

TEST_F(WarfogVision, ABulletTrailKeepsItsNewestPointsWithOneLogLinePerBurst)
{
    Hero();
    CWarfogMgr* mgr = CWarfogMgr::GetInstance();
    mgr->m_nMaxTrailPoints = 3;
    gctest::LogCapture log;
    ref_ptr<zeph::CNode> bullet = zeph::CreateNode();
    // The target is far from every point of the path, so the bullet never arrives and keeps adding
    // to its trail.
    mgr->SetBulletVisionSource(1, 100000, 50.0f, 50.0f, 0.0f, 0, 0, bullet.get());
    std::vector<float> trail;
    for (int n = 0; n < 8; ++n) {
        bullet->SetPos(1.0f + static_cast<float>(n), 2.0f, 0.0f);
        s_nNow += 10;
        trail.clear();
        // The trail is cleared each round, so only the last one counts. By then the bullet is at x
        // = 8, which is left out, and 5, 6 and 7 remain.
        for (const WarfogRequest& r : Cycle())
            if (r.x != bullet->GetPos().x) trail.push_back(r.x);
    }
    EXPECT_EQ(trail, (std::vector<float>{5.0f, 6.0f, 7.0f})) << "the points of the last three collections";
    mgr->Clear();

    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = text.find("trail"); at != std::string::npos; at = text.find("trail", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << text;
    // Eight collections add eight points and three are kept, which makes five dropped. The log is
    // read after Clear so that a burst ended there is included.
    EXPECT_NE(text.find("burst at the bound of 3 ended, 5 dropped"), std::string::npos) << text;
}
