// The decoder of every received battle message into script tables. Input: a little-endian
// 16-bit message id (one the id table decodes, else taken modulo their count), then the payload.
// The message is decoded as a received frame's payload is, and as a frame through the world's
// parser (which hands it to the scripts' handler), and must survive the codec's round trip.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHarness.h"
#include "FuzzWire.h"
#include "FuzzWorld.h"
#include "Ludrack/world/GameObj.h"
#include "network/CMessageParse.h"
#include "network/FrameHeader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartHarness();
    fuzz::StartScriptWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    lua_State* L = fuzz::StartScriptWorld();
    fuzz::InputReader in(data, size);
    const uint16_t id = fuzz::PickDecodedId(in.U16());
    const std::string payload(in.Rest());
    fuzz::CheckRoundTrip(L, id, payload);

    // As the battle link hands it over, when it fits a frame.
    if (payload.size() <= static_cast<size_t>(kMaxFramePayload)) {
        std::vector<uint8_t> frame(kFrameHeaderSize + payload.size());
        WriteFrameHeader(frame, FrameHeader{static_cast<uint16_t>(frame.size()), id});
        std::copy(payload.begin(), payload.end(), frame.begin() + kFrameHeaderSize);
        WorldMessageParse()->ReceiveProtoMessage(frame.data(), false, 0);
    }
    CGameObj::Instance()->ClearParkedFrames();
    return 0;
}
