// The fog of war's two hot steps, each beside a plain reference timed in the same loop:
// one worker pass (10 heroes and 100 other sources with line of sight on the 256 x 256 grid)
// against a ray march of every cell of every circle; and the per-frame display step (blend,
// smoothing, two uploads) against a pass that writes both textures without blend or smoothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "fog/WarfogOpen.h"
#include "fog/WarfogState.h"
#include "zeph_terrain.h"
#include "zeph_texture.h"

namespace {

constexpr int kGrid = 256;
constexpr int kMapCells = 64;  // of 2 world units: 128 x 128 world units, 0.5 per fog cell
constexpr float kCellSize = 2.0f;
constexpr float kFogCell = 0.5f;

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
        std::fill(out.begin(), out.end(), 30);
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

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_FogWorkerPassBesideRayMarch(benchmark::State& state)
{
    ref_ptr<zeph::CTerrain> terrain = BenchTerrain();
    CWarfogOpen worker(terrain.get(), 0.12f, 0.4f, 1.0f, kGrid, kGrid);
    RayMarch reference(terrain.get());
    const std::vector<WarfogRequest> requests = Requests();
    worker.RequestList() = requests;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        worker.ComputePass();
        ours += Seconds(t0);
        benchmark::DoNotOptimize(worker.OutputGrid()[1000]);
        t0 = std::chrono::steady_clock::now();
        reference.Pass(requests);
        plain += Seconds(t0);
        benchmark::DoNotOptimize(reference.out[1000]);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pass_ms"] = ours / n * 1e3;
    state.counters["raymarch_ms"] = plain / n * 1e3;
    state.counters["speedup"] = ours > 0 ? plain / ours : 0;
}
BENCHMARK(BM_FogWorkerPassBesideRayMarch)->Unit(benchmark::kMillisecond);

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

void BM_FogDisplayStepBesidePlainUpload(benchmark::State& state)
{
    ref_ptr<zeph::CTerrain> terrain = BenchTerrain();
    WarfogSettings settings;
    WarfogState display(terrain.get(), settings);
    display.Worker()->RequestList() = Requests();
    display.Worker()->ComputePass();
    display.TakeResult(display.Worker()->OutputGrid());
    double ours = 0, plain = 0;
    float t = 0.0f;
    for (auto _ : state) {
        t = t >= 0.95f ? 0.05f : t + 0.05f;  // every step moves the revealed cells
        auto t0 = std::chrono::steady_clock::now();
        display.BlendDisplayGrid(t);
        ours += Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        PlainUpload(display.FogTexture(), display.MinimapTexture(), display.DisplayedGrid());
        plain += Seconds(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["step_ms"] = ours / n * 1e3;
    state.counters["plain_ms"] = plain / n * 1e3;
    state.counters["ratio"] = plain > 0 ? ours / plain : 0;
}
BENCHMARK(BM_FogDisplayStepBesidePlainUpload)->Unit(benchmark::kMillisecond);

}  // namespace
