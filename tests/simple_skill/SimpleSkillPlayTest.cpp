// Playing action and damage messages of simple units: what the caster and each target get,
// the life written, the one damage number, the projectile's flight and its arrival.
#include "MsgGeneration.pb.h"
#include "SimpleSkillFixture.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "units/LocalHero.h"

namespace simpleskilltest {
namespace {

// The skill of both message builders below. The tables loaded in these tests need a section [7],
// or no step would be found.
constexpr uint32_t kSkill = 7;

// Builds the message of one step of the skill. Targets are bare ids, so a test can name units that
// were never registered.
MsgMasterAction Action(uint32_t caster, uint32_t step, const std::vector<uint32_t>& targets)
{
    MsgMasterAction m;
    m.set_framenum(1);
    m.set_playerid(caster);
    m.set_skill(kSkill);
    m.set_mousrx(0);
    m.set_mousry(0);
    m.set_action(step);
    for (uint32_t t : targets) m.add_targetinfo()->set_idtarget(t);
    return m;
}

// One target's line in a damage message. The life is the value to be written, not one to be
// reduced by the power: {3, 9, 41} on a unit with 100 life must leave 41, not 91.
struct Hit {
    uint32_t id;
    int32_t power;
    uint32_t life;
};

// Unlike Action, this sets no step. The tables of the damage tests list their items under 200 and
// expect the message to find them there.
MsgDamage Damage(uint32_t caster, const std::vector<Hit>& hits)
{
    MsgDamage m;
    m.set_framenum(1);
    m.set_playerid(caster);
    m.set_skill(kSkill);
    m.set_effect(0);
    for (const Hit& h : hits) {
        MsgDamage::TargetInfo* info = m.add_targetinfo();
        info->set_idtarget(h.id);
        info->set_power(h.power);
        info->set_curlife(h.life);
    }
    return m;
}

// The texts of the floating numbers held for a unit, in their stored order. It looks the id up
// with find, so asking about a unit without numbers gives an empty list and adds no entry to the
// map.
std::vector<std::string> Numbers(uint64_t id)
{
    std::vector<std::string> texts;
    const auto& all = CHeadTopMgr::GetInstance()->m_mapFloatingNumbers;
    if (const auto it = all.find(id); it != all.end())
        for (const FloatingNumber& n : it->second) texts.emplace_back(n.text.c_str());
    return texts;
}

TEST_F(SimpleSkillTest, ADamageStepWritesEveryFoundTargetsLifeAndShowsOneNumber)
{
    // Step 200 has a per-target list only, which is why the caster is expected to get neither an
    // action nor an effect below.
    LoadTable("[7]\n200tga=3:Own;Other\n");
    ref_ptr<RecordingUnit> caster = AddUnit(10, 0, 0, 0);
    ref_ptr<RecordingUnit> foe = AddUnit(3, 4, 0, 0);
    ref_ptr<RecordingUnit> hero = AddUnit(1, 5, 0, 1);
    ref_ptr<RecordingUnit> owned = AddUnit(2, 6, 0, 1);
    // Unit 2 carries the id of the local hero, 1, in this value. It also stands after the hero in
    // the message, so it tells whether a second number is shown once the hero has one.
    owned->SetInfo(1049, 1);
    SetLocalHeroId(1);

    // Id 99 is not registered. It stands in the middle of the list, so the lives of units 1 and 2
    // show that an unknown target is passed over without ending the work on the rest.
    ASSERT_TRUE(m_pMgr->PlaySimpleSkillDamage(Damage(10, {{3, 9, 41}, {99, 5, 5}, {1, 25, 75}, {2, 30, 70}})));
    EXPECT_EQ(foe->GetInfoInt(2007), 41);
    EXPECT_EQ(hero->GetInfoInt(2007), 75);
    EXPECT_EQ(owned->GetInfoInt(2007), 70);
    EXPECT_TRUE(Numbers(3).empty()) << "not the local player's unit";
    EXPECT_EQ(Numbers(1), std::vector<std::string>{"-25"});
    EXPECT_TRUE(Numbers(2).empty()) << "at most one number per message";
    // The caster is in camp 0. Unit 3 shares that camp and gets the first name of the item, while
    // the hero in camp 1 gets the second.
    EXPECT_EQ(EffectsUnder(foe->getSocketNode("v_hit"), "Own").size(), 1u);
    EXPECT_EQ(EffectsUnder(hero->getSocketNode("v_hit"), "Other").size(), 1u);
    EXPECT_TRUE(caster->m_vGiven.empty());
    EXPECT_TRUE(EffectsUnder(caster.get()).empty());
    EXPECT_EQ(caster->GetInfoInt(2133), 1) << "a target of the local hero's camp reveals the caster";

    // Damage numbers show only in the display's damage modes.
    for (const int mode : {0, 2, 3}) {
        // Numbers from the message above or from an earlier mode would still be in the map and
        // spoil the count, so each round starts empty.
        CHeadTopMgr::GetInstance()->m_mapFloatingNumbers.clear();
        CHeadTopMgr::GetInstance()->SetShowBloodType(mode);
        ASSERT_TRUE(m_pMgr->PlaySimpleSkillDamage(Damage(10, {{1, 8, 67}})));
        EXPECT_EQ(Numbers(1).size(), mode == 2 ? 1u : 0u) << "mode " << mode;
    }
}

TEST_F(SimpleSkillTest, AStepWithoutPerTargetItemsLeavesLifeAloneAndFoesDoNotReveal)
{
    // Step 200 has a caster list only. The message says life 41 for unit 3, but without a
    // per-target list the unit must keep the 100 that AddUnit gives by default.
    LoadTable("[7]\n200=1:31\n");
    ref_ptr<RecordingUnit> caster = AddUnit(10, 0, 0, 0);
    ref_ptr<RecordingUnit> foe = AddUnit(3, 4, 0, 0);
    // The local hero is in camp 1, while the caster and its target are both in camp 0, so the hit
    // must not reveal the caster.
    AddUnit(1, 9, 9, 1);
    SetLocalHeroId(1);
    ASSERT_TRUE(m_pMgr->PlaySimpleSkillDamage(Damage(10, {{3, 9, 41}})));
    EXPECT_EQ(foe->GetInfoInt(2007), 100);
    ASSERT_EQ(caster->m_vGiven.size(), 1u);
    EXPECT_EQ(caster->m_vGiven[0][0].m_nActionId, 31);
    EXPECT_EQ(caster->GetInfoInt(2133), 0);
    EXPECT_FALSE(m_pMgr->PlaySimpleSkillDamage(Damage(77, {{3, 9, 41}}))) << "caster not registered";
    EXPECT_FALSE(m_pMgr->PlaySimpleSkillAction(Action(10, 100, {3}))) << "step not in the table";
}

TEST_F(SimpleSkillTest, AnActionStepTurnsSoundsMarksAndFiresAProjectileThatLandsAtTheTarget)
{
    // The caster's list covers four item types, the last a projectile with speed 10. The target's
    // own list holds just an action, so any effect found at its hit socket later comes from the
    // projectile.
    LoadTable("[7]\n100=1:30,2:800;sound/a.wav;sound/b.wav,3:Own;Other,4:ArrowA;ArrowB;v_l_weapon;10\n"
              "100tga=1:100\n");
    ref_ptr<RecordingUnit> caster = AddUnit(10, 0, 0, 0);
    // Five units away along y, a flight of about half a second at 10 units a second.
    ref_ptr<RecordingUnit> target = AddUnit(3, 0, 5, 0);
    ASSERT_TRUE(m_pMgr->PlaySimpleSkillAction(Action(10, 100, {3})));

    ASSERT_EQ(caster->m_vGiven.size(), 1u);
    ASSERT_EQ(caster->m_vGiven[0].size(), 2u);
    EXPECT_EQ(caster->m_vGiven[0][0].m_nActionId, 30);
    EXPECT_EQ(caster->m_vGiven[0][0].m_nLoops, 1);
    // The action of the item plays once and is followed by action 100 with a loop count of 0, the
    // idle loop, so the unit does not stop on the last pose.
    EXPECT_EQ(caster->m_vGiven[0][1].m_nActionId, 100);
    EXPECT_EQ(caster->m_vGiven[0][1].m_nLoops, 0);
    ASSERT_EQ(target->m_vGiven.size(), 1u);
    ASSERT_EQ(target->m_vGiven[0].size(), 1u) << "action 100 is the idle loop alone";
    EXPECT_EQ(target->m_vGiven[0][0].m_nLoops, 0);
    // The model looks along -y when unturned. With the target at +y the caster has to make a half
    // turn, which takes (0, -1, 0) to (0, 1, 0).
    const zeph::Vector3 facing = caster->GetWorldRotate() * zeph::Vector3(0, -1, 0);
    EXPECT_NEAR(facing.y, 1.0f, 1e-4f) << "the model's forward axis turned toward the target";

    const auto& plays = zeph::GetPlayedSounds().Items();
    // The item names two sounds, yet one play is expected for the step, not one for each name.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].soundType, 3);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.6f);
    EXPECT_FALSE(plays[0].loop);
    const std::vector<zeph::CEffect*> own = EffectsUnder(caster.get(), "Own");
    ASSERT_EQ(own.size(), 1u) << "same camp as the target";
    EXPECT_FLOAT_EQ(own[0]->GetScale().x, 100.0f);

    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
    const std::vector<zeph::CEffect*> arrows = EffectsUnder(root, "ArrowA");
    ASSERT_EQ(arrows.size(), 1u);
    // Held by a counted reference, since the projectile leaves the scene during the frames below
    // and is still asked for its parent afterwards.
    const ref_ptr<zeph::CEffect> arrow = arrows[0];
    EXPECT_EQ(arrow->GetUserData("target")->getUInt64(), 3u);
    EXPECT_EQ(arrow->GetUserData("camp")->getInt(), 0);
    // The weapon socket, half a unit to the model's left, once the caster has turned round.
    EXPECT_NEAR(arrow->GetWorldPos().x, 0.5f, 1e-4f) << "leaves from the caster's weapon socket";

    Frame(250);
    EXPECT_NEAR(arrow->GetWorldPos().y, 2.5f, 0.05f) << "10 units a second";
    EXPECT_EQ(arrow->GetParent(), root);
    EXPECT_TRUE(EffectsUnder(target->getSocketNode("v_hit")).empty());
    // With the first frame this makes 550 ms, or 5.5 units of travel, past the roughly 5 units to
    // the target. Another 100 ms frame runs before the arrival is checked.
    Frame(300);
    Frame(100);
    EXPECT_EQ(arrow->GetParent(), nullptr) << "the projectile left the scene on arrival";
    const std::vector<zeph::CEffect*> hit = EffectsUnder(target->getSocketNode("v_hit"), "Common_redDamage_AD");
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_FLOAT_EQ(hit[0]->GetScale().x, 100.0f);

    // With the sound switch off the sound item is silent; the rest still plays.
    m_pMgr->SetSoundOpen(false);
    ASSERT_TRUE(m_pMgr->PlaySimpleSkillAction(Action(10, 100, {3})));
    // The list of played sounds still holds the one from the first message, so a count of 1 means
    // that nothing was added. The action list, in contrast, grows from 1 to 2.
    EXPECT_EQ(zeph::GetPlayedSounds().Items().size(), 1u);
    EXPECT_EQ(caster->m_vGiven.size(), 2u);
}

TEST_F(SimpleSkillTest, TheMarkStepPutsUprightEffectsAtTheMarkSocket)
{
    struct Case {
        uint32_t step;
        const char* socket;
        bool inheritsRotation;
    };
    // Both steps have the same item in the table, so the different socket and rotation can come
    // only from the step number.
    const Case cases[] = {{500, "v_mark", false}, {100, "v_hit", true}};
    LoadTable("[7]\n500tga=3:Own;Other\n100tga=3:Own;Other\n");
    AddUnit(10, 0, 0, 0);
    ref_ptr<RecordingUnit> target = AddUnit(3, 0, 5, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(m_pMgr->PlaySimpleSkillAction(Action(10, c.step, {3})));
        // The steps use different sockets, so the effect left by the first case is not counted in
        // the second. The target is in the other camp, hence the second name.
        const std::vector<zeph::CEffect*> effects = EffectsUnder(target->getSocketNode(c.socket), "Other");
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0]->GetInheritRotate(), c.inheritsRotation);
    }
}

}  // namespace
}  // namespace simpleskilltest
