#pragma once
// A battle sink that records what the battle link hands upward, for the network's tests, which
// run without the world. Installed for its lifetime.
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "network/BattleSink.h"
#include "network/RawFrameRecord.h"

namespace gctest {

class RecordingBattleSink final : public IBattleSink {
public:
    RecordingBattleSink() { SetBattleSink(this); }
    ~RecordingBattleSink() { if (GetBattleSink() == this) SetBattleSink(nullptr); }

    void PushNavigationFrame(const uint8_t* frame, int length) override
    {
        navigation.emplace_back(frame, frame + length);
    }
    bool ParkLockStepFrame(const RawFrameRecord& record) override
    {
        if (!parks) return false;
        parked.push_back(record);
        return true;
    }
    void SetBattleUserId(uint32_t id) override
    {
        userId = id;
        if (onBattleUserId) onBattleUserId(id);
    }
    bool PresentNatively(uint16_t id, const google::protobuf::Message&) override
    {
        if (!presented.count(id)) return false;
        presentedIds.push_back(id);
        return true;
    }

    bool parks = true;                 // answers as a world with a navigation map
    std::set<uint16_t> presented;      // the message ids it presents itself
    std::vector<std::vector<uint8_t>> navigation;
    std::vector<RawFrameRecord> parked;
    std::vector<uint16_t> presentedIds;
    uint32_t userId = 0;
    // Runs when the handshake hands the user id up, right before its connect record goes out.
    std::function<void(uint32_t)> onBattleUserId;
};

}  // namespace gctest
