// The text block laying out a megabyte of marked-up text beside the bare pass it cannot go below:
// one copy of the text (the layout copies every run). Both run in the same iteration; the ratio
// is reported as a counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Ludrack/view/AutoText.h"

namespace {

// Plain text with a colour tag and a would-be tag every 64 bytes.
std::string MarkedUpMegabyte()
{
    std::string text;
    while (text.size() < (1u << 20)) text += std::string(40, 'a') + "</#0xff00ff00>" + "</x>" + "bcdef";
    return text;
}

void BM_AutoTextMegabyteBesideOneCopy(benchmark::State& state)
{
    const std::string text = MarkedUpMegabyte();
    using Clock = std::chrono::steady_clock;
    double layoutSeconds = 0, copySeconds = 0;
    size_t items = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        CAutoText block;
        block.SetText(0, 0, text, "", 22, 0);
        const Clock::time_point t1 = Clock::now();
        std::string copy = text;
        benchmark::DoNotOptimize(copy.data());
        const Clock::time_point t2 = Clock::now();
        items = block.GetItems().size();
        layoutSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["layout_ms"] = layoutSeconds / n * 1e3;
    state.counters["copy_ms"] = copySeconds / n * 1e3;
    state.counters["ratio"] = copySeconds > 0 ? layoutSeconds / copySeconds : 0;
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_AutoTextMegabyteBesideOneCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
