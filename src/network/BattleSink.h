#pragma once
// What the battle link hands to the world above it: the navigation frames, the lock-step frames to
// park until their frame comes, the battle user id, and the messages the world presents itself.
// The world installs its sink while it exists; without a sink these frames have nowhere to go and
// are dropped, and every message goes to the scripts. Main thread only.
#include <cstdint>

namespace google::protobuf {
class Message;
}
struct RawFrameRecord;

class IBattleSink {
public:
    // A navigation library frame, whole (header and payload).
    virtual void PushNavigationFrame(const uint8_t* frame, int length) = 0;
    // Parks a lock-step frame; false when no navigation map will announce its frame, so the
    // caller hands it to the scripts at once.
    virtual bool ParkLockStepFrame(const RawFrameRecord& record) = 0;
    // The battle user id that tells the player's units apart from the others from now on.
    virtual void SetBattleUserId(uint32_t userId) = 0;
    // Presents a decoded message natively and answers true, or answers false when the message is
    // the scripts'.
    virtual bool PresentNatively(uint16_t id, const google::protobuf::Message& message) = 0;

protected:
    ~IBattleSink() = default;
};

// The installed sink, or null.
void SetBattleSink(IBattleSink* sink);
IBattleSink* GetBattleSink();
