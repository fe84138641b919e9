// The script side of the battle link against the generated message classes, side by side in one
// process: decoding a payload into a Lua table against parsing the same bytes into a reused
// message, and encoding a script table into a frame against serialising the same message. The
// two of a pair run alternately, round by round; the counters give the codec's speed as a
// multiple of the class's (above 1: the codec is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "MsgGeneration.pb.h"
#include "luaex.h"
#include "network/CMessageParse.h"
#include "network/MessageCodec.h"
#include "network/NetworkEventArgs.h"
#include "network/message/MsgIdTable.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;
constexpr int kCallsPerRound = 2000;

// Sets every field of the message to a value of its kind, repeated fields to count elements,
// nested messages the same way with one element per nested list.
void Fill(Message& message, int count, int depth = 0)
{
    const Descriptor* d = message.GetDescriptor();
    const Reflection* r = message.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        const int n = f->is_repeated() ? (depth == 0 ? count : 1) : 1;
        for (int k = 0; k < n; ++k) {
            const uint32_t v = static_cast<uint32_t>(1000 + 37 * i + k);
            switch (f->cpp_type()) {
            case FieldDescriptor::CPPTYPE_INT32:
                f->is_repeated() ? r->AddInt32(&message, f, -static_cast<int32_t>(v)) : r->SetInt32(&message, f, -static_cast<int32_t>(v));
                break;
            case FieldDescriptor::CPPTYPE_UINT32:
                f->is_repeated() ? r->AddUInt32(&message, f, v) : r->SetUInt32(&message, f, v);
                break;
            case FieldDescriptor::CPPTYPE_INT64:
                f->is_repeated() ? r->AddInt64(&message, f, v) : r->SetInt64(&message, f, v);
                break;
            case FieldDescriptor::CPPTYPE_UINT64:
                f->is_repeated() ? r->AddUInt64(&message, f, (1ull << 32) + v) : r->SetUInt64(&message, f, (1ull << 32) + v);
                break;
            case FieldDescriptor::CPPTYPE_FLOAT:
                f->is_repeated() ? r->AddFloat(&message, f, v * 0.5f) : r->SetFloat(&message, f, v * 0.5f);
                break;
            case FieldDescriptor::CPPTYPE_DOUBLE:
                f->is_repeated() ? r->AddDouble(&message, f, v * 0.25) : r->SetDouble(&message, f, v * 0.25);
                break;
            case FieldDescriptor::CPPTYPE_BOOL:
                f->is_repeated() ? r->AddBool(&message, f, true) : r->SetBool(&message, f, true);
                break;
            case FieldDescriptor::CPPTYPE_ENUM:
                f->is_repeated() ? r->AddEnum(&message, f, f->enum_type()->value(k % f->enum_type()->value_count()))
                                 : r->SetEnum(&message, f, f->enum_type()->value(0));
                break;
            case FieldDescriptor::CPPTYPE_STRING:
                f->is_repeated() ? r->AddString(&message, f, "name" + std::to_string(v)) : r->SetString(&message, f, "name" + std::to_string(v));
                break;
            case FieldDescriptor::CPPTYPE_MESSAGE:
                if (depth < 3)
                    Fill(f->is_repeated() ? *r->AddMessage(&message, f) : *r->MutableMessage(&message, f), count, depth + 1);
                break;
            }
        }
    }
}

struct Sample {
    const char* name;
    std::unique_ptr<Message> message;
    int repeat;
};

std::vector<Sample> Samples()
{
    std::vector<Sample> samples;
    const auto add = [&](const char* name, std::unique_ptr<Message> m, int repeat) {
        Fill(*m, repeat);
        samples.push_back({name, std::move(m), repeat});
    };
    add("MoveOrder", std::make_unique<MsgPlayerMoveRequest>(), 1);
    add("MsgAction", std::make_unique<MsgAction>(), 1);
    add("MsgDamage5", std::make_unique<MsgDamage>(), 5);
    add("MsgState4", std::make_unique<MsgState>(), 4);
    add("MsgPlayer", std::make_unique<MsgPlayer>(), 1);
    add("MsgUserAttrib24", std::make_unique<MsgUserAttrib>(), 24);
    add("MsgLoadingInfo10", std::make_unique<MsgLoadingInfo>(), 10);
    return samples;
}

// The script-side table of a message: nested messages as lists of tables, as the send expects.
void PushScriptTable(lua_State* L, const Message& message)
{
    const Descriptor* d = message.GetDescriptor();
    const Reflection* r = message.GetReflection();
    lua_newtable(L);
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        const bool nested = f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
        if (!f->is_repeated() && !r->HasField(message, f))
            continue;
        const int n = f->is_repeated() ? r->FieldSize(message, f) : 1;
        const bool list = f->is_repeated() || nested;
        lua_pushstring(L, f->name().c_str());
        if (list)
            lua_createtable(L, n, 0);
        for (int k = 0; k < n; ++k) {
            switch (f->cpp_type()) {
            case FieldDescriptor::CPPTYPE_INT32: lua_pushnumber(L, f->is_repeated() ? r->GetRepeatedInt32(message, f, k) : r->GetInt32(message, f)); break;
            case FieldDescriptor::CPPTYPE_UINT32: lua_pushnumber(L, f->is_repeated() ? r->GetRepeatedUInt32(message, f, k) : r->GetUInt32(message, f)); break;
            case FieldDescriptor::CPPTYPE_INT64: lua_pushnumber(L, static_cast<double>(f->is_repeated() ? r->GetRepeatedInt64(message, f, k) : r->GetInt64(message, f))); break;
            case FieldDescriptor::CPPTYPE_UINT64: lua_pushnumber(L, static_cast<double>(f->is_repeated() ? r->GetRepeatedUInt64(message, f, k) : r->GetUInt64(message, f))); break;
            case FieldDescriptor::CPPTYPE_FLOAT: lua_pushnumber(L, f->is_repeated() ? r->GetRepeatedFloat(message, f, k) : r->GetFloat(message, f)); break;
            case FieldDescriptor::CPPTYPE_DOUBLE: lua_pushnumber(L, f->is_repeated() ? r->GetRepeatedDouble(message, f, k) : r->GetDouble(message, f)); break;
            case FieldDescriptor::CPPTYPE_BOOL: lua_pushboolean(L, f->is_repeated() ? r->GetRepeatedBool(message, f, k) : r->GetBool(message, f)); break;
            case FieldDescriptor::CPPTYPE_ENUM: lua_pushnumber(L, f->is_repeated() ? r->GetRepeatedEnumValue(message, f, k) : r->GetEnumValue(message, f)); break;
            case FieldDescriptor::CPPTYPE_STRING: {
                const std::string s = f->is_repeated() ? r->GetRepeatedString(message, f, k) : r->GetString(message, f);
                lua_pushlstring(L, s.data(), s.size());
                break;
            }
            case FieldDescriptor::CPPTYPE_MESSAGE:
                PushScriptTable(L, f->is_repeated() ? r->GetRepeatedMessage(message, f, k) : r->GetMessage(message, f));
                break;
            }
            if (list)
                lua_rawseti(L, -2, k + 1);
        }
        lua_rawset(L, -3);
    }
}

uint16_t IdOf(const Descriptor* d)
{
    for (const MsgIdEntry& e : MsgIdEntries())
        if (e.decodedOnReceipt && e.prototype().GetDescriptor() == d)
            return e.id;
    return 0;
}

double Seconds(const std::function<void()>& calls)
{
    const auto start = Clock::now();
    for (int n = 0; n < kCallsPerRound; ++n)
        calls();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the pair alternately for the rounds and reports the codec's speed against the class's.
void Report(benchmark::State& state, const std::function<void()>& codec, const std::function<void()>& library)
{
    std::vector<double> ratios, codecNs, libraryNs;
    for (auto _ : state) {
        const double ours = Seconds(codec);
        const double theirs = Seconds(library);
        state.SetIterationTime(ours);
        ratios.push_back(theirs / ours);
        codecNs.push_back(ours * 1e9 / kCallsPerRound);
        libraryNs.push_back(theirs * 1e9 / kCallsPerRound);
    }
    state.counters["ratio_median"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["codec_ns"] = Median(codecNs);
    state.counters["class_ns"] = Median(libraryNs);
}

void BM_DecodeVsClassParse(benchmark::State& state)
{
    std::vector<Sample> samples = Samples();
    const Sample& sample = samples[static_cast<size_t>(state.range(0))];
    state.SetLabel(sample.name);
    const std::string payload = sample.message->SerializePartialAsString();
    const Descriptor* descriptor = sample.message->GetDescriptor();
    const auto* bytes = reinterpret_cast<const uint8_t*>(payload.data());
    const int size = static_cast<int>(payload.size());
    lua_State* L = luaex_newstate();
    std::unique_ptr<Message> reused(sample.message->New());
    Report(
        state,
        [&] {
            // As the dispatch does for every message: a new table, then the global "msg".
            CMessageParse::PushPayloadTable(L, descriptor, bytes, size);
            lua_setglobal(L, "msg");
        },
        [&] { benchmark::DoNotOptimize(reused->ParsePartialFromArray(bytes, size)); });
    luaex_close(L);
}

void BM_EncodeVsClassSerialize(benchmark::State& state)
{
    std::vector<Sample> samples = Samples();
    const Sample& sample = samples[static_cast<size_t>(state.range(0))];
    state.SetLabel(sample.name);
    const uint16_t id = IdOf(sample.message->GetDescriptor());
    lua_State* L = luaex_newstate();
    CMessageParse parse;
    SetWorldMessageParse(&parse);
    PushScriptTable(L, *sample.message);
    ref_ptr<NetworkEventArgs> args;
    if (id == 0 || EncodeLuaTableFrame(L, -1, id, args) != TableFrameResult::Encoded) {
        state.SkipWithError("the table does not encode");
    } else {
        uint8_t buffer[kMaxFrameSize];
        const int size = static_cast<int>(sample.message->ByteSizeLong());
        Report(
            state,
            [&] {
                EncodeLuaTableFrame(L, -1, id, args);
                benchmark::DoNotOptimize(args->m_buffer);
            },
            [&] { benchmark::DoNotOptimize(sample.message->SerializePartialToArray(buffer, size)); });
    }
    SetWorldMessageParse(nullptr);
    luaex_close(L);
}

}  // namespace

BENCHMARK(BM_DecodeVsClassParse)->DenseRange(0, 6)->Iterations(kRounds)->UseManualTime();
// The move order (sample 0) is built natively and never sent from a script table.
BENCHMARK(BM_EncodeVsClassSerialize)->DenseRange(1, 6)->Iterations(kRounds)->UseManualTime();
