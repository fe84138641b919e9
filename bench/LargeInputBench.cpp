// The settings reader on 10 MB files in their worst shapes (a million sections of one key; one
// line of 10 MB) beside the same reader on a plain file of the same size (a few sections of many
// keys): a reader that stays linear in its input keeps the ratio near 1 whatever the shape.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchRounds.h"
#include "core/IniFile.h"
#include "types/Stream.h"

namespace {

constexpr size_t kFileBytes = 10u << 20;
constexpr int kRounds = 5;

std::string ManySections()
{
    std::string text;
    for (int s = 0; text.size() < kFileBytes; ++s) text += "[s" + std::to_string(s) + "]\nk=1\n";
    return text;
}

std::string OneLongLine() { return "[s]\nlong=" + std::string(kFileBytes, 'x') + "\nafter=2\n"; }

// Sections of 1,000 keys each, lines of the length a game table has.
std::string PlainShape()
{
    std::string text;
    for (int s = 0; text.size() < kFileBytes; ++s) {
        text += "[section" + std::to_string(s) + "]\n";
        for (int k = 0; k < 1000; ++k) text += "Key" + std::to_string(k) + "=12 34 56\n";
    }
    return text;
}

ref_ptr<MemStream> StreamOf(const std::string& text)
{
    ref_ptr<MemStream> stream = MemStream::Create(static_cast<int>(text.size()));
    stream->Write(static_cast<int>(text.size()), text.data());
    return stream;
}

void Parse(MemStream* stream)
{
    IniFile ini;
    ini.Parse(stream);
    benchmark::DoNotOptimize(ini.GetSectionCount());
}

void WorstShapeBesidePlain(benchmark::State& state, std::string (*shape)())
{
    // A stream is read once, so each round gets its own, made before the clocks run.
    const std::string worstText = shape(), plainText = PlainShape();
    benchrounds::Rounds rounds;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            ref_ptr<MemStream> worst = StreamOf(worstText), plain = StreamOf(plainText);
            rounds.Run([&] { Parse(worst.get()); }, [&] { Parse(plain.get()); });
        }
    }
    rounds.Report(state, "worst_ms", "plain_ms", 1e3);
}

void BM_IniMillionSectionsBesidePlainFile(benchmark::State& state) { WorstShapeBesidePlain(state, ManySections); }
void BM_IniTenMegabyteLineBesidePlainFile(benchmark::State& state) { WorstShapeBesidePlain(state, OneLongLine); }
BENCHMARK(BM_IniMillionSectionsBesidePlainFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniTenMegabyteLineBesidePlainFile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
