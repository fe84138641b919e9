/*
 * Tests a single unit: its attributes, facing, timed colour and scale changes, attached effects
 * and edge flash. Integer attributes live either in the unit's own fast-key store or in the
 * engine's CRole store, so the routing test reads both sides. Timed changes are only set up by
 * their setters and move when Frame advances the engine, whereas the edge flash moves one step for
 * each direct call of UpdateEdgeFlash. The effect tests need the effect table loaded first, which
 * UnitEffects does in its SetUp.
 */
#include <filesystem>
#include <fstream>
#include <set>

#include "UnitsFixture.h"
#include "types/MathConstants.h"
#include "units/EffectConfig.h"

namespace unitstest {
namespace {

using Units = UnitsTest;

TEST_F(Units, AttributesRouteByKeyBetweenTheUnitAndTheEngineStore)
{
    ref_ptr<CPlayer> unit(new CPlayer());
    // A set drops repeats, so its size shows that the list holds 49 different keys.
    std::set<int> keys(std::begin(CPlayer::kFastKeys), std::end(CPlayer::kFastKeys));
    EXPECT_EQ(keys.size(), 49u);

    // Neighbours such as 1008 and 1009, or 2500 and 2501, fall on different sides. Negative keys
    // and those far outside the list must get a negative index and go to the engine store.
    struct Case {
        int key;
        bool fast;
    } cases[] = {{1098, true}, {2101, true}, {2007, true}, {1043, true}, {1044, true}, {1052, true},
                 {1048, true}, {2500, true}, {2202, false}, {1051, false}, {0, false}, {-5, false},
                 {1009, true}, {1008, false}, {2501, false}, {-100000, false}, {100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(unit->GetInfoInt(c.key), 0);  // never set reads 0 on both paths
        // Three times a whole number plus one is never 0, so a lost write cannot pass for an unset
        // attribute.
        unit->SetInfo(c.key, c.key * 3 + 1);
        EXPECT_EQ(unit->GetInfoInt(c.key), c.key * 3 + 1);
        // The engine's own store sees exactly the keys that are not kept in the unit.
        const zeph::DATA_STRU* engine = unit->zeph::CRole::GetInfo(c.key);
        EXPECT_EQ(engine->nValue, c.fast ? 0 : c.key * 3 + 1);
        EXPECT_EQ(CPlayer::FastKeyIndex(c.key) >= 0, c.fast);
    }
    // FastKeyIndex has to be the exact inverse of the key list, or two keys could share a slot.
    for (int i = 0; i < CPlayer::kFastKeyCount; ++i) EXPECT_EQ(CPlayer::FastKeyIndex(CPlayer::kFastKeys[i]), i);
    // The other value forms always write the engine store, unseen through a fast-path key.
    unit->SetInfo(2029, 2.5);
    EXPECT_EQ(unit->GetInfoInt(2029), 0);
    EXPECT_EQ(unit->zeph::CRole::GetInfo(2029)->type, zeph::DATA_TYPE_DOUBLE);
}

TEST_F(Units, FacingIsWholeDegreesAndKeepsTheOtherAngles)
{
    ref_ptr<CPlayer> unit(new CPlayer());
    // The fraction is cut towards zero: 45.9 gives 45 and -45.9 gives -45, not -46. Whole degrees
    // such as 179 and 90 must survive the trip through radians without dropping to 178 or 89.
    const struct {
        float degrees;
        int expected;
    } cases[] = {{45.9f, 45}, {-45.9f, -45}, {0.4f, 0}, {179.0f, 179}, {90.0f, 90}};
    for (const auto& c : cases) {
        unit->SetRotate(0.0f, 0.0f, c.degrees * DEG2RAD);
        EXPECT_EQ(unit->GetFaceTo(), c.expected) << c.degrees;
    }
    unit->SetRotate(0.3f, -0.2f, 0.0f);
    unit->SetFaceTo(30);
    EXPECT_EQ(unit->GetFaceTo(), 30);
    // The turned up vector shows the tilt. If SetFaceTo had cleared the other two angles, it would
    // still be (0, 0, 1).
    const zeph::Vector3 tiltedUp = unit->GetRotate() * zeph::Vector3(0, 0, 1);
    ref_ptr<CPlayer> reference(new CPlayer());
    reference->SetRotate(0.3f, -0.2f, 30.0f * DEG2RAD);
    const zeph::Vector3 expectedUp = reference->GetRotate() * zeph::Vector3(0, 0, 1);
    EXPECT_NEAR(tiltedUp.x, expectedUp.x, 1e-5f);
    EXPECT_NEAR(tiltedUp.y, expectedUp.y, 1e-5f);
    EXPECT_NEAR(tiltedUp.z, expectedUp.z, 1e-5f);
}

TEST_F(Units, ColourAndScaleMoveLinearlyOnTheEngineTimerAndEndOnTheTarget)
{
    ref_ptr<CPlayer> unit = AddUnit(7, 0, 0);
    unit->SetColor(zeph::ColourValue(0, 0, 0, 1), false);
    unit->SetChgColor(1000, 0.0f, 1.0f, 0.5f, 0.0f);  // a, r, g, b
    unit->SetChgScale(400, 3.0f, 5.0f, 1.0f);
    // A quarter of the colour time has passed: red goes from 0 to 0.25, green to 0.125 of its 0.5,
    // and alpha falls from 1 to 0.75. The scale is at 250 / 400 = 0.625 of its way, so x is 1 + 2
    // * 0.625 = 2.25.
    Frame(250);
    EXPECT_NEAR(unit->GetColor().r, 0.25f, 1e-5f);
    EXPECT_NEAR(unit->GetColor().g, 0.125f, 1e-5f);
    EXPECT_NEAR(unit->GetColor().a, 0.75f, 1e-5f);
    EXPECT_NEAR(unit->GetScale().x, 1.0f + 2.0f * 0.625f, 1e-5f);
    Frame(250);
    EXPECT_EQ(unit->GetScale(), zeph::Vector3(3, 5, 1));  // past its end: exactly the target
    // The total is now 1100 ms, past the colour's 1000, so its values must be exactly the target
    // too.
    Frame(600);
    EXPECT_EQ(unit->GetColor().r, 1.0f);
    EXPECT_EQ(unit->GetColor().a, 0.0f);

    // A change over 0 ms lands on the next frame; the packed form splits 0xAARRGGBB.
    unit->SetChgColor(0, 0x80FF0000u);
    // Setting the change does not touch the colour yet; the old values stay until the next frame.
    EXPECT_EQ(unit->GetColor().r, 1.0f);
    EXPECT_EQ(unit->GetColor().g, 0.5f);
    Frame(16);
    EXPECT_EQ(unit->GetColor().g, 0.0f);
    EXPECT_NEAR(unit->GetColor().a, 128.0f / 255.0f, 1e-6f);
}

TEST_F(Units, TextFloatAndIdAttributes)
{
    ref_ptr<CPlayer> unit(new CPlayer());
    EXPECT_EQ(unit->GetID(), 34588u);
    EXPECT_STREQ(unit->GetStringInfo(1408).c_str(), "");
    unit->SetStringInfo(1408, "Ayla");
    unit->SetStringInfo(1408, nullptr);  // ignored
    EXPECT_STREQ(unit->GetStringInfo(1408).c_str(), "Ayla");
    EXPECT_EQ(unit->GetFloatInfo(3), 0.0f);
    unit->SetFloatInfo(3, 2.5f);
    EXPECT_EQ(unit->GetFloatInfo(3), 2.5f);

    unit->SetID(0x1'0000'0005ull);
    EXPECT_EQ(unit->GetID(), 0x1'0000'0005ull);
    // The text holds only the lower 32 bits of the id: 0x100000005 becomes 5.
    EXPECT_EQ(unit->GetUserData("roleID")->getString(), "5");
    unit->SetAlpha(0.25f);
    EXPECT_EQ(unit->GetAlpha(), 0.25f);
    EXPECT_EQ(unit->GetColor().r, 1.0f);
}

// Prepares two combined effects on one effect file: Spark has a scale of its own and Glow has
// none. The table loads before the effect file is written, since loading does not need that file
// and only creating an effect does.
class UnitEffects : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        WriteIni("ini/EngineData/Effect.ini", "1=fx/spark.eff\n");
        WriteIni("ini/EngineData/EffectCombin.ini",
            "[Spark]\nEffectAmount=1\nEffect0=1\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\nScale=1 2 3\n"
            "[Glow]\nEffectAmount=1\nEffect0=1\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n");
        ASSERT_TRUE(LoadEffectConfig());
        std::filesystem::create_directories(m_strWork + "data/engine/fx");
        std::ofstream(m_strWork + "data/engine/fx/spark.eff") << "[effect]\nlife = 0\n";
    }
};

TEST_F(UnitEffects, EffectsHangOnTheUnitOrASocketAndGoByName)
{
    ref_ptr<CPlayer> unit = AddUnit(1, 0, 0);
    zeph::CNode* socket = unit->addSocket("v_hit", zeph::Vector3(0, 0, 1));
    ASSERT_NE(socket, nullptr);
    zeph::CNode* deep = zeph::CreateNode().detach();
    socket->AddChild(deep);
    // The socket holds its own reference by now, so dropping this one leaves the socket to keep
    // the node alive.
    deep->unref();

    ref_ptr<zeph::CEffect> onUnit = unit->AddEffect("Spark", nullptr);
    ASSERT_TRUE(onUnit);
    EXPECT_EQ(onUnit->GetParent(), unit.get());
    // Hanging an effect on a unit multiplies the section's scale of (1, 2, 3) by 100.
    EXPECT_EQ(onUnit->GetScale(), zeph::Vector3(100, 200, 300));
    ref_ptr<zeph::CEffect> onSocket = unit->AddEffect("Glow", "v_hit");
    ASSERT_TRUE(onSocket);
    EXPECT_EQ(onSocket->GetParent(), socket);
    // This effect sits below a child of the socket, one level deeper than AddEffect puts it, to
    // mark where the calls below stop.
    ref_ptr<zeph::CEffect> tooDeep = CreateEffectByName("Glow");
    deep->AddChild(tooDeep.get());

    // A missing socket must not fall back to the unit itself, so the number of children has to
    // stay the same.
    const int children = unit->GetChildCount();
    EXPECT_FALSE(unit->AddEffect("Spark", "v_missing"));
    EXPECT_FALSE(unit->AddEffect("Unknown", nullptr));
    EXPECT_EQ(unit->GetChildCount(), children);

    unit->SetVisible(false);
    ref_ptr<zeph::CEffect> hidden = unit->AddEffect("Spark", "v_hit");
    EXPECT_FALSE(hidden->IsVisible());
    unit->SetVisible(true);
    unit->SetVisibleChild(3, false);
    EXPECT_FALSE(onUnit->IsVisible());
    EXPECT_FALSE(onSocket->IsVisible());
    EXPECT_TRUE(tooDeep->IsVisible());

    unit->DelEffect("Glow");
    EXPECT_EQ(onSocket->GetParent(), nullptr);
    EXPECT_EQ(onUnit->GetParent(), unit.get());
    unit->DelEffect("glow");  // names are exact
    unit->DelEffect(nullptr);
    // This name is a special one: it takes away the effects on the unit and on its sockets
    // whatever they are called.
    unit->DelEffect("DelAllEffect");
    EXPECT_EQ(onUnit->GetParent(), nullptr);
    EXPECT_EQ(hidden->GetParent(), nullptr);
    EXPECT_EQ(tooDeep->GetParent(), deep);  // two levels below a socket is out of reach
}

TEST_F(Units, AChildTakesTheUnitsVisibilityAlsoWhenAddedThroughTheEngineNode)
{
    ref_ptr<CPlayer> unit(new CPlayer());
    ref_ptr<zeph::CNode> child = zeph::CreateNode();
    unit->SetVisible(false);
    // Going through the base pointer shows that the unit's own handling runs by virtual dispatch;
    // otherwise the child would stay visible.
    zeph::CNode* asNode = unit.get();
    ASSERT_TRUE(asNode->AddChild(child.get()));
    EXPECT_EQ(child->GetParent(), unit.get());
    EXPECT_FALSE(child->IsVisible());
}

TEST_F(Units, EdgeFlashRunsItsWidthTableOnceThenSwitchesOff)
{
    ref_ptr<CPlayer> unit = AddUnit(9, 0, 0, 1.0f, 100, 1);
    unit->m_bEdgeFlash = 1;
    std::vector<float> widths;
    // The 25 calls use steps 0 to 24. The last one sets the final width of 1.0, clears the flag,
    // puts the step back to 0 and switches the edge off.
    for (int frame = 0; frame < 25; ++frame) {
        unit->UpdateEdgeFlash();
        widths.push_back(unit->GetEdgeWidth());
    }
    EXPECT_EQ(widths.front(), 0.1f);
    EXPECT_EQ(widths[11], 0.275f);
    EXPECT_EQ(widths.back(), 1.0f);
    EXPECT_FALSE(unit->m_bEdgeFlash);
    EXPECT_EQ(unit->m_nEdgeFlashStep, 0);
    EXPECT_FALSE(unit->IsEdgeEnabled());
    // No local hero: camp 1 is not friendly.
    EXPECT_EQ(unit->GetEdgeColour().r, 0.9725f);

    // A step the scripts put outside the table is never read and ends the flash. (The hovered
    // unit keeping its outline is the cursor's test.)
    for (int step : {24, 25, -1, 1000000}) {
        unit->SetEdgeEnabled(true, false);
        // The width of 0.5 is a marker. Step 24 is the last table entry and overwrites it with
        // 1.0, while the steps outside the table must leave it alone.
        unit->SetEdgeInfo(zeph::ColourValue(0, 0, 1, 1), 0.5f, false);
        unit->m_bEdgeFlash = 1;
        unit->m_nEdgeFlashStep = step;
        unit->UpdateEdgeFlash();
        EXPECT_FALSE(unit->m_bEdgeFlash) << step;
        EXPECT_FALSE(unit->IsEdgeEnabled()) << step;
        EXPECT_EQ(unit->GetEdgeWidth(), step == 24 ? 1.0f : 0.5f) << step;
    }
    // Attribute 2146 suppresses the outline colour.
    unit->SetInfo(2146, 1);
    unit->SetEdgeInfo(zeph::ColourValue(0, 0, 1, 1), 0.5f, false);
    unit->m_bEdgeFlash = 1;
    // The width stays at 0.5 instead of taking the first entry, 0.1, yet the step still moves on
    // to 1.
    unit->UpdateEdgeFlash();
    EXPECT_EQ(unit->GetEdgeWidth(), 0.5f);
    EXPECT_EQ(unit->m_nEdgeFlashStep, 1);
}

}  // namespace
}  // namespace unitstest
