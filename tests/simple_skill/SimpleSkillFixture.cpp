/*
 * Runs the simple-skill manager on a started engine with a clock that only the tests move. SetUp
 * writes the effect and sound files and loads the effect configuration; a test then loads a skill
 * table, adds recording units and plays actions on them. Time passes by adding to s_uNow or
 * through Frame, which also lets the engine process the same span. TearDown destroys the manager
 * and the units before the engine and gives the real clock back at the end.
 */
#include "SimpleSkillFixture.h"

#include "Ludrack/world/GameObj.h"
#include "core/ModuleGlobals.h"
#include "support/TestFiles.h"
#include "units/EffectConfig.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "win32_time.h"

namespace simpleskilltest {

// Static because the clock is installed as a lambda without captures, which can't reach a member
// of the fixture object.
DWORD SimpleSkillTest::s_uNow = 0;

namespace {
// The stored hero id never goes back to 0; an id no test registers stands for "none".
constexpr uint32_t kNoUnit = 0xFFFFFFFFu;

const char* const kEffectNames[] = {"Own", "Other", "ArrowA", "ArrowB", "Common_blueDamage_AD", "Common_redDamage_AD"};
}  // namespace

void SimpleSkillTest::SetUp()
{
    m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/simple_skill_work");
    ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(m_strWork.c_str()), "engine", nullptr,
                                  true, false, 0));
    SetWorkFolder(String(m_strWork.c_str()));
    s_uNow = 50000;
    // From here on the code under test reads s_uNow as its time, so a delay ends only when a test
    // advances it.
    Win32SetTestClock([] { return s_uNow; });
    SetLocalHeroId(kNoUnit);

    gctest::WriteFile(m_strWork + "data/engine/fx/long.eff", "[effect]\nlife = 60000\n");
    gctest::WriteFile(m_strWork + "data/engine/sound/a.wav", "RIFF");
    gctest::WriteFile(m_strWork + "data/engine/sound/b.wav", "RIFF");
    gctest::WriteFile(m_strWork + "data/game/ini/EngineData/Effect.ini", "1=fx/long.eff\n");
    std::string combined;
    // Every name gets the same combined effect of one part: number 1, which the index file above
    // maps to fx/long.eff. The index is loaded first, the combinations after it.
    for (const char* name : kEffectNames)
        combined += std::string("[") + name + "]\nEffectAmount=1\nEffect0=1\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n";
    gctest::WriteFile(m_strWork + "data/game/ini/EngineData/EffectCombin.ini", combined);
    ASSERT_TRUE(GetEffectConfig()->LoadResourceIndex("ini/EngineData/Effect.ini"));
    ASSERT_TRUE(GetEffectConfig()->LoadCombinedEffects("ini/EngineData/EffectCombin.ini"));

    m_pMgr = CSimpleSkillMgr::GetInstance();
    // A fixed seed makes random choices come out the same in each run.
    m_pMgr->SeedRandom(1);
    CHeadTopMgr::GetInstance()->SetShowBloodType(1);
    zeph::GetPlayedSounds().Clear();
}

void SimpleSkillTest::TearDown()
{
    CSimpleSkillMgr::DestroyInstance();
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    CGameObj::Destroy();
    DestroyEffectConfig();
    zeph::system_uninit();
    // The test clock stays in place until everything that might still read the time is gone.
    Win32ClearTestClock();
    SetWorkFolder(String());
}

void SimpleSkillTest::LoadTable(const std::string& text)
{
    gctest::WriteFile(m_strWork + "data/game/ini/SimpleSkill.ini", text);
    ASSERT_TRUE(m_pMgr->LoadSimpleSkillIni());
}

// The unit goes both into the registry, where it is found by id, and under the scene root. Its id
// is set before it is registered under that same id. Camp and life are stored as the info values
// 1044 and 2007.
ref_ptr<RecordingUnit> SimpleSkillTest::AddUnit(uint64_t id, float x, float y, int camp, int life)
{
    ref_ptr<RecordingUnit> unit(new RecordingUnit());
    unit->SetPos(x, y, 0);
    unit->SetInfo(1044, camp);
    unit->SetInfo(2007, life);
    unit->SetInfo(2101, 2);
    unit->addSocket("v_hit", zeph::Vector3(0, 0, 1));
    unit->addSocket("v_mark", zeph::Vector3(0, 0, 2));
    unit->addSocket("v_l_weapon", zeph::Vector3(-0.5f, 0, 1));
    unit->SetID(id);
    CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
    zeph::GetSceneManager(0)->GetRootNode()->AddChild(unit.get());
    return unit;
}

// Looks at direct children only. With a null name every effect counts; otherwise only those whose
// "effectName" matches, and an effect without that entry is left out.
std::vector<zeph::CEffect*> SimpleSkillTest::EffectsUnder(zeph::CNode* node, const char* name)
{
    std::vector<zeph::CEffect*> found;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        auto* effect = dynamic_cast<zeph::CEffect*>(node->GetChild(i));
        if (!effect) continue;
        const zeph::Any* effectName = effect->GetUserData("effectName");
        if (!name || (effectName && effectName->getString() == name)) found.push_back(effect);
    }
    return found;
}

void SimpleSkillTest::Frame(unsigned int ms)
{
    // The clock moves before the engine processes the frame, so code run in it already sees the
    // new time.
    s_uNow += ms;
    zeph::GetSystem()->Process(ms);
}

}  // namespace simpleskilltest
