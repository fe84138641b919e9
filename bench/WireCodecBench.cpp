// The script side of the battle link: received frames decoded into Lua tables, and a script
// table built into a frame for sending.
#include <benchmark/benchmark.h>

#include <string>

#include "MsgGeneration.pb.h"
#include "luaex.h"
#include "network/CMessageParse.h"
#include "network/MessageCodec.h"
#include "network/NetworkEventArgs.h"

namespace {

std::string StateFrame()
{
    MsgState state;
    state.set_framenum(123456);
    state.set_playerid((1ull << 32) + 77);
    for (uint32_t i = 0; i < 4; ++i) {
        auto* content = state.add_statecontent();
        content->set_action(MsgState_actiontype_acition_add);
        content->set_idstate(1000 + i);
        content->set_interval(500);
        content->set_power(120);
        content->set_nparam(i);
        content->set_wparam(7);
        content->set_timeleft(30000);
        content->set_idcreator(4242);
    }
    return state.SerializeAsString();
}

std::string DamageFrame()
{
    MsgDamage damage;
    damage.set_framenum(123456);
    damage.set_playerid(77);
    damage.set_skill(3101);
    damage.set_effect(2);
    for (uint32_t i = 0; i < 5; ++i) {
        auto* target = damage.add_targetinfo();
        target->set_idtarget(900 + i);
        target->set_power(-350);
        target->set_curlife(2400);
    }
    return damage.SerializeAsString();
}

// Decodes the payload into a new table each round, as the dispatch does for every message.
void DecodePayload(benchmark::State& state, const google::protobuf::Descriptor* descriptor,
                   const std::string& payload)
{
    lua_State* L = luaex_newstate();
    for (auto _ : state) {
        CMessageParse::PushPayloadTable(L, descriptor, reinterpret_cast<const uint8_t*>(payload.data()),
                                        static_cast<int>(payload.size()));
        lua_setglobal(L, "msg");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(payload.size()));
    luaex_close(L);
}

void BM_DecodeMsgState(benchmark::State& state)
{
    DecodePayload(state, MsgState::descriptor(), StateFrame());
}
BENCHMARK(BM_DecodeMsgState);

void BM_DecodeMsgDamage(benchmark::State& state)
{
    DecodePayload(state, MsgDamage::descriptor(), DamageFrame());
}
BENCHMARK(BM_DecodeMsgDamage);

// A damage message's table, sized and encoded into a frame as the scripts' send does.
void BM_EncodeDamageTable(benchmark::State& state)
{
    lua_State* L = luaex_newstate();
    CMessageParse parse;
    SetWorldMessageParse(&parse);
    luaL_dostring(L, "return {FrameNum = 123456, PlayerID = 77, skill = 3101, effect = 2, targetinfo = {"
                     "{idtarget = 900, power = -350, curlife = 2400}, {idtarget = 901, power = -350, curlife = 2400},"
                     "{idtarget = 902, power = -350, curlife = 2400}, {idtarget = 903, power = -350, curlife = 2400},"
                     "{idtarget = 904, power = -350, curlife = 2400}}}");
    ref_ptr<NetworkEventArgs> args;
    for (auto _ : state) {
        if (EncodeLuaTableFrame(L, -1, 10008, args) != TableFrameResult::Encoded) {
            state.SkipWithError("encoding failed");
            break;
        }
        benchmark::DoNotOptimize(args->m_buffer);
    }
    SetWorldMessageParse(nullptr);
    luaex_close(L);
}
BENCHMARK(BM_EncodeDamageTable);

}  // namespace
