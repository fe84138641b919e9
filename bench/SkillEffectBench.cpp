// One frame of the skill effect objects among 200 units: 20 hit sweeps, 10 hooks and 5
// piercing projectiles (each hit test walks a copy of the unit table), beside the same box
// tests over a flat array of 200 boxes. Both run in the same iteration; the ratio is reported
// as a counter. The frames are 16 ms at speeds that lay no new sweep segment or hook link, so
// the sweeps and hooks cost their per-frame walk; each projectile moves two steps a frame,
// laying two trail effects and running two hit tests, as it does in a battle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Ludrack/skills/PunctureHittedProces.h"
#include "Ludrack/skills/SkillEffectHit.h"
#include "Ludrack/skills/SkillHook.h"
#include "core/ModuleGlobals.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "units/UnitHitTest.h"
#include "win32_time.h"
#include "zeph.h"
#include "zeph_scene.h"

namespace {

constexpr int kUnits = 200;
constexpr int kSweeps = 20;
constexpr int kHooks = 10;
constexpr int kPunctures = 5;
constexpr float kStep = 1.0f;
constexpr int kPunctureTestsPerFrame = 2;  // one test after the first step, one at the end
constexpr float kRowEnd = 195.0f;          // past the last unit of a row
constexpr uint64_t kHeroId = 1000;
DWORD s_uNow = 100000;

void Write(const std::filesystem::path& path, const char* text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

struct FlatUnit {
    zeph::AxisAlignedBox box;
    int kind, life, camp, noHit;
};

class SkillEffectWorld {
public:
    SkillEffectWorld()
    {
        const std::filesystem::path work = std::filesystem::temp_directory_path() / "skill_effect_bench/";
        Write(work / "data/engine/fx/wave.eff", "[effect]\nlife = 0\nloops = 0\n");
        Write(work / "data/engine/fx/bolt.eff", "[effect]\nlife = 100\n");
        Write(work / "data/engine/zorv/character/hero/hero_31/hook/body.xml", "[model]\nbox = -0.2 -0.2 -0.5 0.2 0.2 0\n");
        Write(work / "data/engine/zorv/character/hero/hero_31/hook/body_1.xml", "[model]\nbox = -0.1 -0.1 -0.2 0.1 0.1 0.2\n");
        Write(work / "data/game/ini/EngineData/Effect.ini", "7=fx/wave.eff\n1=fx/bolt.eff\n");
        Write(work / "data/game/ini/EngineData/EffectCombin.ini",
              "[wave]\nEffectAmount=1\nEffect0=7\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n"
              "[Bolt]\nEffectAmount=1\nEffect0=1\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n");
        zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(work.string().c_str()), "bench", nullptr, true,
                          false, 0);
        SetWorkFolder(String(work.string().c_str()));
        Win32SetTestClock([] { return s_uNow; });
        LoadEffectConfig();

        for (int i = 0; i < kUnits; ++i) {
            ref_ptr<CPlayer> unit(new CPlayer());
            unit->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-1, -1, 0), zeph::Vector3(1, 1, 2)));
            // A battle's spread: a 20 x 10 grid 10 apart.
            unit->SetPos(static_cast<float>(i % 20) * 10.0f, static_cast<float>(i / 20) * 10.0f, 0.0f);
            unit->SetInfo(2101, i < 10 ? 1 : 2);
            unit->SetInfo(1044, 1 + i % 2);
            unit->SetInfo(2007, 100);
            unit->SetID(kHeroId + i);
            CPlayerMgr::GetInstance()->AddPlayer(kHeroId + i, unit.get());
            m_vUnits.push_back(unit);
            m_vFlat.push_back({unit->GetWorldBoundingBox(), unit->GetInfoInt(2101), 100, unit->GetInfoInt(1044), 0});
        }
        SetLocalHeroId(static_cast<uint32_t>(kHeroId));

        for (int i = 0; i < kSweeps; ++i) {
            const zeph::Vector3 start(static_cast<float>(i) * 9.0f, static_cast<float>(i % 10) * 10.0f + 2.5f, 0.0f);
            ref_ptr<CSkillEffectHit> sweep(new CSkillEffectHit());
            sweep->Start(start, start + zeph::Vector3(10, 0, 0), 0.001f, 10.0f, kHeroId, "wave", 3.0f, i, 0,
                         kHitOtherCamps, 0.0f);
            sweep->Update(1);  // the first segment
            m_vSweeps.push_back(sweep);
            m_vSweepBoxes.push_back(sweep->GetSweepNode()->GetWorldBoundingBox());
        }
        for (int i = 0; i < kHooks; ++i) {
            const zeph::Vector3 start(static_cast<float>(i) * 20.0f, 50.0f, 1.0f);
            ref_ptr<CSkillHook> hook(new CSkillHook());
            hook->Start(start + zeph::Vector3(0, 30, 0), start, 0.001f, 30.0f, kHeroId + i, 0.001f);
            hook->Update(1);  // the first link
            m_vHooks.push_back(hook);
        }
        // Each projectile belongs to the first unit of a row and runs along that row.
        for (int p = 0; p < kPunctures; ++p) {
            m_vPunctures.push_back(nullptr);
            m_vTargetX.push_back(0);
            Restart(p);
        }
    }
    ~SkillEffectWorld()
    {
        m_vSweeps.clear();
        m_vHooks.clear();
        m_vPunctures.clear();
        m_vUnits.clear();
        zeph::GetSceneManager(0)->GetRootNode()->RemoveAllChildren();
        CPlayerMgr::GetInstance()->DelAllPlayers();
        CPlayerMgr::DestroyInstance();
        DestroyEffectConfig();
        SetLocalHeroId(0);
        Win32ClearTestClock();
        zeph::system_uninit();
        SetWorkFolder(String());
    }

    void EffectFrame()
    {
        for (ref_ptr<CSkillHook>& hook : m_vHooks) hook->Update(16);
        for (ref_ptr<CSkillEffectHit>& sweep : m_vSweeps) sweep->Update(16);
        for (int p = 0; p < kPunctures; ++p) {
            // Only the owner's client tests: each projectile is the local hero's in turn.
            SetLocalHeroId(static_cast<uint32_t>(PunctureOwner(p)));
            m_vTargetX[p] += 2.0f * kStep;
            if (m_vTargetX[p] > kRowEnd) Restart(p);
            m_vPunctures[p]->Update(m_vTargetX[p], RowY(p), 0);
        }
        SetLocalHeroId(static_cast<uint32_t>(kHeroId));
    }
    // The sweeps' and the projectiles' tests with the same unit filter over plain boxes.
    size_t FlatPass() const
    {
        size_t hits = 0;
        for (const zeph::AxisAlignedBox& box : m_vSweepBoxes) hits += FlatTest(box, 0, m_vFlat[0].camp);
        for (int p = 0; p < kPunctures; ++p) {
            const zeph::AxisAlignedBox box = m_vPunctures[p]->GetHitNode()->GetWorldBoundingBox();
            const int owner = static_cast<int>(PunctureOwner(p) - kHeroId);
            for (int t = 0; t < kPunctureTestsPerFrame; ++t) hits += FlatTest(box, owner, m_vFlat[owner].camp);
        }
        return hits;
    }

private:
    static uint64_t PunctureOwner(int p) { return kHeroId + static_cast<uint64_t>(p) * 20; }
    static float RowY(int p) { return static_cast<float>(p) * 10.0f; }
    size_t FlatTest(const zeph::AxisAlignedBox& box, int owner, int localCamp) const
    {
        size_t hits = 0;
        for (int i = 0; i < kUnits; ++i) {
            const FlatUnit& u = m_vFlat[i];
            if (i == owner || (u.kind != 1 && u.kind != 2) || u.life <= 0 || u.noHit != 0) continue;
            if (!PassesCampFilter(kHitOtherCamps, u.camp, localCamp)) continue;
            if (u.box.intersects(box)) ++hits;
        }
        return hits;
    }
    // Back to the start of its row once a projectile has crossed the units: the half step first,
    // so that every later frame lays two steps.
    void Restart(int p)
    {
        ref_ptr<CPunctureHittedProces> process(new CPunctureHittedProces());
        process->Init(PunctureOwner(p), p, 0, "Bolt", kStep, 0.5f, zeph::Vector3(0, RowY(p), 0));
        SetLocalHeroId(static_cast<uint32_t>(PunctureOwner(p)));
        process->Update(0.5f, RowY(p), 0);
        m_vPunctures[p] = process;
        m_vTargetX[p] = 0.5f;
    }

    std::vector<ref_ptr<CPlayer>> m_vUnits;
    std::vector<ref_ptr<CSkillEffectHit>> m_vSweeps;
    std::vector<ref_ptr<CSkillHook>> m_vHooks;
    std::vector<ref_ptr<CPunctureHittedProces>> m_vPunctures;
    std::vector<float> m_vTargetX;
    std::vector<zeph::AxisAlignedBox> m_vSweepBoxes;
    std::vector<FlatUnit> m_vFlat;
};

void BM_SkillEffectFrameBesideFlatBoxes(benchmark::State& state)
{
    SkillEffectWorld world;
    using Clock = std::chrono::steady_clock;
    double frameSeconds = 0, flatSeconds = 0;
    size_t hits = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        world.EffectFrame();
        const Clock::time_point t1 = Clock::now();
        hits = world.FlatPass();
        benchmark::DoNotOptimize(hits);
        const Clock::time_point t2 = Clock::now();
        frameSeconds += std::chrono::duration<double>(t1 - t0).count();
        flatSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // The laid trails end by themselves, outside the measured frame.
        s_uNow += 16;
        zeph::GetSystem()->Process(16);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameSeconds / n * 1e6;
    state.counters["flat_us"] = flatSeconds / n * 1e6;
    state.counters["ratio"] = flatSeconds > 0 ? frameSeconds / flatSeconds : 0;
    state.counters["flat_hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_SkillEffectFrameBesideFlatBoxes)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
