// The routing half of the message parser: received frames by id, and one wire message decoded
// into the script global "msg" with its script event.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>

#include "Ludrack/GameObj.h"
#include "Ludrack/UnitRelations.h"
#include "MsgGeneration.pb.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "core/types/Referenced.h"
#include "kqv.h"
#include "luaex.h"
#include "network/BattleLinks.h"
#include "network/CMessageParse.h"
#include "network/FixedRecords.h"
#include "network/FrameIds.h"
#include "network/NetworkEventArgs.h"
#include "network/NetworkManager.h"
#include "network/message/WireFactory.h"
#include "units/PlayerMgr.h"
#include "units/UnitInfoKeys.h"

namespace {

constexpr int kSimpleUnitKind = 2;
constexpr int kFirstNativeLook = 110;
constexpr int kLastNativeLook = 120;

// The frame number of a frame-stamped payload: the varint after its first byte (the tag of
// field 1). A payload that ends before it has none.
bool ReadFrameNumber(const uint8_t* payload, int size, uint32_t& number)
{
    if (size < 2) return false;
    google::protobuf::io::CodedInputStream input(payload + 1, size - 1);
    return input.ReadVarint32(&number);
}

// A registered simple unit of look 110 to 120 that does not copy its owner's look has its
// skills presented natively; every other unit's skills are the scripts'.
bool PresentsSkillsNatively(uint64_t unitId)
{
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(unitId);
    if (!unit || unit->GetInfoInt(kKindKey) != kSimpleUnitKind) return false;
    const int look = unit->GetLook();
    return look >= kFirstNativeLook && look <= kLastNativeLook && !IsSameGroupAsLinked(unitId);
}

// Hands a damage or master-action message of a unit that presents its skills natively to the
// simple-skill manager; false when the message is for the scripts.
bool PresentNatively(uint16_t id, const google::protobuf::Message& message)
{
    const BattleLinks& links = GetBattleLinks();
    if (id == kIdDamage && links.presentDamage) {
        const auto* damage = dynamic_cast<const MsgDamage*>(&message);
        if (!damage || !PresentsSkillsNatively(static_cast<uint64_t>(damage->playerid()))) return false;
        links.presentDamage(*damage);
        return true;
    }
    if (id == kIdMasterAction && links.presentMasterAction) {
        const auto* action = dynamic_cast<const MsgMasterAction*>(&message);
        if (!action || !PresentsSkillsNatively(static_cast<uint64_t>(action->playerid()))) return false;
        links.presentMasterAction(*action);
        return true;
    }
    return false;
}

}  // namespace

bool CMessageParse::IsFrameStamped(uint16_t id)
{
    return id == kIdMonster || id == kIdDelPlayer || id == kIdDamage || id == kIdState || id == kIdMasterAction;
}

void CMessageParse::ReceiveMessage(const NetFrame* frame)
{
    if (!frame || !frame->data) return;
    // The queue copies whole frames cut by their header; a copy whose header disagrees with
    // its length is not one, and nothing past its length may be read.
    FrameHeader header;
    std::span<const uint8_t> payload;
    if (!ParseFrame(std::span<const uint8_t>(frame->data, frame->length), header, payload) ||
        header.id != frame->id)
        return;

    const uint16_t id = frame->id;
    if (id == kIdDropped) return;
    CGameObj* world = CGameObj::Exists() ? CGameObj::Instance() : nullptr;
    if (id >= kIdFirstNavigation && id <= kIdLastNavigation) {
        if (world && world->m_pRtsMap) world->m_pRtsMap->PushFrame(frame->data, frame->length);
        return;
    }
    if (id >= kIdFirstLockStep) {
        if (id == kMsgIdTick || !world) return;
        // Without a navigation map no frame will be announced: parked frames would wait for a
        // later battle's map, so they reach the scripts at once instead.
        if (world->m_pRtsMap)
            world->QueueFrameMessage(RawFrameRecord::FromFrame(frame->data, frame->length));
        else
            ReceiveProtoMessage(frame->data, false, 0);
        return;
    }
    ReceiveProtoMessage(frame->data, false, 0);
}

bool CMessageParse::ReceiveProtoMessage(const uint8_t* frame, bool gate, uint32_t frameLimit)
{
    if (!frame) return true;
    FrameHeader header;
    if (!ReadFrameHeader(std::span<const uint8_t>(frame, kFrameHeaderSize), header)) return true;
    std::unique_ptr<google::protobuf::Message> message = CreateWireMessage(header.id);
    if (!message) return true;

    ref_ptr<NetworkEventArgs> holder = new NetworkEventArgs(header.id, std::move(message));
    if (!holder->Unpack(frame, header.length)) return true;
    const google::protobuf::Descriptor* descriptor = holder->mObject->GetDescriptor();
    const uint8_t* payload = holder->m_buffer;
    const int payloadSize = holder->GetPayloadSize();

    if (gate && IsFrameStamped(header.id)) {
        uint32_t frameNumber = 0;
        if (ReadFrameNumber(payload, payloadSize, frameNumber) && frameNumber > frameLimit) return false;
    }

    if (PresentNatively(header.id, *holder->mObject)) return true;

    SystemEventMgr* channel = SystemEventMgr::Instance();
    if (lua_State* L = channel->GetLuaState()) {
        PushPayloadTable(L, descriptor, payload, payloadSize);
        luaex_setglobal(L, "msg");
    }
    channel->PushArgGlobal("msg");
    channel->FireEvent(kScriptCategory, kScriptEventBattleMessage, header.id);
    return true;
}
