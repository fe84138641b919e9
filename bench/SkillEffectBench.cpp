// One frame of the skill effect objects among 200 units: 20 hit sweeps (each hit test walks a
// copy of the unit table) and 10 hooks, beside the same box tests over a flat array of 200
// boxes. Both run in the same iteration; the ratio is reported as a counter. The frames are
// 16 ms at speeds that lay no new segment or link, so what is measured is the per-frame walk,
// not the loading of models.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Ludrack/CurrentTerrain.h"
#include "core/ModuleGlobals.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "Ludrack/SkillEffectHit.h"
#include "Ludrack/SkillHook.h"
#include "zeph.h"

namespace {

constexpr int kUnits = 200;
constexpr int kSweeps = 20;
constexpr int kHooks = 10;
constexpr uint64_t kHeroId = 1000;

void Write(const std::filesystem::path& path, const char* text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class SkillEffectWorld {
public:
    SkillEffectWorld()
    {
        const std::filesystem::path work = std::filesystem::temp_directory_path() / "skill_effect_bench/";
        Write(work / "data/engine/fx/wave.eff", "[effect]\nlife = 0\nloops = 0\n");
        Write(work / "data/engine/zorv/character/hero/hero_31/hook/body.xml", "[model]\nbox = -0.2 -0.2 -0.5 0.2 0.2 0\n");
        Write(work / "data/engine/zorv/character/hero/hero_31/hook/body_1.xml", "[model]\nbox = -0.1 -0.1 -0.2 0.1 0.1 0.2\n");
        Write(work / "data/game/ini/EngineData/Effect.ini", "7=fx/wave.eff\n");
        Write(work / "data/game/ini/EngineData/EffectCombin.ini",
              "[wave]\nEffectAmount=1\nEffect0=7\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n");
        zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(work.string().c_str()), "bench", nullptr, true,
                          false, 0);
        SetWorkFolder(String(work.string().c_str()));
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
        }
        SetLocalHeroId(static_cast<uint32_t>(kHeroId));

        for (int i = 0; i < kSweeps; ++i) {
            const zeph::Vector3 start(static_cast<float>(i) * 9.0f, static_cast<float>(i % 10) * 10.0f + 2.5f, 0.0f);
            ref_ptr<CSkillEffectHit> sweep(new CSkillEffectHit());
            sweep->Start(start, start + zeph::Vector3(10, 0, 0), 0.001f, 10.0f, kHeroId, "wave", 3.0f, i, 0, 2, 0.0f);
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
        // The 5 piercing projectiles join the frame (and their boxes the flat pass) here.
        for (const ref_ptr<CPlayer>& unit : m_vUnits) m_vFlatBoxes.push_back(unit->GetWorldBoundingBox());
    }
    ~SkillEffectWorld()
    {
        m_vSweeps.clear();
        m_vHooks.clear();
        m_vUnits.clear();
        CPlayerMgr::GetInstance()->DelAllPlayers();
        CPlayerMgr::DestroyInstance();
        DestroyEffectConfig();
        zeph::system_uninit();
        SetWorkFolder(String());
    }

    void EffectFrame()
    {
        for (ref_ptr<CSkillHook>& hook : m_vHooks) hook->Update(16);
        for (ref_ptr<CSkillEffectHit>& sweep : m_vSweeps) sweep->Update(16);
    }
    int FlatPass() const
    {
        int hits = 0;
        for (const zeph::AxisAlignedBox& sweep : m_vSweepBoxes)
            for (const zeph::AxisAlignedBox& box : m_vFlatBoxes) hits += box.intersects(sweep) ? 1 : 0;
        return hits;
    }

private:
    std::vector<ref_ptr<CPlayer>> m_vUnits;
    std::vector<ref_ptr<CSkillEffectHit>> m_vSweeps;
    std::vector<ref_ptr<CSkillHook>> m_vHooks;
    std::vector<zeph::AxisAlignedBox> m_vSweepBoxes;
    std::vector<zeph::AxisAlignedBox> m_vFlatBoxes;
};

void BM_SkillEffectFrameBesideFlatBoxes(benchmark::State& state)
{
    SkillEffectWorld world;
    using Clock = std::chrono::steady_clock;
    double frameSeconds = 0, flatSeconds = 0;
    int hits = 0;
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
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameSeconds / n * 1e6;
    state.counters["flat_us"] = flatSeconds / n * 1e6;
    state.counters["ratio"] = flatSeconds > 0 ? frameSeconds / flatSeconds : 0;
    state.counters["flat_hits"] = hits;
}
BENCHMARK(BM_SkillEffectFrameBesideFlatBoxes)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
