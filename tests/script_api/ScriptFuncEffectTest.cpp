// The effect and hit-process globals: catch links and their handles, beam chains, the y stretch,
// which values pass as scene nodes, and which unit ids keep their sign.
#include <cmath>
#include <string>

#include "Ludrack/skills/ContinueEffectMgr.h"
#include "Ludrack/world/GameObj.h"
#include "ScriptApiFixture.h"
#include "types/EngineString.h"
#include "units/Player.h"
#include "support/TestEffects.h"
#include "support/TestFiles.h"
#include "units/ConnectEffectMgr.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

namespace {

// Calls the effect globals from Lua and then inspects the scene root, the unit and effect managers
// and the node scales for what they did. SetUp starts the engine on a fresh folder before defining
// the effects "link" and "beam", which the tests refer to by name. TearDown lets go of marks,
// units and scene nodes while the engine is still running, and shuts it down afterwards. Objects
// reach scripts as Lua globals, so a call can be written as plain text.
class ScriptFuncEffect : public ScriptApiFixture {
protected:
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/script_effect_work");
        SetWorkFolder(String(m_strWork.c_str()));
        ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(m_strWork.c_str()), "engine",
                                      nullptr, true, false, 0));
        gctest::DefineTestEffects(m_strWork, {"link", "beam"});
        CGameObj::Instance();
    }
    void TearDown() override
    {
        GetContinueEffectMgr()->Clear();
        CPlayerMgr::GetInstance()->DelAllPlayers();
        CGameObj::Destroy();
        DestroyEffectConfig();
        // The scene manager belongs to the engine, so the root has to be emptied before
        // system_uninit.
        zeph::GetSceneManager(0)->GetRootNode()->RemoveAllChildren();
        zeph::system_uninit();
        SetWorkFolder(String());
        ScriptApiFixture::TearDown();
    }
    // The object is passed twice, as its counted base and as the address Lua is to see, because a
    // base pointer need not equal the derived one. lua_setglobal pops the pushed value, so the
    // stack stays balanced.
    void SetGlobalObject(const char* global, CReferenced* object, void* pointer, const char* className)
    {
        luaex_pushreferencesusertype_impl(L, pointer, object, className);
        lua_setglobal(L, global);
    }
    // The id is set on the unit and used as its key, so both lookups agree. Callers drop the
    // returned reference at once and rely on the manager to keep the unit.
    static ref_ptr<CPlayer> AddUnit(uint64_t id)
    {
        ref_ptr<CPlayer> unit(new CPlayer());
        unit->SetID(id);
        CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
        return unit;
    }

    std::string m_strWork;
};

TEST_F(ScriptFuncEffect, CatchLinkIsPlacedAndNamedByANumberHandle)
{
    // From (0, 0, 0) to (3, 4, 0) in 2 segments: 5 long, so each stretches 2.5; level, no pitch.
    ASSERT_TRUE(Run("h = CatchEffect('link', 2, 3, 4, 0, 0, 0, 0)")) << m_strError;
    // A handle must differ from 0, since 0 is what an unknown effect name returns below.
    EXPECT_EQ(Eval("type(h), h ~= 0"), "n=2:number:true");
    ASSERT_EQ(gctest::RootEffectCount(), 1);
    zeph::CNode* link = gctest::RootEffect(0);
    // The link starts at the second point, (0, 0, 0), raised by 100 in z.
    EXPECT_EQ(link->GetPos(), zeph::Vector3(0, 0, 100));
    EXPECT_FLOAT_EQ(link->GetScale().y, 2.5f);
    EXPECT_EQ(Eval("CatchEffect('nothing', 2, 3, 4, 0, 0, 0, 0)"), "n=1:0");
    // A segment count of 0 can't divide the length, so the scale stays at 1 and a link is still
    // created.
    ASSERT_TRUE(Run("h0 = CatchEffect('link', 0, 3, 4, 9, 0, 0, 0)"));
    EXPECT_FLOAT_EQ(gctest::RootEffect(1)->GetScale().y, 1.0f) << "no segments: unstretched";
    EXPECT_EQ(Eval("h0 ~= h"), "n=1:true");

    ASSERT_TRUE(Run("DeleteCatchEffect(h)"));
    ASSERT_EQ(gctest::RootEffectCount(), 1);
    EXPECT_EQ(gctest::RootEffect(0)->GetPos(), zeph::Vector3(0, 0, 100)) << "the other link stays";
    // h has already been deleted, h0 + 1000 was not handed out, and 0 is the failure value, so a
    // script may pass on a failed result unchecked.
    ASSERT_TRUE(Run("DeleteCatchEffect(h) DeleteCatchEffect(h0 + 1000) DeleteCatchEffect(0)"));
    EXPECT_EQ(gctest::RootEffectCount(), 1) << "stale and unknown handles do nothing";
    ASSERT_TRUE(Run("DeleteCatchEffect(h0)"));
    EXPECT_EQ(gctest::RootEffectCount(), 0);
}

TEST_F(ScriptFuncEffect, BeamChainIsRebuiltUpToTheFirstNonNumber)
{
    AddUnit(1)->SetPos(0, 0, 0);
    AddUnit(2)->SetPos(10, 0, 0);
    AddUnit(3)->SetPos(10, 10, 0);
    CConnectEffectMgr* chains = CConnectEffectMgr::GetInstance();
    ASSERT_TRUE(Run("DeadlyConnectEffect('beam', 10, {1, 2, 3}, 3)")) << m_strError;
    EXPECT_EQ(*chains->GetChain(1), (std::vector<uint64_t>{1, 2, 3}));
    // Three units give two beams, one between each pair of neighbours. The chain is stored under
    // its first unit's id, which is why GetChain(1) finds it.
    EXPECT_EQ(gctest::RootEffectCount(), 2);

    // The count argument decides how many ids are read, whatever the table holds.
    ASSERT_TRUE(Run("DeadlyConnectEffect('beam', 10, {2, 3}, 0)"));
    EXPECT_EQ(*chains->GetChain(1), (std::vector<uint64_t>{1, 2, 3})) << "count 0 removes nothing";
    EXPECT_EQ(gctest::RootEffectCount(), 2);

    // Reading stops at 'x', so the 3 behind it is lost as well. One id leaves no pair to join, and
    // the two effects under the root are those from the first call.
    ASSERT_TRUE(Run("DeadlyConnectEffect('beam', 10, {1, 'x', 3}, 3)"));
    EXPECT_EQ(*chains->GetChain(1), (std::vector<uint64_t>{1})) << "rebuilt with the first id only";
    EXPECT_EQ(gctest::RootEffectCount(), 2) << "and not drawn";
    // TearDown doesn't reset the chain manager, so the test removes its chain itself.
    chains->Remove(1);
}

TEST_F(ScriptFuncEffect, StretchAlongYTakesOnlySceneNodes)
{
    // The box is 10 high along y, from -5 to 5, so the distance 5 between (3, 4) and (0, 0) gives
    // 5 / 10 = 0.5. The effect's bounds are also 10 high; flat has height 0, and empty is given no
    // bounds.
    ref_ptr<zeph::CNode> box = zeph::CreateNode();
    box->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(0, -5, 0), zeph::Vector3(1, 5, 1)));
    ref_ptr<zeph::CNode> flat = zeph::CreateNode();
    flat->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(0, 2, 0), zeph::Vector3(1, 2, 1)));
    ref_ptr<zeph::CNode> empty = zeph::CreateNode();
    ref_ptr<zeph::CEffect> effect = CreateEffectByName("link");
    effect->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(0, 0, 0), zeph::Vector3(1, 10, 1)));
    SetGlobalObject("box", box.get(), box.get(), "CNode");
    SetGlobalObject("flat", flat.get(), flat.get(), "CNode");
    SetGlobalObject("empty", empty.get(), empty.get(), "CNode");
    SetGlobalObject("effect", effect.get(), effect.get(), "CEffect");
    luaex_pushusertype(L, CGameObj::Instance(), "CGameObj");
    lua_setglobal(L, "world");
    luaex_newuserdata(L, 16);  // a room GUID travels as a plain block
    lua_setglobal(L, "guid");

    const struct {
        const char* call;
        zeph::CNode* node;
        float scaleY;
    } cases[] = {
        {"SetEffectScaleY(box, 3, 4, 0, 0)", box.get(), 0.5f},
        {"SetEffectScaleY(box, nil, nil, nil, 2)", box.get(), std::sqrt(3.0f) / 2.0f},
        {"SetEffectScaleY(effect, 3, 4, 0, 0)", effect.get(), 0.5f},
        // No height to divide by: left alone rather than scaled by infinity.
        {"SetEffectScaleY(flat, 3, 4, 0, 0)", flat.get(), 1.0f},
        {"SetEffectScaleY(empty, 3, 4, 0, 0)", empty.get(), 1.0f},
        {"SetEffectScaleY(box, 3, 4, 0)", box.get(), 1.0f},
    };
    for (const auto& c : cases) {
        // Resetting the scale makes 1 mean "left alone", whatever the row before did to the same
        // node.
        c.node->SetScale(1, 1, 1);
        ASSERT_TRUE(Run(c.call)) << c.call << ": " << m_strError;
        EXPECT_FLOAT_EQ(c.node->GetScale().y, c.scaleY) << c.call;
    }
    // Refusing means returning without a Lua error. A plain block or an object of another class
    // must not be read as a node, because its memory is laid out differently.
    for (const char* refused : {"SetEffectScaleY(guid, 3, 4, 0, 1)", "SetEffectScaleY(world, 3, 4, 0, 1)",
                                "SetEffectScaleY(7, 3, 4, 0, 1)", "DeleteCatchEffect(guid)",
                                "DeleteCatchEffect(world)"}) {
        EXPECT_TRUE(Run(refused)) << refused << ": " << m_strError;
    }

    AddUnit(5);
    for (const char* value : {"guid", "world", "box", "effect"}) {
        // Run's result isn't checked; what counts is how many of the four values end up in unit
        // 5's hit list.
        Run(std::string("BulletEffectHittedSetValue(5, ") + value + ", 1, 2, 3, 4, 5, 6)");
    }
    const auto& hits = CGameObj::Instance()->m_mapBulletHits;
    // This has to be an ASSERT, because at(5) throws when the key is missing.
    ASSERT_EQ(hits.count(5), 1u);
    EXPECT_EQ(hits.at(5).size(), 1u) << "only the effect is bound: a plain node is no effect";
}

// 2^31 + 1 is a different unit when widened with its sign.
TEST_F(ScriptFuncEffect, HighIdsKeepTheirSignOnlyWhereNamed)
{
    // The low 32 bits are 0x80000001 in both. Read as a signed int that is -2147483647, and
    // widening it fills the upper half with ones; read as unsigned, the upper half stays zero.
    constexpr uint64_t kZeroExtended = 2147483649ull;
    constexpr uint64_t kSignExtended = 0xFFFFFFFF80000001ull;
    ref_ptr<zeph::CEffect> effect = CreateEffectByName("link");
    SetGlobalObject("effect", effect.get(), effect.get(), "CEffect");
    const std::string id = "2147483649";

    // Only the sign-extended unit exists at first, so a global that widens the id the other way
    // can't find it.
    AddUnit(kSignExtended);
    ASSERT_TRUE(Run("AddContinueEffect(" + id + ", 2, 1000, 0, 1)")) << m_strError;
    EXPECT_NE(GetContinueEffectMgr()->FindKinds(kSignExtended), nullptr);
    ASSERT_TRUE(Run("BulletEffectHittedSetValue(" + id + ", effect, 1, 2, 3, 4, 5, 6)"));
    EXPECT_EQ(CGameObj::Instance()->m_mapBulletHits.count(kSignExtended), 1u);
    EXPECT_EQ(Eval("CatchEffectTest('x', 0, 1, 1, 0, 0, 0, 0, " + id + ", 10, 10, 10)"), "n=0")
        << "the hook looks its unit up zero-extended";

    // The units are swapped so that each global is tested against the opposite one: the hook now
    // finds its unit, and AddContinueEffect doesn't mark it.
    CPlayerMgr::GetInstance()->DelAllPlayers();
    AddUnit(kZeroExtended);
    EXPECT_EQ(Eval("type(CatchEffectTest('x', 0, 1, 1, 0, 0, 0, 0, " + id + ", 10, 10, 10))"), "n=1:number");
    ASSERT_TRUE(Run("AddContinueEffect(" + id + ", 2, 1000, 0, 1)"));
    EXPECT_EQ(GetContinueEffectMgr()->FindKinds(kZeroExtended), nullptr);
}

}  // namespace
