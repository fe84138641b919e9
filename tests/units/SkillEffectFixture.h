#pragma once
// The units fixture with what the skill effect objects load: a level ground, an effect named
// "wave" that plays for ever, one named "ebb" that plays once for 100 ms, the hook's head and link models, and script handlers that record
// the hit events.
#include "UnitsFixture.h"
#include "core/SystemEventMgr.h"
#include "support/LevelGround.h"
#include "support/TestFiles.h"
#include "units/EffectConfig.h"

namespace unitstest {

class SkillEffectTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        gctest::SetLevelGround(0.0f);
        gctest::WriteFile(m_strWork + "data/engine/fx/wave.eff", "[effect]\nlife = 0\nloops = 0\n");
        gctest::WriteFile(m_strWork + "data/engine/fx/ebb.eff", "[effect]\nlife = 100\nloops = 1\n");
        WriteIni("ini/EngineData/Effect.ini", "7=fx/wave.eff\n8=fx/ebb.eff\n");
        WriteIni("ini/EngineData/EffectCombin.ini",
                 "[wave]\nEffectAmount=1\nEffect0=7\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n"
                 "[ebb]\nEffectAmount=1\nEffect0=8\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n");
        ASSERT_TRUE(LoadEffectConfig());
        const std::string hook = m_strWork + "data/engine/zorv/character/hero/hero_31/hook/";
        gctest::WriteFile(hook + "body.xml", "[model]\nbox = -0.2 -0.2 -0.5 0.2 0.2 0\n");
        gctest::WriteFile(hook + "body_1.xml", "[model]\nbox = -0.1 -0.1 -0.16 0.1 0.1 0.16\n");
        ASSERT_TRUE(Lua("function onHit(...) rec('hit', ...) end"));
        for (int event : {10005, 10014, 10031}) SystemEventMgr::Instance()->RegisterHandler(event, -1, "onHit");
    }
    void TearDown() override
    {
        SetCurrentTerrain(nullptr);
        UnitsTest::TearDown();
    }

    // A hittable unit (kind 1) with a box of the half size around (x, y).
    ref_ptr<CPlayer> AddTarget(uint64_t id, float x, float y, float halfSize = 0.5f, int camp = 0)
    {
        ref_ptr<CPlayer> unit = AddUnit(id, x, y, halfSize, 100, camp);
        unit->SetInfo(2101, 1);
        return unit;
    }
};

}  // namespace unitstest
