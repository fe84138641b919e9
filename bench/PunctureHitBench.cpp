// Five piercing projectiles among 200 units beside the same box tests over a flat array of 200
// boxes, in the same iteration, the ratio reported as a counter: a frame in which each lays two
// trail steps and runs two hit tests (each over a copy of the unit table), and a frame of the
// hit tests alone (the projectiles stand, one test each).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "support/TestFiles.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "Ludrack/PunctureHittedProces.h"
#include "units/UnitHitTest.h"
#include "win32_time.h"
#include "zeph.h"
#include "zeph_scene.h"

namespace {

constexpr int kUnits = 200;
constexpr int kPunctures = 5;
constexpr float kStep = 1.0f;
constexpr int kTestsPerFrame = 2;  // two steps a frame: one test after the first, one at the end
DWORD s_uNow = 100000;

struct FlatUnit {
    zeph::AxisAlignedBox box;
    int kind, life, camp, noHit;
};

class PunctureWorld {
public:
    PunctureWorld()
    {
        const std::string work = std::filesystem::temp_directory_path().string() + "/puncture_bench/";
        std::filesystem::create_directories(work);
        zeph::system_init(nullptr, 1024, 768, false, nullptr, 1, String(work.c_str()), "bench", nullptr, true, false, 0);
        SetWorkFolder(String(work.c_str()));
        Win32SetTestClock([] { return s_uNow; });
        gctest::WriteFile(work + "data/engine/fx/bolt.eff", "[effect]\nlife = 100\n");
        gctest::WriteFile(work + "data/game/ini/EngineData/Effect.ini", "1=fx/bolt.eff\n");
        gctest::WriteFile(work + "data/game/ini/EngineData/EffectCombin.ini",
                          "[Bolt]\nEffectAmount=1\nEffect0=1\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n");
        LoadEffectConfig();

        for (int i = 0; i < kUnits; ++i) {
            ref_ptr<CPlayer> unit(new CPlayer());
            unit->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-1, -1, 0), zeph::Vector3(1, 1, 2)));
            // Rows along x that the projectiles run through.
            unit->SetPos(zeph::Vector3(static_cast<float>(i % 40) * 3.0f, static_cast<float>(i / 40) * 4.0f, 0));
            unit->SetInfo(2101, i % 7 == 0 ? 1 : 2);
            unit->SetInfo(1044, i < kPunctures ? 1 : 1 + i % 2);
            unit->SetInfo(2007, 100);
            unit->SetID(1000 + i);
            CPlayerMgr::GetInstance()->AddPlayer(1000 + i, unit.get());
            m_vFlat.push_back({unit->GetWorldBoundingBox(), unit->GetInfoInt(2101), 100, unit->GetInfoInt(1044), 0});
        }
        for (int p = 0; p < kPunctures; ++p) {
            ref_ptr<CPunctureHittedProces> process(new CPunctureHittedProces());
            process->Init(1000 + p, p, 0, "Bolt", kStep, 0.5f, zeph::Vector3(0, static_cast<float>(p) * 4.0f, 0));
            m_vProcesses.push_back(process);
            m_vTargetX.push_back(0.5f);
            SetLocalHeroId(1000 + p);
            process->Update(0.5f, static_cast<float>(p) * 4.0f, 0);  // the half step: now two steps a frame
        }
    }
    ~PunctureWorld()
    {
        m_vProcesses.clear();
        zeph::GetSceneManager(0)->GetRootNode()->RemoveAllChildren();
        CPlayerMgr::GetInstance()->DelAllPlayers();
        CPlayerMgr::DestroyInstance();
        DestroyEffectConfig();
        SetLocalHeroId(0);
        Win32ClearTestClock();
        zeph::system_uninit();
        SetWorkFolder(String());
    }

    // Standing projectiles: only the end-of-frame test runs.
    void HitTestFrame()
    {
        for (int p = 0; p < kPunctures; ++p) {
            SetLocalHeroId(1000 + p);
            m_vProcesses[p]->Update(m_vTargetX[p], static_cast<float>(p) * 4.0f, 0);
        }
    }
    void PunctureFrame()
    {
        for (int p = 0; p < kPunctures; ++p) {
            // Only the owner's client tests: each projectile is the local hero's in turn.
            SetLocalHeroId(1000 + p);
            m_vTargetX[p] += 2.0f * kStep;
            if (m_vTargetX[p] > 115.0f) Restart(p);
            m_vProcesses[p]->Update(m_vTargetX[p], static_cast<float>(p) * 4.0f, 0);
        }
    }
    size_t FlatPass(int testsPerProjectile) const
    {
        size_t hits = 0;
        for (int p = 0; p < kPunctures; ++p) {
            const zeph::AxisAlignedBox box = m_vProcesses[p]->GetHitNode()->GetWorldBoundingBox();
            for (int t = 0; t < testsPerProjectile; ++t) {
                for (int i = 0; i < kUnits; ++i) {
                    const FlatUnit& u = m_vFlat[i];
                    if (i == p || (u.kind != 1 && u.kind != 2) || u.life <= 0 || u.noHit != 0) continue;
                    if (!PassesCampFilter(kHitOtherCamps, u.camp, 1)) continue;
                    if (u.box.intersects(box)) ++hits;
                }
            }
        }
        return hits;
    }
    // Back to the start of its row once a projectile has crossed the units.
    void Restart(int p)
    {
        ref_ptr<CPunctureHittedProces> process(new CPunctureHittedProces());
        process->Init(1000 + p, p, 0, "Bolt", kStep, 0.5f, zeph::Vector3(0, static_cast<float>(p) * 4.0f, 0));
        process->Update(0.5f, static_cast<float>(p) * 4.0f, 0);
        m_vProcesses[p] = process;
        m_vTargetX[p] = 0.5f + 2.0f * kStep;
    }

    std::vector<ref_ptr<CPunctureHittedProces>> m_vProcesses;
    std::vector<float> m_vTargetX;
    std::vector<FlatUnit> m_vFlat;
};

template <bool kMoving>
void RunBesideFlat(benchmark::State& state)
{
    PunctureWorld world;
    using Clock = std::chrono::steady_clock;
    double punctureSeconds = 0, flatSeconds = 0;
    size_t flatHits = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (kMoving) world.PunctureFrame();
        else world.HitTestFrame();
        const Clock::time_point t1 = Clock::now();
        flatHits += world.FlatPass(kMoving ? kTestsPerFrame : 1);
        const Clock::time_point t2 = Clock::now();
        punctureSeconds += std::chrono::duration<double>(t1 - t0).count();
        flatSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // The laid trail ends by itself, outside the measured frame.
        s_uNow += 16;
        zeph::GetSystem()->Process(16);
    }
    benchmark::DoNotOptimize(flatHits);
    const double n = static_cast<double>(state.iterations());
    state.counters["puncture_us"] = punctureSeconds / n * 1e6;
    state.counters["flat_us"] = flatSeconds / n * 1e6;
    state.counters["ratio"] = flatSeconds > 0 ? punctureSeconds / flatSeconds : 0;
}

void BM_PunctureFrameBesideFlatBoxTests(benchmark::State& state) { RunBesideFlat<true>(state); }
void BM_PunctureHitTestsBesideFlatBoxTests(benchmark::State& state) { RunBesideFlat<false>(state); }
BENCHMARK(BM_PunctureFrameBesideFlatBoxTests)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PunctureHitTestsBesideFlatBoxTests)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
