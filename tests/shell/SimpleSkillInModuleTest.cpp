// A simple unit's attack in the running module: the test battle server sends the unit's action
// and damage messages over the battle link; the start-up's link from the battle dispatch to the
// simple-skill presentation plays them from the sample's ini/SimpleSkill.ini: the unit plays its
// attack, its projectile flies to the hero and lands, the hero's life drops and the damage
// number appears over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kqv_frames.h"
#include "Ludrack/map/ResCallback.h"
#include "ModuleHost.h"
#include "MsgGeneration.pb.h"
#include "network/BattleHandshake.h"
#include "network/NetworkManager.h"
#include "peers/TestBattleServer.h"
#include "support/MapTerrain.h"
#include "support/WaitUntil.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

namespace {

constexpr uint32_t kUser = 0x01020304;
constexpr uint32_t kLogin = 0x13579BDF;
constexpr int kHeroConfig = 5001;
constexpr int kCreepConfig = 6001;
constexpr uint32_t kHero = 1;
constexpr uint32_t kSimpleUnit = 4;
constexpr uint32_t kSkill = 3001;  // the sample's creep attack

zeph::CNode* FindUnderRoot(const char* effectName)
{
    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const zeph::Any* name = root->GetChild(i)->GetUserData("effectName");
        if (name && name->getString() == effectName) return root->GetChild(i);
    }
    return nullptr;
}

bool HasChildEffect(zeph::CNode* node, const char* effectName)
{
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        const zeph::Any* name = node->GetChild(i)->GetUserData("effectName");
        if (name && name->getString() == effectName) return true;
    }
    return false;
}

bool TickUntil(ModuleHost& host, const std::function<bool()>& done, int frames = 100)
{
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        if (!host.Tick(1)) return false;
    }
    return done();
}

}  // namespace

TEST(SimpleSkillInModule, TheServersAttackPlaysTheActionFliesTheProjectileAndShowsTheDamage)
{
    ModuleHost host;
    host.WriteGame();
    // The sample's data over the small game, its settings with the floating-number styles too.
    std::filesystem::copy(std::string(GC_SOURCE_DIR) + "/data/sample/data", host.Folder() + "data",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Its interface configuration too: the fonts the numbers are drawn with.
    std::filesystem::copy(std::string(GC_SOURCE_DIR) + "/data/sample/imagesets", host.Folder() + "imagesets");
    std::filesystem::copy_file(std::string(GC_SOURCE_DIR) + "/data/sample/Config.xml", host.Folder() + "Config.xml",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_NE(host.Init(true), nullptr);
    ASSERT_TRUE(host.Tick(3));
    ASSERT_TRUE(gctest::LoadMapTerrain("data/maps/sample/terrain.map", 1));  // the overlay draws over a map

    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    ref_ptr<CPlayer> hero = registry->CreatePlayerByConfig(kHero, kHeroConfig);
    ref_ptr<CPlayer> simple = registry->CreatePlayerByConfig(kSimpleUnit, kCreepConfig);
    ASSERT_TRUE(hero && simple);
    hero->SetInfo(2101, 1);
    hero->SetInfo(1044, 1);
    hero->SetInfo(2007, 100);
    hero->SetPos(20, 20, 0);
    simple->SetLook(110);
    simple->SetInfo(2101, 2);
    simple->SetInfo(1044, 0);  // camp 0: its projectile is the table's first, the blue arrow
    simple->SetInfo(2007, 100);
    simple->SetPos(26, 20, 0);
    SetLocalHeroId(kHero);
    // The camera looks at the two from the south.
    zeph::GetCamera()->SetPosition(zeph::Vector3(23, 5, 12));
    zeph::GetCamera()->SetDirection(zeph::Vector3(0, 15, -12));

    battlepeer::TestBattleServer server(kLogin);
    ASSERT_EQ(ConnectBattleServer(*GetNetworkManager(), "127.0.0.1", server.Port(), kUser, kLogin), BATTLE_CONNECTED);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(server.NextFrame());  // the connect record

    MsgMasterAction attack;
    attack.set_framenum(1);
    attack.set_playerid(kSimpleUnit);
    attack.set_skill(kSkill);
    attack.set_mousrx(0);
    attack.set_mousry(0);
    attack.set_action(100);
    attack.add_targetinfo()->set_idtarget(kHero);
    MsgDamage damage;
    damage.set_framenum(1);
    damage.set_playerid(kSimpleUnit);
    damage.set_skill(kSkill);
    damage.set_effect(0);
    MsgDamage::TargetInfo* hit = damage.add_targetinfo();
    hit->set_idtarget(kHero);
    hit->set_power(35);
    hit->set_curlife(65);
    ASSERT_TRUE(server.SendNavigationFrame(kqv::FrameAnnounce{1}));
    ASSERT_TRUE(server.SendGameFrame(10012, attack));
    ASSERT_TRUE(server.SendGameFrame(10008, damage));
    ASSERT_TRUE(gctest::WaitUntil([] { return GetNetworkManager()->QueuedFrames() >= 3; }));

    zeph::GetPlayedSounds().Clear();
    host.SetClockStep(50);
    ASSERT_TRUE(TickUntil(host, [&] { return simple->GetCurAction() == 101; })) << "the unit plays its attack";
    ASSERT_FALSE(zeph::GetPlayedSounds().Items().empty());
    EXPECT_EQ(zeph::GetPlayedSounds().Items().back().file.rfind("sound/creep_attack", 0), 0u) << "with its sound";
    EXPECT_EQ(hero->GetInfoInt(2007), 65);
    EXPECT_EQ(simple->GetInfoInt(2133), 1) << "revealed to the hero's camp";

    // The damage number appears over the hero in the overlay.
    auto numberShown = [] {
        for (const Tessaryn::OverlayItem& item : zeph::GetSystem()->GetDrawRecord().overlay)
            if (item.kind == Tessaryn::OverlayItem::kText && item.name == "-35") return true;
        return false;
    };
    EXPECT_TRUE(TickUntil(host, numberShown, 10));

    // After the table's 400 ms delay the projectile leaves the unit and flies to the hero.
    ASSERT_TRUE(TickUntil(host, [] { return FindUnderRoot("Creep_Arrow_Blue") != nullptr; })) << "the projectile flies";
    ref_ptr<zeph::CNode> arrow = FindUnderRoot("Creep_Arrow_Blue");
    const float startX = arrow->GetWorldPos().x;
    ASSERT_TRUE(host.Tick(1));
    EXPECT_LT(arrow->GetWorldPos().x, startX) << "toward the hero";
    ASSERT_TRUE(TickUntil(host, [&] { return arrow->GetParent() == nullptr; })) << "it lands";
    EXPECT_TRUE(HasChildEffect(hero->getSocketNode("v_hit"), "Common_blueDamage_AD"));

    arrow = nullptr;
    hero = nullptr;
    simple = nullptr;
    ASSERT_TRUE(host.Shutdown());
}
