// One lock-step frame of a battle through the real tick path: the navigation frames a battle
// server sends for one 50 ms frame are queued as the receive thread queues them, and EngineTick
// drains them to the navigation map, whose frame moves every walking unit; the world then glides
// each unit a quarter of the way and snaps it to the ground. Run at 50, 200 and 1000 units to show
// how a frame grows; a unit that arrives is sent back across the map, so every unit keeps walking.
// Reports the median and the 95th percentile of a frame beside the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Ludrack/map/GameData.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/MainTick.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/SystemEventMgr.h"
#include "kqv_frames.h"
#include "luaex.h"
#include "network/NetworkManager.h"
#include "support/LevelGround.h"
#include "support/TestFiles.h"
#include "units/PlayerMgr.h"
#include "win32_time.h"
#include "windows.h"
#include "zeph.h"

namespace {

constexpr int kMaskSide = 128;  // cells of one world unit
constexpr float kSpeed = 20.0f;  // world units a second: one a lock-step frame

std::atomic<uint32_t> g_uNow{100000};

// A battle world on loose files with a level ground, a navigation mask and walking units.
class LockstepWorld {
public:
    explicit LockstepWorld(int units)
    {
        m_strWork = (std::filesystem::temp_directory_path() / "lockstep_bench").string() + "/";
        std::filesystem::remove_all(m_strWork);
        std::filesystem::create_directories(m_strWork);
        SetWorkFolder(String(m_strWork.c_str()));
        Win32SetTestClock([] { return static_cast<DWORD>(g_uNow.load()); });
        zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(m_strWork.c_str()), "bench", nullptr, true,
                          false, 0);
        gctest::SetLevelGround(0.5f);
        L = luaex_newstate();
        luaL_openlibs(L);
        luaex_open(L);
        SystemEventMgr::Instance()->SetLuaState(L);
        RegisterScriptFunctions(L, &m_holder);

        CGameObj::Instance();  // made up front, as in the running module
        g_bLooseFiles = true;
        g_bDeferredInitPending = false;
        GetGameData()->initGameData();
        CGameObj* world = CGameObj::Instance();
        g_bLooseFiles = true;
        std::string mask = "0 0 1 " + std::to_string(kMaskSide) + " " + std::to_string(kMaskSide) + "\n";
        for (int row = 0; row < kMaskSide; ++row)
            for (int column = 0; column < kMaskSide; ++column)
                mask += std::to_string(column) + " " + std::to_string(row) + " 1\n";
        gctest::WriteFile(m_strWork + "data/maps/kmrv/navgrid.mask", mask);
        world->RtsMapInit();

        for (int i = 0; i < units; ++i) {
            const uint64_t id = 1000 + static_cast<uint64_t>(i);
            ref_ptr<CPlayer> unit(new CPlayer());
            unit->SetID(id);
            unit->SetInfo(2007, 100);
            unit->SetInfo(1046, 300);
            unit->SetScale(0.01f, 0.01f, 0.01f);
            const float row = 0.5f + static_cast<float>(i % (kMaskSide - 1));
            unit->SetPos(1.5f, row, 0.5f);
            CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
            m_vUnits.push_back({id, 1.5f, row, true});
        }
    }
    ~LockstepWorld()
    {
        CPlayerMgr::GetInstance()->DelAllPlayers();
        CPlayerMgr::DestroyInstance();
        DestroyGameData();
        CGameObj::Destroy();
        DestroyNetworkManager();
        DestroyRoleInfoMgr();
        SystemEventMgr::Destroy();
        luaex_close(L);
        SetCurrentTerrain(nullptr);
        zeph::system_uninit();
        ResetFrameState();
        Win32ClearTestClock();
        SetWorkFolder(String());
    }

    bool Ready() const { return CGameObj::Instance()->m_pRtsMap != nullptr && GetGameData()->IsDataReady(); }

    // The server's frames for one lock-step frame: a move order for every unit that stands, then
    // the frame's announcement.
    void QueueServerFrames()
    {
        const auto& targets = CGameObj::Instance()->m_mapMoveTarget;
        for (Walker& w : m_vUnits) {
            const auto it = targets.find(w.id);
            if (it != targets.end() && it->second.m_bActive) continue;
            float x = w.x, y = w.y;
            if (it != targets.end()) {
                x = it->second.m_fX;
                y = it->second.m_fY;
            }
            w.east = !w.east;
            const float toX = w.east ? kMaskSide - 1.5f : 1.5f;
            Queue(kqv::PackFrame(kqv::UnitMove{w.id, x, y, toX, y, kSpeed, 1}));
        }
        Queue(kqv::PackFrame(kqv::FrameAnnounce{++m_uFrame}));
    }

private:
    struct Walker {
        uint64_t id;
        float x, y;
        bool east;  // heading for the east edge next
    };
    static void Queue(const std::vector<uint8_t>& frame)
    {
        const uint16_t id = static_cast<uint16_t>(frame[2] | frame[3] << 8);
        GetNetworkManager()->QueueFrame(static_cast<uint16_t>(frame.size()), id, frame.data());
    }

    std::string m_strWork;
    lua_State* L = nullptr;
    ScriptFunc m_holder;
    std::vector<Walker> m_vUnits;
    uint32_t m_uFrame = 0;
};

void BM_LockstepFrame(benchmark::State& state)
{
    LockstepWorld world(static_cast<int>(state.range(0)));
    if (!world.Ready()) {
        state.SkipWithError("no navigation map or game data");
        return;
    }
    // Start every walk before measuring, so each measured frame moves every unit.
    for (int i = 0; i < 3; ++i) {
        world.QueueServerFrames();
        g_uNow.fetch_add(kqv::kFrameMs);
        EngineTick();
    }
    std::vector<double> samples;
    for (auto _ : state) {
        world.QueueServerFrames();
        g_uNow.fetch_add(kqv::kFrameMs);
        const auto start = std::chrono::steady_clock::now();
        EngineTick();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1e3);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p95_ms"] = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
    }
    // The share of units walking at the end: close to 1 shows that the frames moved them all.
    int walking = 0;
    for (const auto& [id, target] : CGameObj::Instance()->m_mapMoveTarget) walking += target.m_bActive ? 1 : 0;
    state.counters["walking"] = static_cast<double>(walking) / static_cast<double>(state.range(0));
    state.counters["battle_clock_ms"] = CGameObj::Instance()->m_uBattleClock;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LockstepFrame)->Arg(50)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
