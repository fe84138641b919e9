// The script side of the battle link beside the work any script codec must do, side by side in
// one process.
//
// Decoding: a payload decoded into a new Lua table against a hand-written function that builds
// the same table (same keys, same nesting, same table sizes) from values already decoded (the
// generated class, parsed before the rounds). The hand-built table is what every decoder into
// Lua tables pays; the codec adds the reading of the wire bytes.
//
// Encoding: a script table encoded into a frame against a hand-written walk of the same table
// (traversal order, keys told apart by their text, the same conversions) that writes the same
// bytes, for the two messages the send path carries most (5 damage targets, 24 attributes).
//
// The pair runs alternately, round by round, each side first in every other round. The counter
// "ratio" is the median over the rounds of baseline time / codec time (above 1: the codec is
// faster; the goal is at least 0.8). codec_ns and baseline_ns are medians of one call; class_ns
// is the generated class parsing or serialising the same message, for scale only. Times are the
// thread's CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "MsgGeneration.pb.h"
#include "luaex.h"
#include "network/CMessageParse.h"
#include "network/FrameHeader.h"
#include "network/MessageCodec.h"
#include "network/NetworkEventArgs.h"
#include "network/message/MsgIdTable.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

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

// ---- Hand-built tables: what any decoder into Lua tables pays --------------------------------
// Each builds, from the parsed message, the table the codec decodes: every field a key, every
// repeated field a list made at its size with "nNum", each table made at its final size.

template <size_t N>
void Key(lua_State* L, const char (&key)[N])
{
    lua_pushlstring(L, key, N - 1);
}

template <size_t N>
void SetNumber(lua_State* L, const char (&key)[N], double value)
{
    Key(L, key);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

template <size_t N>
void SetText(lua_State* L, const char (&key)[N], const std::string& text)
{
    Key(L, key);
    lua_pushlstring(L, text.data(), text.size());
    lua_rawset(L, -3);
}

// A list under the key in the table on the stack top; Each(m) builds the table of one element.
template <size_t N, class Elements, class Each>
void SetList(lua_State* L, const char (&key)[N], const Elements& elements, Each each)
{
    const int n = elements.size();
    Key(L, key);
    lua_createtable(L, n, 1);
    for (int i = 0; i < n; ++i) {
        each(elements.Get(i));
        lua_rawseti(L, -2, i + 1);
    }
    Key(L, "nNum");
    lua_pushinteger(L, n);
    lua_rawset(L, -3);
    lua_rawset(L, -3);
}

void BuildMoveOrder(lua_State* L, const MsgPlayerMoveRequest& m)
{
    lua_createtable(L, 0, 5);
    SetNumber(L, "idUser", static_cast<double>(m.iduser()));
    SetNumber(L, "dx", m.dx());
    SetNumber(L, "dy", m.dy());
    SetNumber(L, "dz", m.dz());
    SetNumber(L, "clear", m.clear());
}

void BuildAction(lua_State* L, const MsgAction& m)
{
    lua_createtable(L, 0, 8);
    SetNumber(L, "idUser", m.iduser());
    SetNumber(L, "idSpirit", m.idspirit());
    SetNumber(L, "PosX", m.posx());
    SetNumber(L, "PosY", m.posy());
    SetNumber(L, "PosZ", m.posz());
    SetNumber(L, "Dir", m.dir());
    SetNumber(L, "dwData", m.dwdata());
    SetNumber(L, "Action", m.action());
}

void BuildDamage(lua_State* L, const MsgDamage& m)
{
    lua_createtable(L, 0, 5);
    SetList(L, "targetinfo", m.targetinfo(), [L](const MsgDamage_TargetInfo& t) {
        lua_createtable(L, 0, 3);
        SetNumber(L, "idtarget", t.idtarget());
        SetNumber(L, "power", t.power());
        SetNumber(L, "curlife", t.curlife());
    });
    SetNumber(L, "FrameNum", m.framenum());
    SetNumber(L, "PlayerID", m.playerid());
    SetNumber(L, "skill", m.skill());
    SetNumber(L, "effect", m.effect());
}

void BuildState(lua_State* L, const MsgState& m)
{
    lua_createtable(L, 0, 3);
    SetList(L, "statecontent", m.statecontent(), [L](const MsgState_StateContent& s) {
        lua_createtable(L, 0, 8);
        SetNumber(L, "action", s.action());
        SetNumber(L, "idstate", s.idstate());
        SetNumber(L, "interval", s.interval());
        SetNumber(L, "power", s.power());
        SetNumber(L, "nParam", s.nparam());
        SetNumber(L, "wparam", s.wparam());
        SetNumber(L, "timeleft", s.timeleft());
        SetNumber(L, "idcreator", s.idcreator());
    });
    SetNumber(L, "FrameNum", m.framenum());
    SetNumber(L, "PlayerID", static_cast<double>(m.playerid()));
}

void BuildPlayer(lua_State* L, const MsgPlayer& m)
{
    lua_createtable(L, 0, 33);
    SetNumber(L, "iduser", m.iduser());
    SetNumber(L, "LookFace", m.lookface());
    SetNumber(L, "Power", m.power());
    SetNumber(L, "Brains", m.brains());
    SetNumber(L, "Agility", m.agility());
    SetNumber(L, "MaxAttack", m.maxattack());
    SetNumber(L, "MinAttack", m.minattack());
    SetNumber(L, "Armor", m.armor());
    SetNumber(L, "Speed", m.speed());
    SetNumber(L, "Bat", m.bat());
    SetNumber(L, "Life", m.life());
    SetNumber(L, "MaxLife", m.maxlife());
    SetNumber(L, "Mana", m.mana());
    SetNumber(L, "MaxMana", m.maxmana());
    SetNumber(L, "Level", m.level());
    SetNumber(L, "Dir", m.dir());
    SetNumber(L, "PosX", m.posx());
    SetNumber(L, "PosY", m.posy());
    SetNumber(L, "PosZ", m.posz());
    SetNumber(L, "usCamp", m.uscamp());
    SetNumber(L, "map", m.map());
    SetNumber(L, "usRotate", m.usrotate());
    SetNumber(L, "usOnline", m.usonline());
    SetText(L, "name", m.name());
    SetNumber(L, "frameNum", m.framenum());
    SetNumber(L, "title", m.title());
    SetNumber(L, "rank", m.rank());
    SetNumber(L, "HeroSkin", m.heroskin());
    SetNumber(L, "Control", m.control());
    SetNumber(L, "MagicArmor", m.magicarmor());
    SetNumber(L, "Jouk", m.jouk());
    SetNumber(L, "restoreLife", m.restorelife());
    SetNumber(L, "restoreMana", m.restoremana());
}

void BuildUserAttrib(lua_State* L, const MsgUserAttrib& m)
{
    lua_createtable(L, 0, 2);
    SetList(L, "attribinfo", m.attribinfo(), [L](const MsgUserAttrib_AttribInfo& a) {
        lua_createtable(L, 0, 2);
        SetNumber(L, "AttributeType", a.attributetype());
        SetNumber(L, "AttributeData", static_cast<double>(a.attributedata()));
    });
    SetNumber(L, "idUser", m.iduser());
}

void BuildLoadingInfo(lua_State* L, const MsgLoadingInfo& m)
{
    lua_createtable(L, 0, 1);
    SetList(L, "LoadingInfo", m.loadinginfo(), [L](const MsgLoadingInfo_RoleLoadingInfo& r) {
        lua_createtable(L, 0, 8);
        SetNumber(L, "idUser", r.iduser());
        SetNumber(L, "badge", r.badge());
        SetNumber(L, "title", r.title());
        SetNumber(L, "baseboard", r.baseboard());
        SetNumber(L, "lookface", r.lookface());
        SetNumber(L, "idSkin", r.idskin());
        SetNumber(L, "rank", r.rank());
        SetNumber(L, "level", r.level());
    });
}

template <class M>
std::function<void(lua_State*, const Message&)> Builder(void (*build)(lua_State*, const M&))
{
    return [build](lua_State* L, const Message& m) { build(L, static_cast<const M&>(m)); };
}

// True when the two tables hold the same keys with equal values, nested tables compared alike.
bool SameTable(lua_State* L, int a, int b)
{
    int keysA = 0, keysB = 0;
    lua_pushnil(L);
    while (lua_next(L, a)) {
        ++keysA;
        lua_pushvalue(L, -2);
        lua_rawget(L, b);
        const bool same = lua_istable(L, -1) && lua_istable(L, -2)
                              ? SameTable(L, lua_gettop(L) - 1, lua_gettop(L))
                              : lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        if (!same) {
            lua_pop(L, 1);
            return false;
        }
    }
    lua_pushnil(L);
    while (lua_next(L, b)) {
        ++keysB;
        lua_pop(L, 1);
    }
    return keysA == keysB;
}

struct Sample {
    const char* name;
    std::unique_ptr<Message> message;
    std::function<void(lua_State*, const Message&)> build;
};

std::vector<Sample> Samples()
{
    std::vector<Sample> samples;
    const auto add = [&](const char* name, std::unique_ptr<Message> m, int repeat, auto build) {
        Fill(*m, repeat);
        samples.push_back({name, std::move(m), Builder(build)});
    };
    add("MoveOrder", std::make_unique<MsgPlayerMoveRequest>(), 1, BuildMoveOrder);
    add("MsgAction", std::make_unique<MsgAction>(), 1, BuildAction);
    add("MsgDamage5", std::make_unique<MsgDamage>(), 5, BuildDamage);
    add("MsgState4", std::make_unique<MsgState>(), 4, BuildState);
    add("MsgPlayer", std::make_unique<MsgPlayer>(), 1, BuildPlayer);
    add("MsgUserAttrib24", std::make_unique<MsgUserAttrib>(), 24, BuildUserAttrib);
    add("MsgLoadingInfo10", std::make_unique<MsgLoadingInfo>(), 10, BuildLoadingInfo);
    return samples;
}

// ---- Hand-written walks: the same bytes the codec writes, from the same table ----------------

class Bytes {
public:
    explicit Bytes(uint8_t* buffer, size_t capacity) : m_buffer(buffer), m_nCapacity(capacity) {}
    bool Ok() const { return m_bOk; }
    size_t Size() const { return m_nPos; }

    void Varint(uint64_t v)
    {
        if (m_nCapacity - m_nPos < 10) {
            m_bOk = false;
            return;
        }
        while (v >= 0x80) {
            m_buffer[m_nPos++] = static_cast<uint8_t>(v | 0x80);
            v >>= 7;
        }
        m_buffer[m_nPos++] = static_cast<uint8_t>(v);
    }
    void UInt32(uint32_t tag, double value)
    {
        Varint(tag);
        Varint(static_cast<uint32_t>(luaex_numbertoint64(value)));
    }
    void Int32(uint32_t tag, double value)
    {
        Varint(tag);
        Varint(static_cast<uint64_t>(static_cast<int64_t>(luaex_numbertoint(value))));
    }
    void UInt64(uint32_t tag, double value)
    {
        Varint(tag);
        Varint(static_cast<uint64_t>(luaex_numbertoint64(value)));
    }

private:
    uint8_t* m_buffer;
    size_t m_nCapacity;
    size_t m_nPos = 0;
    bool m_bOk = true;
};

std::string_view KeyText(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING) return {};
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return {text, size};
}

// Elements 1 to #list of the list at index, each a table handed to each(element index).
template <class Each>
bool WalkGroupList(lua_State* L, int list, uint32_t number, Bytes& out, Each each)
{
    if (!lua_istable(L, list)) return false;
    const int n = static_cast<int>(lua_objlen(L, list));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, list, i);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        out.Varint((number << 3) | 3);
        each(lua_gettop(L));
        out.Varint((number << 3) | 4);
        lua_pop(L, 1);
    }
    return true;
}

bool WalkDamage(lua_State* L, int t, Bytes& out)
{
    bool ok = true;
    lua_pushnil(L);
    while (ok && lua_next(L, t)) {
        const std::string_view key = KeyText(L, -2);
        if (key == "FrameNum") out.UInt32(1 << 3, lua_tonumber(L, -1));
        else if (key == "PlayerID") out.UInt32(2 << 3, lua_tonumber(L, -1));
        else if (key == "skill") out.UInt32(3 << 3, lua_tonumber(L, -1));
        else if (key == "effect") out.UInt32(4 << 3, lua_tonumber(L, -1));
        else if (key == "targetinfo")
            ok = WalkGroupList(L, lua_gettop(L), 5, out, [L, &out](int e) {
                lua_pushnil(L);
                while (lua_next(L, e)) {
                    const std::string_view k = KeyText(L, -2);
                    if (k == "idtarget") out.UInt32(1 << 3, lua_tonumber(L, -1));
                    else if (k == "power") out.Int32(2 << 3, lua_tonumber(L, -1));
                    else if (k == "curlife") out.UInt32(3 << 3, lua_tonumber(L, -1));
                    lua_pop(L, 1);
                }
            });
        lua_pop(L, 1);
    }
    if (!ok) lua_pop(L, 1);
    return ok && out.Ok();
}

bool WalkUserAttrib(lua_State* L, int t, Bytes& out)
{
    bool ok = true;
    lua_pushnil(L);
    while (ok && lua_next(L, t)) {
        const std::string_view key = KeyText(L, -2);
        if (key == "idUser") out.UInt32(1 << 3, lua_tonumber(L, -1));
        else if (key == "attribinfo")
            ok = WalkGroupList(L, lua_gettop(L), 2, out, [L, &out](int e) {
                lua_pushnil(L);
                while (lua_next(L, e)) {
                    const std::string_view k = KeyText(L, -2);
                    if (k == "AttributeType") out.Int32(1 << 3, lua_tonumber(L, -1));
                    else if (k == "AttributeData") out.UInt64(2 << 3, lua_tonumber(L, -1));
                    lua_pop(L, 1);
                }
            });
        lua_pop(L, 1);
    }
    if (!ok) lua_pop(L, 1);
    return ok && out.Ok();
}

// The frame of the walk: header, then the payload the walk writes.
using Walk = bool (*)(lua_State* L, int t, Bytes& out);

size_t WalkFrame(lua_State* L, int t, uint16_t id, Walk walk, uint8_t* frame)
{
    Bytes payload(frame + kFrameHeaderSize, kMaxFramePayload);
    if (!walk(L, t, payload)) return 0;
    const auto length = static_cast<uint16_t>(payload.Size() + kFrameHeaderSize);
    WriteFrameHeader(std::span<uint8_t>(frame, kFrameHeaderSize), FrameHeader{length, id});
    return length;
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

// The calling thread's CPU time: on a loaded machine the time the thread waits for a core
// would land on whichever side it happened to.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(const std::function<void()>& calls)
{
    const double start = ThreadSeconds();
    for (int n = 0; n < kCallsPerRound; ++n)
        calls();
    return ThreadSeconds() - start;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the codec and its baseline alternately, each first in every other round, and the class
// once per round for scale; reports baseline / codec. The state's garbage is collected before
// each side (untimed), so that neither pays the collector for the tables the other made.
void Report(benchmark::State& state, lua_State* L, const std::function<void()>& codec,
            const std::function<void()>& baseline, const std::function<void()>& library)
{
    const auto side = [L](const std::function<void()>& calls) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        return Seconds(calls);
    };
    std::vector<double> ratios, codecNs, baselineNs, libraryNs;
    bool codecFirst = true;
    for (auto _ : state) {
        double ours = 0, theirs = 0;
        if (codecFirst) {
            ours = side(codec);
            theirs = side(baseline);
        } else {
            theirs = side(baseline);
            ours = side(codec);
        }
        codecFirst = !codecFirst;
        const double plain = Seconds(library);
        state.SetIterationTime(ours);
        ratios.push_back(theirs / ours);
        codecNs.push_back(ours * 1e9 / kCallsPerRound);
        baselineNs.push_back(theirs * 1e9 / kCallsPerRound);
        libraryNs.push_back(plain * 1e9 / kCallsPerRound);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["codec_ns"] = Median(codecNs);
    state.counters["baseline_ns"] = Median(baselineNs);
    state.counters["class_ns"] = Median(libraryNs);
}

void BM_DecodeVsHandBuiltTable(benchmark::State& state)
{
    std::vector<Sample> samples = Samples();
    const Sample& sample = samples[static_cast<size_t>(state.range(0))];
    state.SetLabel(sample.name);
    const std::string payload = sample.message->SerializePartialAsString();
    const Descriptor* descriptor = sample.message->GetDescriptor();
    const auto* bytes = reinterpret_cast<const uint8_t*>(payload.data());
    const int size = static_cast<int>(payload.size());
    lua_State* L = luaex_newstate();
    std::unique_ptr<Message> decoded(sample.message->New());
    std::unique_ptr<Message> reused(sample.message->New());
    decoded->ParsePartialFromArray(bytes, size);
    CMessageParse::PushPayloadTable(L, descriptor, bytes, size);
    sample.build(L, *decoded);
    if (!SameTable(L, lua_gettop(L) - 1, lua_gettop(L))) {
        state.SkipWithError("the hand-built table differs from the decoded one");
    } else {
        lua_settop(L, 0);
        Report(
            state, L,
            [&] {
                // As the dispatch does for every message: a new table, then the global "msg".
                CMessageParse::PushPayloadTable(L, descriptor, bytes, size);
                lua_setglobal(L, "msg");
            },
            [&] {
                sample.build(L, *decoded);
                lua_setglobal(L, "msg");
            },
            [&] { benchmark::DoNotOptimize(reused->ParsePartialFromArray(bytes, size)); });
    }
    luaex_close(L);
}

void BM_EncodeVsHandWalk(benchmark::State& state)
{
    std::vector<Sample> samples = Samples();
    const Sample& sample = samples[static_cast<size_t>(state.range(0))];
    state.SetLabel(sample.name);
    const Walk walk = state.range(0) == 2 ? WalkDamage : WalkUserAttrib;
    const uint16_t id = IdOf(sample.message->GetDescriptor());
    lua_State* L = luaex_newstate();
    CMessageParse parse;
    SetWorldMessageParse(&parse);
    PushScriptTable(L, *sample.message);
    const int table = lua_gettop(L);
    ref_ptr<NetworkEventArgs> args;
    uint8_t frame[kMaxFrameSize];
    uint8_t buffer[kMaxFrameSize];
    const size_t walked = WalkFrame(L, table, id, walk, frame);
    if (id == 0 || EncodeLuaTableFrame(L, table, id, args) != TableFrameResult::Encoded) {
        state.SkipWithError("the table does not encode");
    } else if (walked != args->m_nLength || std::memcmp(frame, args->m_buffer, walked) != 0) {
        state.SkipWithError("the hand-written walk writes other bytes than the codec");
    } else {
        const int size = static_cast<int>(sample.message->ByteSizeLong());
        Report(
            state, L,
            [&] {
                EncodeLuaTableFrame(L, table, id, args);
                benchmark::DoNotOptimize(args->m_buffer);
            },
            [&] {
                benchmark::DoNotOptimize(WalkFrame(L, table, id, walk, frame));
                benchmark::ClobberMemory();
            },
            [&] { benchmark::DoNotOptimize(sample.message->SerializePartialToArray(buffer, size)); });
    }
    SetWorldMessageParse(nullptr);
    luaex_close(L);
}

}  // namespace

BENCHMARK(BM_DecodeVsHandBuiltTable)->DenseRange(0, 6)->Iterations(kRounds)->UseManualTime();
// MsgDamage with 5 targets and MsgUserAttrib with 24 attributes.
BENCHMARK(BM_EncodeVsHandWalk)->Arg(2)->Arg(5)->Iterations(kRounds)->UseManualTime();
