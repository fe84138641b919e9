// Script globals of the battle link: the move order, the tick and any wire message built from a
// table; closing the link, its alive flag, the dispatch switch and the release of parked frames.
// Also the two probes the world's script class offers: the battle ping and a game server's
// connect time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/ReplayMgr.h"
#include "script/ScriptBinding.h"
#include "Ludrack/ScriptFunc/GameObjClass.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "MsgGeneration.pb.h"
#include "types/Referenced.h"
#include "kqv.h"
#include "network/CMessageParse.h"
#include "network/FixedRecords.h"
#include "network/MessageCodec.h"
#include "network/NetworkEventArgs.h"
#include "network/NetworkManager.h"
#include "network/ServerProbe.h"
#include "network/message/MsgIdTable.h"
#include "units/LocalHero.h"
#include "units/Player.h"
#include "windows.h"

namespace {

constexpr int kReplayGameMode = 2;

// SeekToPointToLudrack(x, y, z, unitId): the move order, sent under 10018.
static int SeekToPointToLudrack(lua_State* L)
{
    ScriptArgs args(L);
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint64_t unitId = 0;
    if (!args.Exactly(4) || !args.Float(x) || !args.Float(y) || !args.Float(z) || !args.UnitId(unitId)) return 0;
    auto request = std::make_unique<MsgPlayerMoveRequest>();
    request->set_iduser(unitId);
    request->set_dx(x);
    request->set_dy(y);
    request->set_dz(z);
    ref_ptr<NetworkEventArgs> frame = new NetworkEventArgs(MSGID_PLAYER_MOVE_REQUEST, std::move(request));
    if (frame->Pack(MSGID_PLAYER_MOVE_REQUEST)) GetNetworkManager()->Send(frame->m_buffer, frame->m_nLength);
    return 0;
}

// SendTick(): the tick, except while a replay plays; the send time is the server tick's base.
static int SendTick(lua_State* /*L*/)
{
    if (GetReplayMgr()->m_nGameMode != kReplayGameMode) {
        CMsgTick tick;
        GetNetworkManager()->Send(tick.GetData(), tick.GetLength());
    }
    CGameObj::Instance()->m_uTickSendTime = timeGetTime();
    return 0;
}

// DestroySocket(): always deletes a manager, a fresh one when none existed.
static int DestroySocket(lua_State* /*L*/)
{
    GetNetworkManager();
    DestroyNetworkManager();
    return 0;
}

// IsNetAlive() -> boolean.
static int IsNetAlive(lua_State* L)
{
    ScriptResults out(L);
    out.Boolean(GetNetworkManager()->IsAlive());
    return out.Count();
}

// SendProtoBufMsg(table, id) -> boolean: the last argument is the id, the one below it the table.
static int SendProtoBufMsg(lua_State* L)
{
    ScriptArgs args(L);
    const int top = args.Count();
    // Wrong shapes are not failures of the send: true, and nothing goes out.
    if (top < 2 || !args.IsNumber(top) || luaex_type(L, top - 1) != LUA_TTABLE) {
        ScriptResults out(L);
        out.Boolean(true);
        return out.Count();
    }
    const uint16_t id = ScriptToUInt16(args.ReadNumber(top));
    luaex_pop(L, 1);

    ref_ptr<NetworkEventArgs> frame;
    const TableFrameResult result = EncodeLuaTableFrame(L, -1, id, frame);
    if (result == TableFrameResult::ScriptError) {
        const std::string error = luaex_tostring(L, -1, "");
        luaex_pop(L, 1);
        luaex_error(L, error.c_str(), nullptr);
    }
    bool sent = false;
    if (result == TableFrameResult::Encoded) {
        sent = true;
        if (id == kIdScriptLoopback) {
            // The scripts' own test message comes straight back to them as event 5003.
            if (CMessageParse* parse = WorldMessageParse()) parse->ReceiveProtoMessage(frame->m_buffer, false, 0);
        } else {
            GetNetworkManager()->Send(frame->m_buffer, frame->m_nLength);
        }
    }
    ScriptResults out(L);
    out.Boolean(sent);
    return out.Count();
}

// ShowDelayMsgInfo(): only makes sure the manager exists.
static int ShowDelayMsgInfo(lua_State* /*L*/)
{
    GetNetworkManager();
    return 0;
}

// ExecuteMsg(): releases the parked frames that are due at frame 0.
static int ExecuteMsg(lua_State* /*L*/)
{
    CGameObj::Instance()->ProcessQueuedMessages(0);
    return 0;
}

// SetMsgProcess(on): a truth value in the script's sense, true when absent.
static int SetMsgProcess(lua_State* L)
{
    ScriptArgs args(L);
    GetNetworkManager()->m_bDispatch = args.ReadBoolean(1, true);
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(SeekToPointToLudrack),
    SCRIPT_ENTRY(SendTick),
    SCRIPT_ENTRY(DestroySocket),
    SCRIPT_ENTRY(IsNetAlive),
    SCRIPT_ENTRY(SendProtoBufMsg),
    SCRIPT_ENTRY(ShowDelayMsgInfo),
    SCRIPT_ENTRY(ExecuteMsg),
    SCRIPT_ENTRY(SetMsgProcess),
    // The name is bound twice, to the same function.
    SCRIPT_ENTRY(IsNetAlive),
};

}  // namespace

ScriptFuncTable ScriptFuncNetworkEntries() { return kEntries; }

namespace {

// The local hero's own unit id, while the hero exists.
std::optional<uint64_t> HeroUnitId()
{
    if (ref_ptr<CPlayer> hero = GetHeroPlayer()) return hero->GetID();
    return std::nullopt;
}

}  // namespace

// CGameObj:GetGamePing() -> the battle round trip plus the navigation delay; pings again when
// the hero exists.
int gameobj_method::GetGamePing(lua_State* L)
{
    const std::optional<uint64_t> hero = HeroUnitId();
    uint32_t navigationDelay = 0;
    if (CGameObj::Exists()) {
        if (IRtsMap* map = CGameObj::Instance()->m_pRtsMap) navigationDelay = map->GetDelay();
    }
    ScriptResults out(L);
    out.Number(GetNetworkManager()->Ping(hero, navigationDelay));
    return out.Count();
}

// CGameObj:GameServerPing(host, port, count) -> the mean connect time of the attempts that
// connected, in whole milliseconds, or nothing when none did. Nothing is tested: absent
// arguments read as the empty host and 0.
int gameobj_method::GameServerPing(lua_State* L)
{
    ScriptArgs args(L);
    const std::string host = args.ReadString(2);
    const int32_t port = ScriptToInt32(args.ReadNumber(3));
    const int32_t count = ScriptToInt32(args.ReadNumber(4));
    const std::optional<uint32_t> mean = ProbeConnectTime(host, port, count, GetNetworkManager()->Settings());
    if (!mean) return 0;
    ScriptResults out(L);
    out.Number(static_cast<double>(*mean));
    return out.Count();
}
