// The routing half of the message parser: received frames by id, and one wire message decoded
// into the script global "msg" with its script event.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>

#include "MsgGeneration.pb.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "types/Referenced.h"
#include "luaex.h"
#include "network/BattleSink.h"
#include "network/CMessageParse.h"
#include "network/FixedRecords.h"
#include "network/FrameIds.h"
#include "network/NetworkEventArgs.h"
#include "network/NetworkManager.h"
#include "network/RawFrameRecord.h"
#include "network/message/WireFactory.h"

namespace {

// The frame number of a frame-stamped payload: the varint after its first byte (the tag of
// field 1). A payload that ends before it has none.
bool ReadFrameNumber(const uint8_t* payload, int size, uint32_t& number)
{
    if (size < 2) return false;
    google::protobuf::io::CodedInputStream input(payload + 1, size - 1);
    return input.ReadVarint32(&number);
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
    IBattleSink* sink = GetBattleSink();
    if (id >= kIdFirstNavigation && id <= kIdLastNavigation) {
        if (sink) sink->PushNavigationFrame(frame->data, frame->length);
        return;
    }
    if (id >= kIdFirstLockStep) {
        if (id == kMsgIdTick || !sink) return;
        if (!sink->ParkLockStepFrame(RawFrameRecord::FromFrame(frame->data, frame->length)))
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

    IBattleSink* sink = GetBattleSink();
    if (sink && sink->PresentNatively(header.id, *holder->mObject)) return true;

    SystemEventMgr* channel = SystemEventMgr::Instance();
    if (lua_State* L = channel->GetLuaState()) {
        PushPayloadTable(L, descriptor, payload, payloadSize);
        luaex_setglobal(L, "msg");
    }
    channel->PushArgGlobal("msg");
    channel->FireEvent(kScriptCategory, kScriptEventBattleMessage, header.id);
    return true;
}
