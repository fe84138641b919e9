// One lock-step frame of the running module: EngineTick after EngineInit on the sample's work
// folder (its start script, engine data and role configurations), with 50, 200 and 1000 units
// made from the sample's hero and creep configurations. Idle, nothing arrives; in battle, the
// test battle server on the loopback link sends every frame move orders for 1/20 of the units,
// MsgDamage for 1/20 and MsgState for 1/40, then the frame's announcement, and the tick runs once
// the receive thread has queued them all. Reports the median and the 95th percentile of a tick.
//
// The growth pair builds a 200-unit and a 1000-unit battle in turn, round by round (each first in
// every other round), and reports "ratio": the median over the rounds of the frame at 1000 units
// over the frame at 200 (each the median tick of its round, in the thread's CPU time). Linear
// growth is at most 5.
//
// The sample has no map: the navigation mask and a level ground stand in for the map loading
// that opens a battle, so that move orders walk and every walking unit is glided and snapped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchRounds.h"

#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/MainTick.h"
#include "MsgGeneration.pb.h"
#include "ModuleHost.h"
#include "kqv_frames.h"
#include "network/BattleHandshake.h"
#include "network/NetworkManager.h"
#include "peers/TestBattleServer.h"
#include "support/LevelGround.h"
#include "support/TestFiles.h"
#include "units/PlayerMgr.h"

namespace {

constexpr int kMaskSide = 64;     // cells of one world unit
constexpr float kSpeed = 10.0f;   // world units a second
constexpr uint32_t kUser = 4242;
constexpr uint32_t kLogin = 0x5150A11Cu;
constexpr uint64_t kFirstUnit = 100;
constexpr int kHeroConfig = 5001;
constexpr int kCreepConfig = 6001;
constexpr int kWarmFrames = 20;
constexpr int kMeasuredFrames = 200;

// The running module on a copy of the sample, with units and, in battle, a connected link.
class FrameWorld {
public:
    FrameWorld(int units, bool battle) : m_nUnits(units), m_bBattle(battle)
    {
        std::filesystem::copy(std::string(GC_SOURCE_DIR) + "/data/sample", m_host.Folder(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::string mask = "0 0 1 " + std::to_string(kMaskSide) + " " + std::to_string(kMaskSide) + "\n";
        for (int row = 0; row < kMaskSide; ++row)
            for (int column = 0; column < kMaskSide; ++column)
                mask += std::to_string(column) + " " + std::to_string(row) + " 1\n";
        m_host.WriteFile("data/maps/kmrv/navgrid.mask", mask);
        if (!m_host.Init(true) || !m_host.Tick(3)) return;
        gctest::SetLevelGround(0.5f);
        CGameObj* world = CGameObj::Instance();
        world->RtsMapInit();
        if (!world->m_pRtsMap) return;

        CPlayerMgr* registry = CPlayerMgr::GetInstance();
        for (int i = 0; i < units; ++i) {
            const uint64_t id = kFirstUnit + static_cast<uint64_t>(i);
            ref_ptr<CPlayer> unit = registry->CreatePlayerByConfig(id, i % 10 == 0 ? kHeroConfig : kCreepConfig);
            if (!unit) return;
            unit->SetLook(1);
            unit->SetInfo(2007, 100);
            unit->SetInfo(1046, 300);
            unit->SetPos(1.5f + static_cast<float>(i % (kMaskSide - 2)), 1.5f + static_cast<float>(i / (kMaskSide - 2)),
                         0.5f);
        }
        if (battle && !Connect()) return;
        m_bReady = true;
    }

    bool Ready() const { return m_bReady; }

    // One lock-step frame: the server's frames (in battle), then one tick on the advanced clock.
    // Gives the tick's time in milliseconds, or a negative value when the frames did not come.
    double Frame(double* cpuMs = nullptr)
    {
        if (m_bBattle && !SendFrame()) return -1.0;
        m_host.Advance(kqv::kFrameMs);
        const double cpuStart = benchrounds::ThreadSeconds();
        const auto start = std::chrono::steady_clock::now();
        const bool ticked = EngineTick();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (cpuMs) *cpuMs = (benchrounds::ThreadSeconds() - cpuStart) * 1e3;
        return ticked ? took.count() : -1.0;
    }

private:
    bool Connect()
    {
        if (ConnectBattleServer(*GetNetworkManager(), "127.0.0.1", m_server.Port(), kUser, kLogin) != BATTLE_CONNECTED)
            return false;
        if (!m_server.Accept()) return false;
        const auto record = m_server.NextFrame();
        return record && record->id == battlepeer::kConnectId;
    }

    uint64_t NextUnit() { return kFirstUnit + static_cast<uint64_t>(m_nNextUnit++ % m_nUnits); }

    bool SendFrame()
    {
        ++m_uFrame;
        const int share20 = std::max(1, m_nUnits / 20);
        const int share40 = std::max(1, m_nUnits / 40);
        size_t sent = 0;
        for (int i = 0; i < share20; ++i) {
            const uint64_t id = NextUnit();
            ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(id);
            const zeph::Vector3 at = unit ? unit->GetPos() : zeph::Vector3(1.5f, 1.5f, 0.0f);
            const float toX = at.x < kMaskSide / 2 ? kMaskSide - 1.5f : 1.5f;
            sent += m_server.SendNavigationFrame(kqv::UnitMove{id, at.x, at.y, toX, at.y, kSpeed, 1});
        }
        for (int i = 0; i < share20; ++i) {
            MsgDamage damage;
            damage.set_framenum(m_uFrame);
            damage.set_playerid(static_cast<uint32_t>(NextUnit()));
            damage.set_skill(1);
            damage.set_effect(1);
            MsgDamage::TargetInfo* target = damage.add_targetinfo();
            target->set_idtarget(static_cast<uint32_t>(NextUnit()));
            target->set_power(10);
            target->set_curlife(90);
            sent += m_server.SendGameFrame(10008, damage);
        }
        for (int i = 0; i < share40; ++i) {
            MsgState state;
            state.set_framenum(m_uFrame);
            state.set_playerid(NextUnit());
            MsgState::StateContent* content = state.add_statecontent();
            content->set_action(MsgState::acition_add);
            content->set_idstate(3);
            content->set_interval(500);
            content->set_power(1);
            content->set_nparam(0);
            content->set_wparam(0);
            content->set_timeleft(2000);
            content->set_idcreator(static_cast<uint32_t>(kFirstUnit));
            sent += m_server.SendGameFrame(10009, state);
        }
        sent += m_server.SendNavigationFrame(kqv::FrameAnnounce{m_uFrame});
        // The tick takes what the receive thread has queued by then: wait for all of it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (GetNetworkManager()->QueuedFrames() < sent) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        return true;
    }

    ModuleHost m_host;
    battlepeer::TestBattleServer m_server{kLogin};
    int m_nUnits;
    bool m_bBattle;
    bool m_bReady = false;
    int m_nNextUnit = 0;
    uint32_t m_uFrame = 0;
};

void RunFrames(benchmark::State& state, bool battle)
{
    const int units = static_cast<int>(state.range(0));
    std::vector<double> samples;
    for (auto _ : state) {
        FrameWorld world(units, battle);
        if (!world.Ready()) {
            state.SkipWithError("the module, its map or the battle link did not come up");
            return;
        }
        for (int i = 0; i < kWarmFrames; ++i) world.Frame();
        for (int i = 0; i < kMeasuredFrames; ++i) {
            const double ms = world.Frame();
            if (ms < 0) {
                state.SkipWithError("a frame did not arrive or the tick failed");
                return;
            }
            samples.push_back(ms);
        }
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p95_ms"] = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
    state.counters["per_unit_us"] = samples[samples.size() / 2] * 1000.0 / units;
}

void BM_FrameIdle(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameIdle)->Arg(50)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FrameInBattle(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameInBattle)->Arg(50)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The median tick of one battle of the given size, in CPU and wall milliseconds; false when the
// battle did not come up or a frame failed.
bool MedianBattleFrame(int units, double& cpuMs, double& wallMs)
{
    FrameWorld world(units, true);
    if (!world.Ready()) return false;
    for (int i = 0; i < kWarmFrames; ++i) world.Frame();
    std::vector<double> cpu, wall;
    for (int i = 0; i < kMeasuredFrames; ++i) {
        double c = 0;
        const double w = world.Frame(&c);
        if (w < 0) return false;
        cpu.push_back(c);
        wall.push_back(w);
    }
    cpuMs = benchrounds::Median(cpu);
    wallMs = benchrounds::Median(wall);
    return true;
}

void BM_FrameGrowthInBattle(benchmark::State& state)
{
    constexpr int kSmall = 200, kLarge = 1000;
    benchrounds::Rounds rounds;
    std::vector<double> wallRatios, wallSmalls, wallLarges;
    for (auto _ : state) {
        double cpuSmall = 0, wallSmall = 0, cpuLarge = 0, wallLarge = 0;
        const bool largeFirst = rounds.Count() % 2 == 0;
        bool ok = true;
        if (largeFirst) ok = MedianBattleFrame(kLarge, cpuLarge, wallLarge);
        ok = ok && MedianBattleFrame(kSmall, cpuSmall, wallSmall);
        if (ok && !largeFirst) ok = MedianBattleFrame(kLarge, cpuLarge, wallLarge);
        if (!ok) {
            state.SkipWithError("the module, its map or the battle link did not come up, or a frame failed");
            return;
        }
        rounds.Add(cpuLarge, cpuSmall);
        wallRatios.push_back(wallLarge / wallSmall);
        wallSmalls.push_back(wallSmall);
        wallLarges.push_back(wallLarge);
    }
    rounds.Report(state, "frame1000_ms", "frame200_ms", 1.0);
    // The wall clock for scale: on a loaded machine it carries the other work too.
    state.counters["wall_ratio"] = benchrounds::Median(wallRatios);
    state.counters["wall200_ms"] = benchrounds::Median(wallSmalls);
    state.counters["wall1000_ms"] = benchrounds::Median(wallLarges);
}
BENCHMARK(BM_FrameGrowthInBattle)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
