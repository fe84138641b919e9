// The battle connection against the test battle server, receive thread running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MsgGeneration.pb.h"
#include "network/BattleHandshake.h"
#include "network/BattleLinkSettings.h"
#include "network/HandshakeValues.h"
#include "network/NetworkManager.h"
#include "network/message/MsgIdTable.h"
#include "peers/TestBattleServer.h"
#include "support/RecordingBattleSink.h"
#include "support/WaitUntil.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "windows.h"

namespace {

using battlepeer::PeerFrame;
using battlepeer::TestBattleServer;

// The user id that the server should find in the connect record. It also goes into the derived
// check and re-key values, so client and test must start from the same number.
constexpr uint32_t kUser = 0x00C0FFEE;
// Both ends start from this login value: the client gets it as a connect argument, the test server
// through its constructor. If the two differed, the server could not confirm the check value or
// follow the re-key.
constexpr uint32_t kLogin = 0x13572468;

// An owned copy of a dispatched frame, so a test can compare bytes after the dispatch callback has
// returned.
struct Got {
    uint16_t id;
    std::vector<uint8_t> bytes;  // whole frame
    bool operator==(const Got&) const = default;
};

// Builds a frame as the server sends it: length, then id, both low byte first, then the payload.
// The length counts the four header bytes too, so id 2002 with payload AA gives 05 00 D2 07 AA.
// Frames in this direction are not scrambled, which is why tests can compare the dispatched bytes
// with these directly.
std::vector<uint8_t> Plain(uint16_t id, const std::vector<uint8_t>& payload)
{
    return battlepeer::PackFrame(id, payload);
}

using gctest::WaitUntil;

// The test clock, readable from the receive thread.
class TestClock {
public:
    // The installed function captures this object, so the clock must stay in place while it is
    // installed; the destructor takes the function out again.
    TestClock() { Win32SetTestClock([this] { return m_now.load(); }); }
    ~TestClock() { Win32ClearTestClock(); }
    void Set(DWORD now) { m_now = now; }

private:
    // Atomic because the test thread sets it while the receive thread may be reading it.
    std::atomic<DWORD> m_now{1000};
};

// How often what stands in the text.
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // The search resumes one character after the last hit, not after its end, so overlapping hits
    // count too: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// How many lines of the text tell of the battle link's end.
size_t LinkEndLines(const std::string& text) { return Occurrences(text, "battle link to "); }

// None of the session's derived values, nor the login value, in any usual spelling.
void ExpectNoSessionSecret(const std::string& text)
{
    // The user id is left out on purpose of this list: only the login value and the two values
    // derived from it count as secret here.
    for (const uint32_t secret : {kLogin, MakeConnectCheckValue(kUser, kLogin), MakeRekeyValue(kUser, kLogin)}) {
        // Eight hex digits and the terminator are the most a 32-bit value needs. For kLogin the
        // forms looked for are 324478056 and 13572468. No leading zeros are written, so a
        // zero-padded spelling in the log would still contain the form and be caught.
        char hex[16];
        std::snprintf(hex, sizeof(hex), "%x", secret);
        char upper[16];
        std::snprintf(upper, sizeof(upper), "%X", secret);
        for (const std::string& form : {std::to_string(secret), std::string(hex), std::string(upper)})
            EXPECT_EQ(text.find(form), std::string::npos) << form << " in " << text;
    }
}

// Holds one test server and one manager per test. Tests that need other settings replace the
// manager before connecting, or use a link and server of their own.
class BattleLinkThread : public ::testing::Test {
protected:
    ~BattleLinkThread() override
    {
        // Ends the link while the server and the sink still exist, so nothing the manager does on
        // its way out can reach a destroyed member.
        manager.reset();
    }

    gctest::RecordingBattleSink sink;  // the handshake hands the battle user id upward

    // Connects and has the server read the connect record, so the next NextFrame in a test yields
    // the first frame sent after the handshake. An ASSERT here leaves this helper but not the
    // calling test, which goes on and fails at its own checks.
    void Open()
    {
        // Connecting before Accept works on a single thread because the system completes the
        // connection in the listener's queue; the record waits in the socket until the server
        // reads it.
        ASSERT_EQ(ConnectBattleServer(*manager, "127.0.0.1", server.Port(), kUser, kLogin), BATTLE_CONNECTED);
        ASSERT_TRUE(server.Accept());
        const auto record = server.NextFrame();
        ASSERT_TRUE(record);
        ASSERT_EQ(record->id, battlepeer::kConnectId);
    }

    // Drains until count frames have been handed over (or the time guard runs out).
    std::vector<Got> Collect(size_t count)
    {
        // The wait condition does the draining itself, so frames pile up in got from one poll to
        // the next. The result may hold fewer frames than asked for if time runs out, or more if a
        // dispatch hands over several at once, so callers check the size.
        std::vector<Got> got;
        WaitUntil([&] {
            manager->DispatchFrames([&](const NetFrame& f) { got.push_back({f.id, {f.data, f.data + f.length}}); });
            return got.size() >= count;
        });
        return got;
    }

    // Declared before the manager, so it already listens when a test connects and is destroyed
    // after it.
    TestBattleServer server{kLogin};
    std::unique_ptr<NetworkManager> manager = std::make_unique<NetworkManager>();
};

// Goes through the handshake step by step instead of calling Open, because it checks the record's
// contents and the state right after connecting.
TEST_F(BattleLinkThread, HandshakeRecordRekeyAndPing)
{
    TestClock clock;
    ASSERT_EQ(ConnectBattleServer(*manager, "127.0.0.1", server.Port(), kUser, kLogin), BATTLE_CONNECTED);
    EXPECT_TRUE(manager->m_bScrambling);
    EXPECT_TRUE(manager->IsRunning());
    ASSERT_TRUE(server.Accept());
    const auto record = server.NextFrame();
    ASSERT_TRUE(record);
    ASSERT_TRUE(server.ConnectRecord());
    EXPECT_EQ(server.ConnectRecord()->version, "107");
    EXPECT_EQ(server.ConnectRecord()->userId, kUser);
    EXPECT_TRUE(server.CheckValueMatches());

    // No hero: nothing is sent. The server's next frame is the second ping, readable only
    // because the send tables were re-keyed right after the record.
    EXPECT_EQ(manager->Ping(std::nullopt, 0), 0.0);
    clock.Set(5000);
    // The hero id has 64 bits but the message carries the low 32: 0x1234567800000042 arrives as
    // 0x42. The time sent is the test clock's 5000.
    manager->Ping(0x1234567800000042ull, 0);
    const auto ping = server.NextFrame();
    ASSERT_TRUE(ping);
    ASSERT_EQ(ping->id, kMsgIdPing);
    MsgPing sent;
    ASSERT_TRUE(sent.ParseFromArray(ping->Payload().data(), static_cast<int>(ping->Payload().size())));
    EXPECT_EQ(sent.action(), MsgPing::actionCalcPing);
    EXPECT_EQ(sent.iduser(), 0x42u);
    EXPECT_EQ(sent.time(), 5000u);

    // The reply sets the round trip; replies of another kind or that do not parse leave it,
    // and all of them are still dispatched as pings.
    clock.Set(5037);
    // The answer brings back the time 5000 while the clock stands at 5037, so the round trip
    // becomes 37.
    ASSERT_TRUE(server.AnswerPing(*ping));
    MsgPing other = sent;
    other.set_action(MsgPing::actionSynPing);
    // Were this reply taken for a round trip, the result would be 5037 - 1 = 5036, which the check
    // for 37 below would catch.
    other.set_time(1);
    ASSERT_TRUE(server.SendMessage(kMsgIdPing, other));
    // In a varint a set top bit means another byte follows, so three FF bytes never complete a
    // field tag and the parse fails.
    const std::vector<uint8_t> junk = {0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(server.SendFrame(kMsgIdPing, junk));
    // Waiting for the three frames before reading the round trip gives the two later replies their
    // chance to overwrite it.
    const auto got = Collect(3);
    ASSERT_EQ(got.size(), 3u);
    for (const Got& g : got)
        EXPECT_EQ(g.id, kMsgIdPing);
    EXPECT_EQ(manager->LastRoundTrip(), 37u);
    // The second argument is added to the last round trip, 37 + 8 = 45. Without a hero the value
    // is still returned.
    EXPECT_EQ(manager->Ping(std::nullopt, 8), 45.0);
}

TEST_F(BattleLinkThread, FramesAreCutWhateverTheBlocks)
{
    Open();
    // Four header bytes and nine of payload make 13; b below has 5, so the two together are 18
    // bytes. The cuts in the table rest on these sizes: 3 falls inside a's header, 7 three bytes
    // into its payload, and 15 two bytes into b's header.
    const auto a = Plain(2001, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const auto b = Plain(2002, {0xAA});
    const auto empty = Plain(4040, {});
    std::vector<uint8_t> both = a;
    both.insert(both.end(), b.begin(), b.end());
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> blocks;
        std::vector<std::vector<uint8_t>> frames;
    };
    const std::vector<Case> cases = {
        {"two frames in one block", {both}, {a, b}},
        {"split in the header", {{a.begin(), a.begin() + 3}, {a.begin() + 3, a.end()}}, {a}},
        {"split in the payload", {{a.begin(), a.begin() + 7}, {a.begin() + 7, a.end()}}, {a}},
        {"header only", {empty}, {empty}},
        {"one frame and a half, then the rest", {{both.begin(), both.begin() + 15}, {both.begin() + 15, both.end()}}, {a, b}},
    };
    // The cases share one connection, so bytes left over from one case would spoil the frames of
    // the next.
    for (const Case& c : cases) {
        for (const auto& block : c.blocks) {
            ASSERT_TRUE(server.SendRaw(block)) << c.what;
            // TCP may still join the blocks. The expected frames are the same either way, so a
            // merge weakens the case but cannot fail it.
            Sleep(2);  // gives the receive thread a chance to see the blocks apart
        }
        const auto got = Collect(c.frames.size());
        ASSERT_EQ(got.size(), c.frames.size()) << c.what;
        for (size_t n = 0; n < got.size(); ++n) {
            EXPECT_EQ(got[n].bytes, c.frames[n]) << c.what;
            // The reported id must match header bytes 2 and 3, low byte first: 2001 is D1 07, and
            // 0xD1 | (0x07 << 8) gives 2001 again.
            EXPECT_EQ(got[n].id, c.frames[n][2] | (c.frames[n][3] << 8)) << c.what;
        }
    }
    EXPECT_TRUE(manager->IsAlive());
}

// Finds a message's id by its schema name, so the test carries no fixed numbers for it. An unknown
// name gives 0, which callers must check for.
uint16_t IdOf(const char* name)
{
    for (const MsgIdEntry& e : MsgIdEntries())
        if (e.prototype().GetDescriptor()->name() == name)
            return e.id;
    return 0;
}

TEST_F(BattleLinkThread, LongStreamInRandomChunksArrivesInOrder)
{
    Open();
    // A fixed seed with this generator gives the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(20240611);
    const uint16_t damageId = IdOf("MsgDamage");
    const uint16_t cooldownId = IdOf("MsgSkillCd");
    ASSERT_NE(damageId, 0);
    ASSERT_NE(cooldownId, 0);
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> stream;
    for (int n = 0; n < 600; ++n) {
        std::vector<uint8_t> payload;
        uint16_t id = 0;
        switch (random() % 3) {
        case 0: {
            MsgDamage damage;
            damage.set_framenum(static_cast<uint32_t>(n));
            damage.set_playerid(random());
            damage.set_skill(random() % 500);
            damage.set_effect(random() % 3);
            // At most 39 targets here, and 29 skills in the other message, to keep the payload
            // within the 1020 bytes asserted below. Raising these counts may break that limit.
            for (unsigned t = random() % 40; t > 0; --t) {
                auto* target = damage.add_targetinfo();
                target->set_idtarget(random());
                target->set_power(static_cast<int32_t>(random()));
                target->set_curlife(random() % 10000);
            }
            // The buffer must be sized first, since serializing to an array writes into memory the
            // caller provides.
            payload.resize(damage.ByteSizeLong());
            damage.SerializePartialToArray(payload.data(), static_cast<int>(payload.size()));
            id = damageId;
            break;
        }
        case 1: {
            MsgSkillCd cooldown;
            cooldown.set_playerid(random());
            for (unsigned s = random() % 30; s > 0; --s) {
                auto* skill = cooldown.add_skillinfo();
                skill->set_skillid(random() % 1000);
                skill->set_skillcd(random() % 60000);
            }
            payload.resize(cooldown.ByteSizeLong());
            cooldown.SerializePartialToArray(payload.data(), static_cast<int>(payload.size()));
            id = cooldownId;
            break;
        }
        default:
            payload.resize(random() % 1021);  // raw frames up to the full 1024 bytes
            for (uint8_t& byte : payload)
                byte = static_cast<uint8_t>(random());
            id = static_cast<uint16_t>(3000 + random() % 100);
            break;
        }
        // With the four header bytes this makes 1024, the longest frame the link takes; a length
        // of 1025 closes it, as the bad-length test shows.
        ASSERT_LE(payload.size(), 1020u);
        frames.push_back(Plain(id, payload));
        stream.insert(stream.end(), frames.back().begin(), frames.back().end());
    }
    for (size_t off = 0; off < stream.size();) {
        // Takes 1 to 3000 bytes, cut to what is left, so a chunk may hold several frames or just a
        // piece of one. Chunk borders have no relation to frame borders.
        const size_t take = std::min<size_t>(1 + random() % 3000, stream.size() - off);
        ASSERT_TRUE(server.SendRaw(std::span<const uint8_t>(stream).subspan(off, take)));
        off += take;
    }
    // Nothing is dispatched until the whole stream has been sent, so the frames have to wait their
    // turn in order.
    const auto got = Collect(frames.size());
    ASSERT_EQ(got.size(), frames.size());
    for (size_t n = 0; n < frames.size(); ++n)
        ASSERT_EQ(got[n].bytes, frames[n]) << "frame " << n;
    MsgDamage parsed;  // the schema's own messages come through intact
    for (const Got& g : got) {
        if (g.id == damageId) {
            // Skips the four header bytes; the rest of the frame is the message.
            ASSERT_TRUE(parsed.ParseFromArray(g.bytes.data() + 4, static_cast<int>(g.bytes.size() - 4)));
        }
    }
}

// More than one receive block of frames, the cut half-way through a frame, and a frame queued by
// the main thread between the halves: every frame comes out once, in the order it was queued.
TEST_F(BattleLinkThread, FramesQueuedAcrossBlocksAndBetweenReadsKeepTheirOrder)
{
    Open();
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> stream;
    for (int n = 0; n < 900; ++n) {
        // Every seventh frame is a bare header; the others carry 1008 to 1020 bytes filled with
        // the low byte of n. The changing lengths keep frame borders from settling into a fixed
        // step against the receive blocks.
        const std::vector<uint8_t> payload(static_cast<size_t>(n % 7 == 0 ? 0 : 1020 - n % 13), static_cast<uint8_t>(n));
        frames.push_back(Plain(static_cast<uint16_t>(3000 + n % 100), payload));
        stream.insert(stream.end(), frames.back().begin(), frames.back().end());
    }
    // The first half ends two bytes into a frame header.
    size_t half = 0;
    size_t wholeFrames = 0;
    // Adds whole frames as long as the sum stays below half the stream. The sum then ends on a
    // frame border, and wholeFrames is the index of the frame about to be split.
    while (half + frames[wholeFrames].size() < stream.size() / 2)
        half += frames[wholeFrames++].size();
    half += 2;
    ASSERT_TRUE(server.SendRaw(std::span<const uint8_t>(stream).first(half)));
    // The halves have a known order only once the receive thread has queued all the whole frames
    // of the first one. Queueing the extra frame earlier could put it ahead of some of them.
    ASSERT_TRUE(WaitUntil([&] { return manager->QueuedFrames() == wholeFrames; }));
    const std::vector<uint8_t> copy = Plain(4321, {9, 8, 7});
    ASSERT_TRUE(manager->QueueFrame(static_cast<uint16_t>(copy.size()), 4321, copy.data()));
    // The expected place is after the whole frames and before the split one, whose remaining bytes
    // have not been sent yet.
    frames.insert(frames.begin() + static_cast<long>(wholeFrames), copy);
    // The copy comes out at once, though the receive side has not read on since.
    std::vector<Got> got = Collect(wholeFrames + 1);
    ASSERT_EQ(got.size(), wholeFrames + 1);
    ASSERT_TRUE(server.SendRaw(std::span<const uint8_t>(stream).subspan(half)));
    // The expected list now includes the extra frame, so this asks for exactly what is still to
    // come, beginning with the split frame.
    const auto rest = Collect(frames.size() - got.size());
    got.insert(got.end(), rest.begin(), rest.end());
    ASSERT_EQ(got.size(), frames.size());
    for (size_t n = 0; n < frames.size(); ++n)
        ASSERT_EQ(got[n].bytes, frames[n]) << "frame " << n;
    EXPECT_EQ(manager->QueuedFrames(), 0u);
}

TEST_F(BattleLinkThread, AliveUntilTheServerCloses)
{
    // A link that was never connected counts as alive: the flag tells that the link has not ended,
    // not that a connection exists.
    EXPECT_TRUE(manager->IsAlive());
    Open();
    EXPECT_TRUE(manager->IsAlive());
    ASSERT_TRUE(server.SendFrame(2001, std::vector<uint8_t>{1}));
    server.CloseClient();
    // Both conditions are needed: the link must be marked as ended and the receive thread must
    // have finished, so that the frame below can only come from the queue.
    ASSERT_TRUE(WaitUntil([&] { return !manager->IsAlive() && !manager->IsRunning(); }));
    // Frames that arrived before the end are still dispatched.
    EXPECT_EQ(Collect(1).size(), 1u);
}

TEST_F(BattleLinkThread, BadLengthHeaderClosesTheLink)
{
    // 0 and 3 are shorter than the header itself, 1025 is one above the longest frame, and 0xFFFF
    // is the largest value the field can hold. The link ends in each round, so each gets its own
    // server and manager.
    for (const uint16_t length : {0, 3, 1025, 0xFFFF}) {
        TestBattleServer badServer(kLogin);
        auto link = std::make_unique<NetworkManager>();
        gctest::LogCapture log;
        ASSERT_EQ(ConnectBattleServer(*link, "127.0.0.1", badServer.Port(), kUser, kLogin), BATTLE_CONNECTED);
        ASSERT_TRUE(badServer.Accept());
        ASSERT_TRUE(badServer.NextFrame());
        std::vector<uint8_t> bytes = Plain(2001, {7});
        // The id bytes 11 22 read low byte first as 0x2211, the 8721 expected in the log line. For
        // length 1025 the first two bytes are 01 04.
        const std::vector<uint8_t> bad = {uint8_t(length), uint8_t(length >> 8), 0x11, 0x22, 0, 0, 0, 0};
        bytes.insert(bytes.end(), bad.begin(), bad.end());
        const auto after = Plain(2002, {8});
        bytes.insert(bytes.end(), after.begin(), after.end());
        ASSERT_TRUE(badServer.SendRaw(bytes));

        ASSERT_TRUE(WaitUntil([&] { return !link->IsAlive() && !link->IsRunning(); })) << length;
        EXPECT_TRUE(badServer.WaitClientClosed()) << length;  // the server sees the link end
        std::vector<uint16_t> ids;
        link->DispatchFrames([&](const NetFrame& f) { ids.push_back(f.id); });
        // The frame ahead of the bad header is kept and the good one behind it is dropped: once a
        // length is wrong, the start of the next frame can no longer be known.
        EXPECT_EQ(ids, (std::vector<uint16_t>{2001})) << length;
        EXPECT_NE(log.Text().find("closed: frame length " + std::to_string(length) + " (id 8721) out of range"),
                  std::string::npos)
            << length;
    }
}

TEST_F(BattleLinkThread, RefusedAndUnansweredConnectsFailBothAttempts)
{
    // A port nobody listens on refuses at once; a listener whose queue is full never answers,
    // and each attempt ends at the connect limit. Either way nothing is sent, scrambling stays
    // off and no thread starts.
    gctest::UnansweredListener unanswered;
    // Without a full queue the system would complete the connection and the unanswered case would
    // not time out.
    ASSERT_TRUE(unanswered.Filled());
    const struct {
        const char* what;
        uint16_t port;
        const char* reason;
    } cases[] = {
        {"refused", gctest::RefusingPort(), "Connection refused"},
        {"unanswered", unanswered.Port(), "no answer within 150 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BattleLinkSettings settings;
        // The same 150 appears in the expected reason text above, so the two must be changed
        // together.
        settings.connectTimeoutMs = 150;
        NetworkManager link(settings);
        gctest::LogCapture log;
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(ConnectBattleServer(link, "127.0.0.1", c.port, kUser, kLogin), BATTLE_SERVER_FAILED);
        // Two attempts of 150 ms take about 300 ms; the limit leaves room for a slow machine yet
        // catches a connect that ignores its setting.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
        EXPECT_FALSE(link.IsRunning());
        EXPECT_FALSE(link.IsConnected());
        EXPECT_FALSE(link.m_bScrambling);
        const std::string text = log.Text();
        EXPECT_EQ(Occurrences(text, "Failed to connect to server 127.0.0.1, reason " + std::string(c.reason)), 2u)
            << text;
        EXPECT_NE(text.find("MAIN(ERR): connect to game server error"), std::string::npos) << text;
        // A link that never came up has no end to report; the failed attempts have log lines of
        // their own.
        EXPECT_EQ(LinkEndLines(text), 0u) << text;
        ExpectNoSessionSecret(text);
    }
}

TEST_F(BattleLinkThread, AConnectRecordNotSentWholeStartsNoReceiveThread)
{
    // The connection is made, but the server is gone before the record goes out: closing a
    // listener that never took the connection resets it.
    gctest::LoopbackSocket listener(SOCK_STREAM);
    // The sink is told the user id after the connection is made and before the record is sent.
    // Closing the listener from inside that call hits exactly the gap this test needs.
    sink.onBattleUserId = [&](uint32_t) { listener.Close(); };
    gctest::LogCapture log;
    // The result differs from the one for a failed connect, because here the connection did
    // succeed and the record's send failed.
    EXPECT_EQ(ConnectBattleServer(*manager, "127.0.0.1", listener.Port(), kUser, kLogin), BATTLE_OTHER_ERROR);
    EXPECT_FALSE(manager->IsRunning());
    EXPECT_FALSE(manager->IsAlive());
    const std::string text = log.Text();
    EXPECT_EQ(LinkEndLines(text), 1u) << text;
    EXPECT_NE(text.find("battle link to 127.0.0.1:" + std::to_string(listener.Port()) + " closed: send failed: "),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("connect to game server error"), std::string::npos) << text;
    ExpectNoSessionSecret(text);
}

TEST_F(BattleLinkThread, TheServerEndingTheLinkLeavesOneLine)
{
    const struct {
        const char* what;
        // A pointer to a member function, so both ways of ending the link run through the same
        // checks.
        void (TestBattleServer::*end)();
        const char* line;
    } cases[] = {
        {"orderly close", &TestBattleServer::CloseClient, " closed: the server ended the connection"},
        {"reset", &TestBattleServer::ResetClient, " closed: Connection reset by peer"},
    };
    // Both cases use the fixture's manager and server, so the second one also connects again on a
    // manager whose earlier link has ended. The log is captured afresh in each round, which keeps
    // the count at one line per link.
    for (const auto& c : cases) {
        gctest::LogCapture log;
        Open();
        (server.*c.end)();
        ASSERT_TRUE(WaitUntil([&] { return !manager->IsAlive() && !manager->IsRunning(); })) << c.what;
        manager->Ping(kUser, 0);  // a send on the ended link adds no second line
        const std::string text = log.Text();
        EXPECT_EQ(LinkEndLines(text), 1u) << c.what << ": " << text;
        EXPECT_NE(text.find("NETWORK(ERR): battle link to 127.0.0.1:" + std::to_string(server.Port()) + c.line),
                  std::string::npos)
            << c.what << ": " << text;
        ExpectNoSessionSecret(text);
    }
}

TEST_F(BattleLinkThread, OurOwnCloseLeavesNoLinkEndLine)
{
    // Capturing starts before the connect and the text is read after the manager is gone, so the
    // whole life of the link is covered.
    gctest::LogCapture log;
    Open();
    manager.reset();
    EXPECT_EQ(LinkEndLines(log.Text()), 0u);
}

TEST_F(BattleLinkThread, ASendToAServerThatStopsReadingEndsAfterTheTimeOut)
{
    BattleLinkSettings settings;
    settings.sendTimeoutMs = 100;
    // The settings are given at construction, so the fixture's manager is replaced before Open
    // connects it.
    manager = std::make_unique<NetworkManager>(settings);
    gctest::LogCapture log;
    Open();  // the server reads the connect record and nothing after it
    const std::vector<uint8_t> frame = Plain(2001, std::vector<uint8_t>(1020, 0x5A));
    const auto start = std::chrono::steady_clock::now();
    bool refused = false;
    // The loop fills the socket buffers on both sides until a send has to wait. The bound of
    // 100000 frames, about 100 MB, just keeps a link that never refuses from looping forever.
    for (int n = 0; n < 100000 && !refused; ++n) {
        std::vector<uint8_t> bytes = frame;  // scrambled in place
        refused = !manager->Send(bytes.data(), static_cast<int>(bytes.size()));
    }
    ASSERT_TRUE(refused);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(manager->IsAlive());
    // The failed send must also end the receive thread, although the server neither closed nor
    // sent anything.
    EXPECT_TRUE(WaitUntil([&] { return !manager->IsRunning(); }));

    // Later sends fail at once, without a further line.
    const auto again = std::chrono::steady_clock::now();
    std::vector<uint8_t> bytes = frame;
    EXPECT_FALSE(manager->Send(bytes.data(), static_cast<int>(bytes.size())));
    // 50 ms is below the 100 ms send limit, so a send that waited for room again would fail this
    // check.
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(50));
    const std::string text = log.Text();
    EXPECT_EQ(LinkEndLines(text), 1u) << text;
    EXPECT_NE(text.find(" closed: send found no room for 100 ms"), std::string::npos) << text;
}

TEST_F(BattleLinkThread, PingRepliesWithoutAWholeTimeLeaveTheRoundTrip)
{
    TestClock clock;
    Open();
    clock.Set(5000);
    manager->Ping(kUser, 0);
    const auto ping = server.NextFrame();
    ASSERT_TRUE(ping);
    clock.Set(5037);
    ASSERT_TRUE(server.AnswerPing(*ping));
    ASSERT_EQ(Collect(1).size(), 1u);
    // Sets the known value of 37 that none of the replies below may change.
    ASSERT_EQ(manager->LastRoundTrip(), 37u);

    const auto bytesOf = [](const MsgPing& message) {
        std::vector<uint8_t> bytes(message.ByteSizeLong());
        // Partial serialization does not insist on required fields, so the message without a time
        // can be written whatever the schema demands.
        message.SerializePartialToArray(bytes.data(), static_cast<int>(bytes.size()));
        return bytes;
    };
    MsgPing noTime;
    noTime.set_action(MsgPing::actionCalcPing);
    noTime.set_iduser(kUser);
    MsgPing whole = noTime;
    whole.set_time(300000);  // three varint bytes
    std::vector<uint8_t> cut = bytesOf(whole);
    // The dropped byte is the one that ends the varint, so the time is left open and cannot be
    // read.
    cut.pop_back();
    std::vector<uint8_t> trailing = bytesOf(whole);
    // A lone FF starts a field tag that never ends, so the payload does not parse as a whole
    // although a complete message stands before it.
    trailing.push_back(0xFF);
    const struct {
        const char* what;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"empty", {}},
        {"no time field", bytesOf(noTime)},
        {"time cut short", cut},
        {"bytes after the message", trailing},
    };
    for (const auto& c : cases) {
        // At 9000 a wrongly taken reply would show: a missing time read as 0 would give a round
        // trip of 9000 instead of 37.
        clock.Set(9000);
        ASSERT_TRUE(server.SendFrame(kMsgIdPing, c.payload)) << c.what;
        const auto got = Collect(1);
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0].id, kMsgIdPing) << c.what;  // still dispatched
        EXPECT_EQ(manager->LastRoundTrip(), 37u) << c.what;
    }
}

// A deployment's own table recipe and re-key constant, against a server given the same ones.
TEST_F(BattleLinkThread, OtherProtocolConstantsReachAServerThatSharesThem)
{
    BattleLinkSettings settings;
    // Each group lists its four numbers in the order seed, m, a, b, matching the server's fields
    // below. Both sides must hold the same eight numbers, or the connect record could not be
    // decoded.
    settings.scramblerRecipe = {{0x21, 0x14, 0x67, 0x0B}, {0x9E, 0x32, 0x05, 0xC7}};
    settings.rekeyConstant = 0x2468ACE1u;
    battlepeer::TableConstants tables;
    tables.seed1 = 0x21, tables.m1 = 0x14, tables.a1 = 0x67, tables.b1 = 0x0B;
    tables.seed2 = 0x9E, tables.m2 = 0x32, tables.a2 = 0x05, tables.b2 = 0xC7;
    // The fixture's own server stays unused here, since it was not given these constants.
    TestBattleServer other(kLogin, tables, 0x2468ACE1u);
    manager = std::make_unique<NetworkManager>(settings);

    ASSERT_EQ(ConnectBattleServer(*manager, "127.0.0.1", other.Port(), kUser, kLogin), BATTLE_CONNECTED);
    ASSERT_TRUE(other.Accept());
    const auto record = other.NextFrame();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, battlepeer::kConnectId);
    EXPECT_TRUE(other.CheckValueMatches());
    EXPECT_EQ(sink.userId, kUser);

    manager->Ping(kUser, 0);  // readable only through the re-key with the other constant
    const auto ping = other.NextFrame();
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->id, kMsgIdPing);
    const auto frame = Plain(2002, {4, 5, 6});
    ASSERT_TRUE(other.SendRaw(frame));
    const auto got = Collect(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, frame);
}

TEST_F(BattleLinkThread, BothConnectAttemptsFailingIsLogged)
{
    gctest::LogCapture log;
    // No host to resolve: each attempt fails at once.
    EXPECT_EQ(ConnectBattleServer(*manager, ":1", 1, kUser, kLogin), BATTLE_SERVER_FAILED);
    // A failed connect leaves no thread behind, and scrambling is not switched on.
    EXPECT_FALSE(manager->IsRunning());
    EXPECT_FALSE(manager->m_bScrambling);
    const std::string text = log.Text();
    EXPECT_NE(text.find("MAIN(ERR): connect to game server error"), std::string::npos) << text;
}

// The test server keeps its tables across a reconnect and re-keys them again after the next
// connect record, as the client does with its send tables: the second session decodes only
// when both sides carry the same tables over.
TEST_F(BattleLinkThread, ReconnectStartsFromAnEmptyRingAndKeepsTheTables)
{
    Open();
    // The old stream ends in the middle of a frame.
    const auto whole = Plain(2001, {1});
    const auto cut = Plain(2003, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::vector<uint8_t> last = whole;
    // Six of the 13 bytes of cut are sent: its header and two payload bytes. The seven missing
    // bytes never arrive.
    last.insert(last.end(), cut.begin(), cut.begin() + 6);
    ASSERT_TRUE(server.SendRaw(last));
    server.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return !manager->IsRunning(); }));
    // Takes the complete frame out of the queue, so the Collect after the reconnect can only get
    // new frames.
    ASSERT_EQ(Collect(1).size(), 1u);

    // The same manager connects again without being rebuilt; a new one would start with fresh
    // tables and an empty ring, and prove nothing.
    ASSERT_EQ(ConnectBattleServer(*manager, "127.0.0.1", server.Port(), kUser, kLogin), BATTLE_CONNECTED);
    ASSERT_TRUE(server.Accept());
    const auto record = server.NextFrame();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, battlepeer::kConnectId);
    EXPECT_TRUE(server.CheckValueMatches());
    manager->Ping(kUser, 0);
    const auto ping = server.NextFrame();
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->id, kMsgIdPing);

    // If the six old bytes were still in the ring, the first seven of this frame would complete
    // the old one. The next header would then begin with payload bytes 05 06, a length of 0x0605 =
    // 1541, which is out of range and would close the link.
    const auto first = Plain(2002, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    ASSERT_TRUE(server.SendRaw(first));
    const auto got = Collect(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, first);
    Sleep(20);  // a glued stream would have been refused by now
    EXPECT_TRUE(manager->IsAlive());
    EXPECT_TRUE(manager->IsRunning());
}

TEST_F(BattleLinkThread, DestroyWhileTheThreadWaits)
{
    // This test works on the shared manager from GetNetworkManager, so the fixture's own is not
    // needed.
    manager.reset();
    gctest::LogCapture log;
    LogConfigure(4, "FILE");
    NetworkManager* link = GetNetworkManager();
    ASSERT_EQ(ConnectBattleServer(*link, "127.0.0.1", server.Port(), kUser, kLogin), BATTLE_CONNECTED);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(server.NextFrame());
    ASSERT_TRUE(server.SendFrame(2001, std::vector<uint8_t>{1}));  // left in the queue
    // Makes sure the frame is queued and undispatched when the manager is destroyed, with the
    // receive thread waiting for more.
    ASSERT_TRUE(WaitUntil([&] { return link->QueuedFrames() == 1; }));
    // From here on link points to a destroyed object and must not be used.
    DestroyNetworkManager();
    EXPECT_TRUE(server.WaitClientClosed());
    EXPECT_NE(log.Text().find("MAIN(INFO): Client have destroyed socket"), std::string::npos);
    // Asking again creates a new manager, which must show nothing of the old one: no connection
    // and no leftover frame.
    NetworkManager* fresh = GetNetworkManager();
    EXPECT_TRUE(fresh->IsAlive());
    EXPECT_FALSE(fresh->IsConnected());
    EXPECT_EQ(fresh->QueuedFrames(), 0u);
    // Removes the shared manager again, so later tests do not inherit it.
    DestroyNetworkManager();
}

}  // namespace
