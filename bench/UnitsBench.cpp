// Per-frame unit work at 200 units: Process with colour and scale changes running, look-ups by
// id and the table copy that walkers take.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "units/PlayerMgr.h"
#include "zeph.h"

namespace {

// Times three operations on a world of 200 registered units: advancing them by a frame, finding
// one by id and copying the whole table. Each benchmark builds its own fixture before its loop, so
// engine start-up and unit creation stay out of the measured time. The registry is a singleton,
// filled by the fixture's constructor and destroyed with it.
constexpr int kUnits = 200;

// An engine and a registry of 200 units, each with a long colour and scale change running.
class UnitWorldFixture {
public:
    UnitWorldFixture()
    {
        const std::string work = std::filesystem::temp_directory_path().string() + "/units_bench/";
        std::filesystem::create_directories(work);
        zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(work.c_str()), "bench", nullptr, true, false, 0);
        for (int i = 0; i < kUnits; ++i) {
            ref_ptr<CPlayer> unit(new CPlayer());
            // Ids run from 1000 to 1199 and match the registry key; the look-up benchmark relies
            // on this range.
            unit->SetID(1000 + i);
            CPlayerMgr::GetInstance()->AddPlayer(1000 + i, unit.get());
            m_vUnits.push_back(unit);
        }
        Restart();
    }
    // Drops the fixture's own references first, then empties and destroys the registry, and shuts
    // the engine down last, so no reference held here outlives it.
    ~UnitWorldFixture()
    {
        m_vUnits.clear();
        CPlayerMgr::GetInstance()->DelAllPlayers();
        CPlayerMgr::DestroyInstance();
        zeph::system_uninit();
    }
    void Restart()
    {
        for (const ref_ptr<CPlayer>& unit : m_vUnits) {
            unit->SetChgColor(1000000u, 0.0f, 1.0f, 0.5f, 0.25f);
            unit->SetChgScale(1000000u, 2.0f, 2.0f, 2.0f);
        }
    }
    std::vector<ref_ptr<CPlayer>> m_vUnits;
};

void BM_ProcessUnitsWithTimedChanges(benchmark::State& state)
{
    UnitWorldFixture world;
    int frames = 0;
    for (auto _ : state) {
        for (const ref_ptr<CPlayer>& unit : world.m_vUnits) unit->Process(16);
        zeph::GetTimer()->advance(16);
        // 50000 frames of 16 add up to 800000, short of the 1000000 given to each change.
        if (++frames == 50000) {  // keep the changes from running out
            state.PauseTiming();
            world.Restart();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_ProcessUnitsWithTimedChanges);

void BM_GetPlayerById(benchmark::State& state)
{
    UnitWorldFixture world;
    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    uint64_t id = 1000;
    for (auto _ : state) {
        ref_ptr<CPlayer> unit = registry->GetPlayerById(id);
        benchmark::DoNotOptimize(unit.get());
        // Wraps from 1199 back to 1000, so every look-up asks for a registered id.
        id = (id == 1000 + kUnits - 1) ? 1000 : id + 1;
    }
}
BENCHMARK(BM_GetPlayerById);

void BM_CopyPlayerMap(benchmark::State& state)
{
    UnitWorldFixture world;
    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    for (auto _ : state) {
        // A new map each time, so its destruction is timed too.
        CPlayerMgr::PlayerMap copy;
        registry->CopyPlayerMap(copy);
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_CopyPlayerMap);

}  // namespace
