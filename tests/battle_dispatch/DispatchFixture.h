#pragma once
// A real Lua state with every script global registered and the world's script class holding the
// network methods, wired to the event channel; the world object (and so its message parser)
// exists, the battle links are unset, no local hero exists, and the real log is captured. Units
// registered by a test are removed after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "kqv.h"
#include "luaex.h"
#include "network/NetworkManager.h"
#include "support/LogCapture.h"

namespace google::protobuf {
class Message;
}

// Whole frames: header and payload.
std::vector<uint8_t> RawFrame(uint16_t id, std::span<const uint8_t> payload);
std::vector<uint8_t> ProtoFrame(uint16_t id, const google::protobuf::Message& message);
// A view of the frame: valid while the vector lives.
NetFrame MakeNetFrame(const std::vector<uint8_t>& frame);

// The drain's hand-over as the main tick does it.
void DispatchToWorld(const NetFrame& frame);

// A navigation map that keeps what it is given and reports a fixed delay.
class RecordingRtsMap : public IRtsMap {
public:
    unsigned GetFrame() const override { return 0; }
    bool PushFrame(const unsigned char* frame, unsigned length) override
    {
        m_pushed.emplace_back(frame, frame + length);
        return true;
    }
    void Tick() override {}
    void Release() override {}
    unsigned GetDelay() const override { return m_uDelay; }
    bool AddObject(uint64_t, int, float, float, float, int, int, float, float, float, bool, int) override
    {
        return false;
    }
    void DelObject(uint64_t) override {}
    bool GetObjectPos(uint64_t, float&, float&) const override { return false; }
    bool SeekToPoint(uint64_t, float, float, float, float, unsigned) override { return false; }
    void LocalStep() override {}

    std::vector<std::vector<uint8_t>> m_pushed;
    unsigned m_uDelay = 0;
};

class DispatchFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk; false (with the error in m_strError) when it does not compile or raises.
    bool Run(const std::string& code);
    // What the chunk returns, as text: "n=<count>" then ":" and each value by tostring.
    std::string Eval(const std::string& expression);
    // The script's record: the entries of the global table "calls", joined by spaces.
    std::string Calls();
    // The log written so far (ERR and worse); ends the capture.
    std::string LogText() { return m_pLog->Text(); }

    // Hands one whole frame to the world's parser as a queued frame.
    void Receive(const std::vector<uint8_t>& frame);
    size_t Parked() const;

    lua_State* L = nullptr;
    ScriptFunc m_holder;
    std::string m_strError;
    std::unique_ptr<gctest::LogCapture> m_pLog;
};
