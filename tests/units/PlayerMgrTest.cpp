/*
 * Exercises the registry that maps 64-bit ids to units, from adding and re-keying to picking,
 * copying and creation from configurations. A registered unit also hangs under the scene root, so
 * the tests follow both the table entry and the unit's parent. Deleting an entry detaches the
 * unit, while replacing one only drops the table's reference and leaves the unit in the scene. The
 * registry is a single shared object, so a unit's own pointer, a copied map or a shared list can
 * outlast its entry.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "Ludrack/world/GameObj.h"
#include "core/LooseFiles.h"
#include "UnitsFixture.h"
#include "support/LogCapture.h"

namespace unitstest {
namespace {

using Registry = UnitsTest;

zeph::CNode* Root() { return zeph::GetSceneManager(0)->GetRootNode(); }

TEST_F(Registry, PickingAtAWorldPointSkipsDeadAndHiddenUnitsAndPrefersTheLowestId)
{
    AddUnit(30, 10, 10, 2.0f);              // radius 2 * sqrt 2 around (10, 10)
    AddUnit(20, 11, 10, 2.0f);              // overlaps 30
    AddUnit(10, 10, 10, 2.0f, 0);           // dead
    AddUnit(5, 10, 10, 2.0f)->SetVisible(false);
    // The box of this unit stays at the origin although its position is (50, 50), so the cases
    // below find it near (0, 0) and not at (50, 50).
    ref_ptr<CPlayer> boxless(new CPlayer());  // no finite box: the ±0.5 box at the origin
    boxless->SetInfo(2007, 1);
    boxless->SetID(40);
    boxless->SetPos(50, 50, 0);
    CPlayerMgr::GetInstance()->AddPlayer(40, boxless.get());

    // At (12.8, 10) both 30 and 20 are in reach, at distances 2.8 and 1.8 against a radius of
    // about 2.83, and the lower id wins. At (10, 12.8) unit 20 is about 2.97 away, which leaves
    // 30. (0.5, 0.5) lies on the edge of unit 40's circle, 0.5 * sqrt 2, and still counts. An id
    // of 0 means that nothing was hit.
    const struct {
        float x, y;
        uint64_t expected;
    } cases[] = {{10, 10, 20}, {12.8f, 10, 20}, {7.3f, 10, 30}, {10, 12.8f, 30}, {40, 40, 0},
                 {0.3f, 0.3f, 40}, {50, 50, 0}, {0.5f, 0.5f, 40}, {0.6f, 0.6f, 0}};
    // The height of 999 is far from every unit, so a hit shows that only x and y count.
    for (const auto& c : cases)
        EXPECT_EQ(CPlayerMgr::GetInstance()->GetPlayerAtWorldPoint(c.x, c.y, 999.0f), c.expected)
            << c.x << ", " << c.y;
}

TEST_F(Registry, ReKeyingMovesTheEntryButNotTheUnitsOwnId)
{
    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    ref_ptr<CPlayer> a = AddUnit(1, 0, 0);
    ref_ptr<CPlayer> b = AddUnit(2, 0, 0);
    registry->ChangePlayerID(1, 2);  // replaces and releases b's entry
    EXPECT_FALSE(registry->GetPlayerById(1));
    EXPECT_EQ(registry->GetPlayerById(2).get(), a.get());
    // After a re-key the unit still reports 1 while the table knows it as 2, so GetID need not be
    // the key of its entry.
    EXPECT_EQ(a->GetID(), 1u);
    EXPECT_EQ(registry->GetPlayerAmount(), 1);
    EXPECT_EQ(b->GetParent(), Root());  // released, not detached
    // Re-keying an id that is not there changes nothing. The count is read again after the failed
    // look-up because a map's operator[] would have inserted an empty entry.
    registry->ChangePlayerID(99, 3);
    EXPECT_EQ(registry->GetPlayerAmount(), 1);
    EXPECT_FALSE(registry->GetPlayerById(3));
    EXPECT_EQ(registry->GetPlayerAmount(), 1);  // a failed look-up adds nothing
}

TEST_F(Registry, AddDeleteAndCopy)
{
    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    registry->AddPlayer(5, nullptr);
    EXPECT_EQ(registry->GetPlayerAmount(), 0);
    ref_ptr<CPlayer> unit = AddUnit(5, 0, 0);
    EXPECT_EQ(unit->GetParent(), Root());
    EXPECT_EQ(unit->refCount(), 3);  // ours, the table's and the scene's

    CPlayerMgr::PlayerMap copy;
    registry->CopyPlayerMap(copy);
    registry->DelPlayer(5);
    // The second call finds no entry and must leave everything as it is.
    registry->DelPlayer(5);
    EXPECT_EQ(unit->GetParent(), nullptr);
    EXPECT_EQ(registry->GetPlayerAmount(), 0);
    EXPECT_EQ(copy.size(), 1u);  // the copy still holds its reference
    EXPECT_FALSE(registry->GetPlayerById(5));

    // A unit stored again under a taken id replaces the one there, for every look-up.
    ref_ptr<CPlayer> first = AddUnit(7, 0, 0);
    ref_ptr<CPlayer> second = AddUnit(7, 0, 0);
    EXPECT_EQ(registry->GetPlayerById(7).get(), second.get());
    registry->DelPlayer(7);
    EXPECT_FALSE(registry->GetPlayerById(7));
    // Without this the replaced unit would still hang under the root, and the child count at the
    // end would be 1 instead of 0.
    Root()->RemoveChild(first.get());  // released by the table, not detached

    AddUnit(6, 0, 0);
    ref_ptr<zeph::FileRes> resource = zeph::loadResFile("missing.q7p", 0);
    registry->AddResHold(resource.get(), registry->GetPlayerById(6).get());
    CPlayerMgr::ResHoldMap holds;
    registry->GetResHoldMap(holds);
    EXPECT_EQ(holds.size(), 1u);
    registry->DelAllPlayers();
    EXPECT_EQ(registry->GetPlayerAmount(), 0);
    EXPECT_FALSE(registry->GetPlayerById(6));
    // The map still holds the entry from before, so an empty result shows both that the holds were
    // dropped and that the call replaces the caller's contents.
    registry->GetResHoldMap(holds);
    EXPECT_TRUE(holds.empty());
    EXPECT_EQ(Root()->GetChildCount(), 0);
}

TEST_F(Registry, SharedCopyFollowsEveryChangeOfTheTable)
{
    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    ref_ptr<CPlayer> unit = AddUnit(5, 0, 0);
    const auto before = registry->SharePlayerList();
    EXPECT_EQ(registry->SharePlayerList(), before) << "unchanged table, one copy";
    // The lists below are in ascending id order, not in the order of adding: 3 is added after 5
    // but comes first.
    const auto idsOf = [](const CPlayerMgr::PlayerList& list) {
        std::vector<uint64_t> ids;
        for (const auto& entry : list) ids.push_back(entry.first);
        return ids;
    };
    // The rows build on each other and must run in this order: {5} becomes {3, 5}, {5, 9}, {9} and
    // then empty.
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<uint64_t> ids;
    } changes[] = {
        {"add", [&] { AddUnit(3, 0, 0); }, {3, 5}},
        {"re-key", [&] { registry->ChangePlayerID(3, 9); }, {5, 9}},
        {"delete", [&] { registry->DelPlayer(5); }, {9}},
        {"delete all", [&] { registry->DelAllPlayers(); }, {}},
    };
    for (const auto& c : changes) {
        // Holding the old list keeps its memory in use, so a new list cannot have the same address
        // and the pointer comparison means something.
        const auto old = registry->SharePlayerList();
        c.change();
        EXPECT_EQ(idsOf(*registry->SharePlayerList()), c.ids) << c.what;
        EXPECT_NE(registry->SharePlayerList(), old) << c.what;
    }
    ASSERT_EQ(before->size(), 1u);
    EXPECT_EQ(before->front().second.get(), unit.get()) << "an old copy still holds its unit";
}

TEST_F(Registry, ConfigurationsMakeUnitsAndAnExistingIdIsLogged)
{
    std::filesystem::create_directories(m_strWork + "data/engine");
    std::ofstream(m_strWork + "data/engine/hero.role") << "[role]\nbox = -1 -1 0 1 1 2\n";
    // Configuration 12 uses role 3, which is defined. Configuration 13 names role 99, which is
    // not, so making a unit from it has to fail.
    ASSERT_TRUE(zeph::CRoleConfig::loadConfigListFromText(
        "[role 3]\nmodel = hero.role\n[config 12]\nrole = 3\nvar.1 = 2\nvar.101 = 7\ninfo.2007 = 450\ninfo.1044 = -1\n"
        "[config 13]\nrole = 99\n",
        "roleconfig.ini"));
    CGameObj::Instance();  // made up front, as in the running module
    g_bLooseFiles = true;  // no model preload
    CPlayerMgr* registry = CPlayerMgr::GetInstance();

    // An unknown role, an unknown configuration and a configuration with an unknown role each
    // return nothing and register nothing.
    EXPECT_FALSE(registry->CreatePlayer(1, 99));
    EXPECT_FALSE(registry->CreatePlayerByConfig(1, 77));
    EXPECT_FALSE(registry->CreatePlayerByConfig(1, 13));
    EXPECT_EQ(registry->GetPlayerAmount(), 0);

    ref_ptr<CPlayer> plain = registry->CreatePlayer(1, 3);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetID(), 1u);
    EXPECT_EQ(plain->GetParent(), Root());

    gctest::LogCapture log;
    // Id 1 is taken by the plain unit, so this call logs the clash and then replaces the entry.
    ref_ptr<CPlayer> configured = registry->CreatePlayerByConfig(1, 12);
    const std::string text = log.Text();
    ASSERT_TRUE(configured);
    EXPECT_NE(text.find("m_mapPlayer2中已存在id=1, size=1"), std::string::npos) << text;
    EXPECT_EQ(registry->GetPlayerById(1).get(), configured.get());
    EXPECT_EQ(configured->GetRoleConfig(), 12);
    EXPECT_EQ(configured->GetVarInfo(1), 2);
    EXPECT_EQ(configured->GetVarInfo(101), 7);
    EXPECT_EQ(configured->GetInfoInt(2007), 450) << "the configuration's attributes";
    EXPECT_EQ(configured->GetInfoInt(1044), -1);
    // The var and info lines go to separate stores: 2007 was given as info and reads 0 as a var.
    EXPECT_EQ(configured->GetVarInfo(2007), 0);
    CPlayerMgr::ResHoldMap holds;
    registry->GetResHoldMap(holds);
    EXPECT_TRUE(holds.empty());
    // The configuration list is global to the engine and would otherwise still be there for later
    // tests.
    zeph::CRoleConfig::clearConfigList();
}

}  // namespace
}  // namespace unitstest
