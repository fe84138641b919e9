/*
 * Exercises the network manager without a real link: what it refuses to send while unconnected,
 * how frames enter its queue and how a drain hands them to a receiver. Frames built by a small
 * helper go in through QueueFrame, which copies them, and come out of DispatchFrames in the order
 * they were queued. A receiver may stop the drain by clearing a flag or even destroy the global
 * manager while it runs. The last test compares the test server's handshake constants and formulas
 * with the module's own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "network/HandshakeValues.h"
#include "network/LinkScrambler.h"
#include "network/NetworkManager.h"
#include "peers/TestBattleServer.h"

namespace {

// Builds a whole frame by putting the header in front of the payload. The length counts the four
// header bytes too, and both header fields go low byte first, so Frame(9, {}) gives 04 00 09 00.
std::vector<uint8_t> Frame(uint16_t id, std::vector<uint8_t> payload)
{
    const size_t length = payload.size() + 4;
    payload.insert(payload.begin(), {uint8_t(length), uint8_t(length >> 8), uint8_t(id), uint8_t(id >> 8)});
    return payload;
}

TEST(NetworkManager, FreshManagerIsAliveButSendsNothing)
{
    NetworkManager manager;
    EXPECT_TRUE(manager.IsAlive());
    EXPECT_TRUE(manager.m_bDispatch);
    EXPECT_FALSE(manager.m_bScrambling);
    EXPECT_FALSE(manager.IsConnected());
    manager.m_bScrambling = true;
    std::vector<uint8_t> bytes = {1, 2, 3, 4};
    EXPECT_FALSE(manager.Send(bytes.data(), 4));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4}));  // not even scrambled
    EXPECT_EQ(manager.Ping(7u, 5), 5.0);                     // nothing measured yet: the delay only
}

TEST(NetworkManager, QueueTakesOnlyFrameLengthsAndCopies)
{
    NetworkManager manager;
    std::vector<uint8_t> f = Frame(9, {});
    // A length of 3 cannot hold the header and 1025 is over the limit, while 4, a bare header, is
    // the shortest accepted. The null pointer comes with a valid length, so only the pointer can
    // cause that refusal.
    EXPECT_FALSE(manager.QueueFrame(3, 9, f.data()));
    EXPECT_FALSE(manager.QueueFrame(1025, 9, f.data()));
    EXPECT_FALSE(manager.QueueFrame(4, 9, nullptr));
    ASSERT_TRUE(manager.QueueFrame(4, 9, f.data()));
    f[2] = 0x77;  // the queue holds its own copy
    std::vector<uint8_t> got;
    manager.DispatchFrames([&](const NetFrame& frame) { got.assign(frame.data, frame.data + frame.length); });
    EXPECT_EQ(got, Frame(9, {}));

    // A copy goes out with the length and id it was queued with, whatever its own header says.
    const std::vector<uint8_t> odd = Frame(7, {1, 2, 3});
    // The header of odd claims 7 bytes and id 7, but only its first 5 bytes are queued, under id
    // 8.
    ASSERT_TRUE(manager.QueueFrame(5, 8, odd.data()));
    // By now the header in f reads id 0x77, yet the receiver must still see the 9 passed here.
    ASSERT_TRUE(manager.QueueFrame(4, 9, f.data()));
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> out;
    manager.DispatchFrames(
        [&](const NetFrame& frame) { out.push_back({frame.id, {frame.data, frame.data + frame.length}}); });
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (std::pair<uint16_t, std::vector<uint8_t>>{8, {odd.begin(), odd.begin() + 5}}));
    EXPECT_EQ(out[1].first, 9);
}

TEST(NetworkManager, HandlerClearingTheDispatchFlagLeavesTheRestQueued)
{
    NetworkManager manager;
    for (uint16_t id = 1; id <= 3; ++id) {
        const auto f = Frame(id, {uint8_t(id)});
        ASSERT_TRUE(manager.QueueFrame(5, id, f.data()));
    }
    std::vector<uint16_t> seen;
    const auto receiver = [&](const NetFrame& frame) {
        seen.push_back(frame.id);
        if (frame.id == 1)
            manager.m_bDispatch = false;
    };
    // Stopping early does not count as a failure: the drain still returns true with frames 2 and 3
    // waiting.
    EXPECT_TRUE(manager.DispatchFrames(receiver));
    EXPECT_EQ(seen, (std::vector<uint16_t>{1}));
    EXPECT_EQ(manager.QueuedFrames(), 2u);
    manager.m_bDispatch = true;
    manager.DispatchFrames(receiver);
    EXPECT_EQ(seen, (std::vector<uint16_t>{1, 2, 3}));
}

TEST(NetworkManager, DestroyFromAHandlerEndsTheDrainSafely)
{
    NetworkManager* manager = GetNetworkManager();
    ASSERT_EQ(GetNetworkManager(), manager);
    for (uint16_t id = 1; id <= 3; ++id) {
        const auto f = Frame(id, {});
        ASSERT_TRUE(manager->QueueFrame(4, id, f.data()));
    }
    int handled = 0;
    NetworkManager* fresh = nullptr;
    // After this call the old pointer may only be compared, not followed, because the handler gave
    // the manager up.
    manager->DispatchFrames([&](const NetFrame&) {
        ++handled;
        DestroyNetworkManager();
        fresh = GetNetworkManager();  // the old one is still being drained: this is a new one
    });
    EXPECT_EQ(handled, 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, manager);
    EXPECT_EQ(fresh->QueuedFrames(), 0u);
    DestroyNetworkManager();
    DestroyNetworkManager();  // harmless without a manager
}

// The test server's protocol constants must be the module's, or no session would decode.
TEST(NetworkManager, TestServerSharesTheProtocolConstants)
{
    const battlepeer::TableConstants peer;
    const ScramblerRecipe& r = kDefaultScramblerRecipe;
    EXPECT_EQ((std::vector<int>{peer.seed1, peer.m1, peer.a1, peer.b1, peer.seed2, peer.m2, peer.a2, peer.b2}),
              (std::vector<int>{r.table1.seed, r.table1.m, r.table1.a, r.table1.b, r.table2.seed, r.table2.m,
                                r.table2.a, r.table2.b}));
    EXPECT_EQ(battlepeer::kRekeyConstant, kDefaultRekeyConstant);
    // Zeros, all ones and a lone top bit make differences in 32-bit wrapping or sign handling show
    // up.
    const uint32_t values[][2] = {{0, 0}, {1, 0xFFFFFFFFu}, {0x00C0FFEE, 0x13572468}, {0xFFFFFFFFu, 0x80000000u}};
    for (const auto& v : values) {
        EXPECT_EQ(battlepeer::SessionCheckValue(v[0], v[1]), MakeConnectCheckValue(v[0], v[1]));
        EXPECT_EQ(battlepeer::SessionRekeyValue(v[0], v[1]), MakeRekeyValue(v[0], v[1]));
    }
}

}  // namespace
