// The settings reader on 10 MB files in their worst shapes (a million sections of one key; one
// line of 10 MB) beside the same reader on a plain file of the same size (a few sections of many
// keys): a reader that stays linear in its input keeps the ratio near 1 whatever the shape.
// Likewise the engine files' reader on a megabyte of keys in one section beside sections of ten
// keys each, and a scene tree of one node holding every child taken down beside the same number
// of nodes under a thousand parents.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchRounds.h"
#include "core/IniFile.h"
#include "types/Stream.h"
#include "zeph_model_file.h"
#include "zeph_node.h"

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

// Just under the engine files' limit of 1 MiB.
constexpr size_t kModelFileBytes = 1000000;

std::string ModelFileOf(int keysPerSection)
{
    std::string text;
    for (int k = 0; text.size() < kModelFileBytes; ++k) {
        if (k % keysPerSection == 0) text += "[s" + std::to_string(k) + "]\n";
        text += "k" + std::to_string(k) + " = 1\n";
    }
    return text;
}

void BM_ModelFileOneSectionOfManyKeysBesidePlainFile(benchmark::State& state)
{
    const std::string worst = ModelFileOf(1 << 30), plain = ModelFileOf(10);
    benchrounds::Rounds rounds;
    const auto parse = [](const std::string& text) {
        zeph::CModelFile file;
        benchmark::DoNotOptimize(file.Parse(text, "bench.role"));
    };
    for (auto _ : state)
        for (int r = 0; r < kRounds; ++r) rounds.Run([&] { parse(worst); }, [&] { parse(plain); });
    rounds.Report(state, "worst_ms", "plain_ms", 1e3);
}
BENCHMARK(BM_ModelFileOneSectionOfManyKeysBesidePlainFile)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kTreeNodes = 200000;

// A tree of kTreeNodes children under parents of perParent children each, taken down as a
// scene-object file's tree is.
void BuildAndTakeDown(int perParent)
{
    ref_ptr<zeph::CNode> root = zeph::CreateNode();
    ref_ptr<zeph::CNode> parent;
    for (int k = 0; k < kTreeNodes; ++k) {
        if (k % perParent == 0) {
            parent = zeph::CreateNode();
            root->AddChild(parent.get());
        }
        parent->AddChild(zeph::CreateNode().get());
    }
    parent = nullptr;
    for (int p = 0; p < root->GetChildCount(); ++p) root->GetChild(p)->RemoveAllChildren();
    root->RemoveAllChildren();
}

void BM_NodeOfManyChildrenTakenDownBesidePlainTree(benchmark::State& state)
{
    benchrounds::Rounds rounds;
    for (auto _ : state)
        for (int r = 0; r < kRounds; ++r)
            rounds.Run([] { BuildAndTakeDown(kTreeNodes); }, [] { BuildAndTakeDown(kTreeNodes / 1000); });
    rounds.Report(state, "worst_ms", "plain_ms", 1e3);
}
BENCHMARK(BM_NodeOfManyChildrenTakenDownBesidePlainTree)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
