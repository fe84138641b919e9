// Rush hits (the front angle, the hit limit, whose records are tested) and connect beams.
#include <cmath>

#include "SkillEffectFixture.h"
#include "units/ConnectEffectMgr.h"
#include "units/LocalHero.h"
#include "units/RushHitMgr.h"
#include "zeph_effect.h"
#include "zeph_scene.h"

namespace unitstest {
namespace {

// Puts the local hero at the origin with a box wide enough to hold the units AddAt places, so that
// the angle alone decides who is hit.
class RushTest : public SkillEffectTest {
protected:
    void SetUp() override
    {
        SkillEffectTest::SetUp();
        AddTarget(1, 0, 0, 3.0f);  // the hero, facing -y, its box reaching 3 around it
        SetLocalHeroId(1);
    }
    void TearDown() override
    {
        // The manager is a singleton; destroying it keeps one test's records from reaching the
        // next.
        CRushHitMgr::DestroyInstance();
        SkillEffectTest::TearDown();
    }
    // A unit 2 away from the hero, the given degrees off its facing.
    void AddAt(uint64_t id, float degrees)
    {
        // Angle 0 lies on -y, the hero's facing: 0 degrees gives (0, -2) and 90 degrees gives (2,
        // 0).
        const float r = degrees * static_cast<float>(M_PI / 180.0);
        AddTarget(id, 2.0f * std::sin(r), -2.0f * std::cos(r));
    }
    std::string Frame()
    {
        // Emptied before the update, so the result holds the events of this one frame.
        Lua("calls = {}");
        CRushHitMgr::GetInstance()->Update();
        return Calls();
    }
};

TEST_F(RushTest, OnlyUnitsLessThanSixtyDegreesOffTheFacingAreHit)
{
    AddAt(2, 60.0f);
    AddAt(3, 59.9f);
    AddAt(4, 180.0f);
    ASSERT_EQ(CRushHitMgr::GetInstance()->Register(1, 1, 10, 5, 0, 44), 1);
    // The event carries the rushing unit, the unit hit, the last argument of Register and the hit
    // limit.
    EXPECT_EQ(Frame(), "hit:1:3:44:5");
}

TEST_F(RushTest, HitLimitEndsTheRecordWithinOneFrame)
{
    CRushHitMgr* rush = CRushHitMgr::GetInstance();
    AddAt(2, 0.0f);
    ASSERT_EQ(rush->Register(1, 1, 10, 2, 0, 7), 1);
    EXPECT_EQ(Frame(), "hit:1:2:7:2");
    EXPECT_EQ(Frame(), "hit:1:2:7:2") << "one unit in front is told every frame";
    AddAt(3, 10.0f);
    EXPECT_EQ(Frame(), "hit:1:2:7:2 hit:1:3:7:2");
    // The limit of 2 counts hits within one update, not over the record's life: single hits went
    // on without spending it, two together did.
    EXPECT_EQ(Frame(), "") << "two hits in one frame spent the record";
    // A spent record stays in the list with its active flag cleared; it is not erased.
    ASSERT_EQ(rush->GetRecords().at(1).size(), 1u);
    EXPECT_EQ(rush->GetRecords().at(1).front().m_nActive, 0);
}

TEST_F(RushTest, RegistrationTable)
{
    AddAt(2, 0.0f);
    AddTarget(5, 50, 50);
    const struct {
        const char* what;
        uint32_t unit;
        int active, limit;
        int result;
        const char* frame;
    } cases[] = {
        {"the hero's rush", 1, 1, 3, 1, "hit:1:2:0:3"},
        {"active 0 only removes", 1, 0, 3, 0, ""},
        {"hit limit 0 only removes", 1, 1, 0, 0, ""},
        {"negative hit limit", 1, 1, -1, 0, ""},
        {"missing unit", 9, 1, 3, 0, ""},
        {"another player's rush is kept, not tested", 5, 1, 3, 1, ""},
    };
    for (const auto& c : cases) {
        CRushHitMgr::DestroyInstance();
        CRushHitMgr* rush = CRushHitMgr::GetInstance();
        // An earlier record for the hero lets the rows with result 0 show that a refused
        // registration still removes what was there.
        if (c.unit == 1) rush->Register(1, 1, 10, 3, 0, 0);
        EXPECT_EQ(rush->Register(c.unit, c.active, 10, c.limit, 0, 0), c.result) << c.what;
        EXPECT_EQ(rush->GetRecords().count(c.unit), static_cast<size_t>(c.result)) << c.what;
        EXPECT_EQ(Frame(), c.frame) << c.what;
    }
}

using BeamTest = SkillEffectTest;

// Collects the effects directly under the scene root, whichever chain drew them, so the counts
// below span all chains.
std::vector<zeph::CEffect*> Beams()
{
    std::vector<zeph::CEffect*> beams;
    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i) {
        if (root->GetChild(i)->GetClassType() == zeph::NODE_CLASS_EFFECT) beams.push_back(static_cast<zeph::CEffect*>(root->GetChild(i)));
    }
    return beams;
}

TEST_F(BeamTest, ChainsDrawOneStretchedBeamPerPairOfPresentUnits)
{
    for (uint64_t id = 1; id <= 4; ++id) AddTarget(id, 100.0f * static_cast<float>(id - 1), 0);
    CConnectEffectMgr* beams = CConnectEffectMgr::GetInstance();
    // Chains live in the singleton and can outlast a test, so each is removed before use and again
    // at the end.
    beams->Remove(1);
    for (uint64_t id : {1, 2, 9}) beams->AddUnit(1, id);
    EXPECT_EQ(*beams->GetChain(1), (std::vector<uint64_t>{1, 2})) << "only present units join";
    beams->Draw(1, "wave", 10);
    ASSERT_EQ(Beams().size(), 1u);
    const zeph::CEffect* beam = Beams()[0];
    EXPECT_EQ(beam->GetPos(), zeph::Vector3(0, 0, 50));
    // The length includes the drop of 50: sqrt(12500) is about 111.8, so the scale is about 11.18.
    // The turn checked next stays level.
    EXPECT_FLOAT_EQ(beam->GetScale().y, std::sqrt(100.0f * 100.0f + 50.0f * 50.0f) / 10.0f);
    EXPECT_NEAR((beam->GetRotate() * zeph::Vector3(0, -1, 0)).x, 1.0f, 1e-5f) << "turned toward the second unit";

    beams->Remove(2);
    for (uint64_t id : {2, 3, 4}) beams->AddUnit(2, id);
    CPlayerMgr::GetInstance()->DelPlayer(3);
    beams->Draw(2, "wave", 0);
    // The one beam left belongs to chain 1; pairs 2-3 and 3-4 both need the deleted unit.
    EXPECT_EQ(Beams().size(), 1u) << "the missing middle unit takes both its beams";
    beams->Remove(3);
    beams->AddUnit(3, 4);
    beams->Draw(3, "wave", 0);
    EXPECT_EQ(Beams().size(), 1u) << "one unit draws nothing";
    beams->Remove(1);
    beams->Remove(2);
    beams->Remove(3);
}

}  // namespace
}  // namespace unitstest
