// The fog of war's hot steps, each beside a plain reference timed in the same rounds:
// - one worker pass (10 heroes and 100 other sources with line of sight on the 256 x 256 grid)
//   beside a plain flood of the same cells, which visits each revealed cell once (ratio), and
//   beside a ray march of every cell of every circle (raymarch_ms);
// - the per-frame display step while the blend moves, beside a pass that writes both textures
//   without blend or smoothing;
// - the display step while a request is out and the displayed grid stays as it is, beside the
//   same plain writes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "BenchRounds.h"
#include "fog/WarfogOpen.h"
#include "fog/WarfogState.h"
#include "support/FogSpreadOracle.h"
#include "zeph_system.h"
#include "zeph_terrain.h"
#include "zeph_texture.h"

namespace {

constexpr int kGrid = 256;
constexpr int kMapCells = 64;  // of 2 world units: 128 x 128 world units, 0.5 per fog cell
constexpr float kCellSize = 2.0f;
constexpr float kFogCell = 0.5f;
constexpr uint8_t kLevel0 = 30;

ref_ptr<zeph::CTerrain> BenchTerrain()
{
    auto* map = new zeph::CHeightMap(kMapCells, kMapCells, kCellSize, 0.0f, 0.0f);
    for (int i = 0; i < kMapCells; ++i) {
        if (i % 16 != 7) map->SetCellData(i, 32, 0x40);   // a wall with gaps
        if (i > 8 && i < 20) map->SetCellData(i, 12, 0x800);  // a strip of bushes
    }
    for (int i = 48; i <= 56; ++i)
        for (int j = 48; j <= 56; ++j) map->SetCornerHeight(i, j, 10.0f);  // high ground
    return new zeph::CTerrain(map);
}

std::vector<WarfogRequest> Requests()
{
    std::vector<WarfogRequest> list;
    uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 110; ++i) {
        const float x = static_cast<float>(next() % 12800) / 100.0f;
        const float y = static_cast<float>(next() % 12800) / 100.0f;
        list.push_back({1, x, y, 0.0f, i < 10 ? 12.0f : 8.0f, 1.5f});
    }
    return list;
}

// The plain reference: every cell of every circle marched to from the request's cell, one
// step of a cell at a time, stopping at the first cell that stops sight.
struct RayMarch {
    std::vector<float> heights;
    std::vector<uint8_t> classes;
    std::vector<uint8_t> out;
    explicit RayMarch(const zeph::CTerrain* terrain) : heights(kGrid * kGrid), classes(kGrid * kGrid), out(kGrid * kGrid)
    {
        const zeph::CHeightMap* map = terrain->GetHeightMap();
        for (int x = 0; x < kGrid; ++x)
            for (int y = 0; y < kGrid; ++y) {
                const float sx = x * kFogCell, sy = y * kFogCell;
                heights[x * kGrid + y] = map->GetHeight(sx, sy);
                const uint16_t bits = map->GetData(sx, sy);
                classes[x * kGrid + y] = (bits & 0x40) ? 1 : (bits & 0x800) ? 2 : 0;
            }
    }
    void Pass(const std::vector<WarfogRequest>& requests)
    {
        std::fill(out.begin(), out.end(), kLevel0);
        for (const WarfogRequest& r : requests) {
            const int cx = static_cast<int>(r.x / kFogCell), cy = static_cast<int>(r.y / kFogCell);
            const int reach = static_cast<int>(std::ceil(r.radius / kFogCell));
            const uint8_t originClass = classes[cx * kGrid + cy];
            for (int x = std::max(0, cx - reach - 2); x <= std::min(kGrid - 1, cx + reach + 2); ++x)
                for (int y = std::max(0, cy - reach - 2); y <= std::min(kGrid - 1, cy + reach + 2); ++y) {
                    const float dx = static_cast<float>(x - cx), dy = static_cast<float>(y - cy);
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d > reach + 2) continue;
                    const int steps = static_cast<int>(std::ceil(d));
                    bool seen = true;
                    for (int s = 1; s < steps && seen; ++s) {
                        const int mx = cx + static_cast<int>(std::lround(dx * s / steps));
                        const int my = cy + static_cast<int>(std::lround(dy * s / steps));
                        const size_t i = static_cast<size_t>(mx) * kGrid + my;
                        const uint8_t c = classes[i];
                        if (heights[i] - r.eyeHeight >= r.tolerance || (originClass == 2 ? c == 1 : c != 0)) seen = false;
                    }
                    if (!seen) continue;
                    const float alpha = d <= reach - 2 ? 1.0f : std::clamp(1.0f - (d - (reach - 2)) / 4.0f, 0.0f, 1.0f);
                    uint8_t& cell = out[static_cast<size_t>(x) * kGrid + y];
                    cell = std::max(cell, static_cast<uint8_t>(alpha * 255));
                }
        }
    }
};

// The floor of any line of sight: the cells a pass revealed, given beforehand, flooded from each
// request's cell through their 8 neighbours, each taken once and given its alpha (looked up by
// its squared distance in a table made beforehand).
class Flood {
public:
    // revealed: per request, the indices (x * H + y) of the cells its line of sight revealed.
    Flood(const std::vector<WarfogRequest>& requests, const std::vector<std::vector<uint32_t>>& revealed)
        : m_vOut(kGrid * kGrid)
    {
        size_t most = 0;
        for (size_t r = 0; r < requests.size(); ++r) {
            if (revealed[r].empty()) continue;
            Area area;
            area.reach = static_cast<int>(std::ceil(requests[r].radius / kFogCell));
            area.originX = static_cast<int>(revealed[r].front() / kGrid);
            area.originY = static_cast<int>(revealed[r].front() % kGrid);
            const int outer = area.reach + 2;
            area.x0 = area.originX - outer - 1;
            area.y0 = area.originY - outer - 1;
            area.side = 2 * outer + 3;
            area.member.assign(static_cast<size_t>(area.side) * area.side, 0);
            for (int d2 = 0; d2 <= outer * outer; ++d2) area.alpha.push_back(WarfogAlphaByte(d2, area.reach));
            for (uint32_t i : revealed[r]) area.member[area.Local(static_cast<int>(i / kGrid), static_cast<int>(i % kGrid))] = 1;
            most = std::max(most, revealed[r].size());
            m_vAreas.push_back(std::move(area));
        }
        m_vStack.resize(most);
    }
    void Pass()
    {
        std::fill(m_vOut.begin(), m_vOut.end(), kLevel0);
        uint8_t* out = m_vOut.data();
        for (Area& area : m_vAreas) {
            m_vWork = area.member;
            uint8_t* work = m_vWork.data();
            const int side = area.side;
            const int around[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
            // Each cell is pushed once, when it is first seen, so the stack never holds more than
            // the request's cells.
            Cell* stack = m_vStack.data();
            Cell* top = stack;
            work[area.Local(area.originX, area.originY)] = 0;
            *top++ = {area.originX - area.x0, area.originY - area.y0};
            while (top != stack) {
                const Cell c = *--top;
                const int dx = c.x + area.x0 - area.originX, dy = c.y + area.y0 - area.originY;
                uint8_t& cell = out[static_cast<size_t>(c.x + area.x0) * kGrid + static_cast<size_t>(c.y + area.y0)];
                cell = std::max(cell, area.alpha[static_cast<size_t>(dx * dx + dy * dy)]);
                for (const auto& step : around) {
                    const int nx = c.x + step[0], ny = c.y + step[1];
                    uint8_t& next = work[nx * side + ny];
                    if (next) {
                        next = 0;
                        *top++ = {nx, ny};
                    }
                }
            }
        }
    }
    const std::vector<uint8_t>& Out() const { return m_vOut; }

private:
    struct Cell {
        int x, y;  // in the area
    };
    struct Area {
        int originX, originY, reach, x0, y0, side;
        std::vector<uint8_t> member;  // side x side, a margin of non-members all round
        std::vector<uint8_t> alpha;   // by squared distance from the request's cell
        int Local(int x, int y) const { return (x - x0) * side + (y - y0); }
    };
    std::vector<Area> m_vAreas;
    std::vector<uint8_t> m_vOut, m_vWork;
    std::vector<Cell> m_vStack;
};

void BM_FogWorkerPassBesideFlood(benchmark::State& state)
{
    ref_ptr<zeph::CTerrain> terrain = BenchTerrain();
    CWarfogOpen worker(terrain.get(), 0.12f, 0.4f, 1.0f, kGrid, kGrid);
    const std::vector<WarfogRequest> requests = Requests();
    worker.RequestList() = requests;
    gctest::FogSpreadOracle oracle(terrain.get(), 0.12f, kGrid, kGrid);
    std::vector<std::vector<uint32_t>> revealed;
    const std::vector<uint8_t> expected = oracle.Pass(requests, &revealed);
    Flood flood(requests, revealed);
    RayMarch march(terrain.get());
    worker.ComputePass();
    flood.Pass();
    if (std::memcmp(worker.OutputGrid(), expected.data(), expected.size()) != 0 || flood.Out() != expected) {
        state.SkipWithError("the pass, its first form and the flood do not give the same grid");
        return;
    }
    size_t cells = 0;
    for (const auto& list : revealed) cells += list.size();

    benchrounds::Rounds rounds;
    std::vector<double> marchRatios;
    for (auto _ : state) {
        const double pass = rounds.Run([&] { worker.ComputePass(); }, [&] { flood.Pass(); });
        benchmark::DoNotOptimize(worker.OutputGrid()[1000]);
        benchmark::DoNotOptimize(flood.Out()[1000]);
        const double marched = rounds.Time([&] { march.Pass(requests); });
        benchmark::DoNotOptimize(march.out[1000]);
        marchRatios.push_back(pass > 0 ? marched / pass : 0);
    }
    rounds.Report(state, "pass_ms", "flood_ms", 1e3);
    state.counters["raymarch_over_pass"] = benchrounds::Median(marchRatios);
    state.counters["revealed_cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_FogWorkerPassBesideFlood)->Unit(benchmark::kMillisecond);

// Writes both textures from a grid without blend or smoothing, as plainly as it can be done.
void PlainUpload(zeph::CTexture* fog, zeph::CTexture* minimap, const uint8_t* grid)
{
    for (zeph::CTexture* texture : {fog, minimap}) {
        zeph::PixelBox box = texture->getBuffer()->LockAll(zeph::HBL_DISCARD);
        auto* texels = static_cast<uint32_t*>(box.data);
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) texels[y * box.rowPitch + x] = static_cast<uint32_t>(grid[x * kGrid + y]) << 24;
        texture->getBuffer()->unlock();
    }
}

// A display with the bench's pass taken as its newest result, the blend period started at
// 1,000,000 ms of the engine timer.
class Display {
public:
    Display() : m_pTerrain(BenchTerrain()), m_State(m_pTerrain.get(), WarfogSettings{})
    {
        m_State.Worker()->RequestList() = Requests();
        m_State.Worker()->ComputePass();
        // Whatever period was running, the second step ends one and starts the next at kStart.
        zeph::GetTimer()->setMilliseconds(kStart - 1000.0);
        m_State.Blend();
        zeph::GetTimer()->setMilliseconds(kStart);
        m_State.Blend();
        m_State.TakeResult(m_State.Worker()->OutputGrid());
    }
    ~Display() { WarfogHandOff().store(WARFOG_IDLE, std::memory_order_release); }
    WarfogState& State() { return m_State; }
    static constexpr double kStart = 1.0e6;

private:
    ref_ptr<zeph::CTerrain> m_pTerrain;
    WarfogState m_State;
};

void BM_FogDisplayStepBesidePlainUpload(benchmark::State& state)
{
    Display display;
    WarfogState& fog = display.State();
    benchrounds::Rounds rounds;
    int step = 0;
    for (auto _ : state) {
        // 25 to 475 ms into the period and back to the start: every step moves the revealed cells.
        zeph::GetTimer()->setMilliseconds(Display::kStart + 25.0 * (1 + step++ % 19));
        rounds.Run([&] { benchmark::DoNotOptimize(fog.Blend()); },
                   [&] { PlainUpload(fog.FogTexture(), fog.MinimapTexture(), fog.DisplayedGrid()); });
    }
    rounds.Report(state, "step_ms", "plain_ms", 1e3);
}
BENCHMARK(BM_FogDisplayStepBesidePlainUpload)->Unit(benchmark::kMillisecond);

void BM_FogDisplayStepUnchangedBesidePlainUpload(benchmark::State& state)
{
    Display display;
    WarfogState& fog = display.State();
    zeph::GetTimer()->setMilliseconds(Display::kStart + 250.0);
    fog.Blend();
    // A request is out: the displayed grid stays as it is until the result comes.
    WarfogHandOff().store(WARFOG_RESULT_READY, std::memory_order_release);
    const int locks = fog.FogTexture()->getBuffer()->GetLockCount();
    benchrounds::Rounds rounds;
    for (auto _ : state) {
        zeph::GetTimer()->advance(16);
        rounds.Run([&] { benchmark::DoNotOptimize(fog.Blend()); },
                   [&] { PlainUpload(fog.FogTexture(), fog.MinimapTexture(), fog.DisplayedGrid()); });
    }
    rounds.Report(state, "step_ms", "plain_ms", 1e3);
    // The plain writes lock once a round; what is left over is the step's.
    const double stepLocks = fog.FogTexture()->getBuffer()->GetLockCount() - locks - static_cast<double>(rounds.Count());
    state.counters["uploads_per_step"] = rounds.Count() ? stepLocks / static_cast<double>(rounds.Count()) : 0;
}
BENCHMARK(BM_FogDisplayStepUnchangedBesidePlainUpload)->Unit(benchmark::kMillisecond);

}  // namespace
