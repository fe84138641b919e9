// The battle link's faults, met by the running module: the host on the packed sample, its start
// script going through the account login and the lobby to a battle against a test battle server
// that breaks the link in one way per row. Each row names what the scripts see (the battle
// start's event, the messages that reach them and whether they came in order, and whether the
// link is still alive at the end), what the module logs, and what the server heard; every run
// must end cleanly, without a crash, a hang or a leak.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FaultRow.h"
#include "support/LoopbackSockets.h"
#include "peers/AccountPeer.h"
#include "peers/TestBattleServer.h"
#include "support/TestFiles.h"

namespace {

using battlepeer::TestBattleServer;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kUin = 5005;  // the account server's uin is the battle session's login value
constexpr int kWaitMs = 10000;
constexpr uint16_t kTestMessage = 9999;

// A test message whose first id is its place in the server's sequence (the script checks it).
Bytes Place(uint32_t n)
{
    Bytes payload = {0x08};
    for (; n >= 0x80; n >>= 7) payload.push_back(static_cast<uint8_t>(n | 0x80));
    payload.push_back(static_cast<uint8_t>(n));
    return payload;
}

// The next frames of the server's stream, packed and scrambled.
Bytes Frames(TestBattleServer& server, uint32_t first, uint32_t count)
{
    Bytes wire;
    for (uint32_t n = first; n < first + count; ++n) {
        const Bytes frame = server.Link().SendFrame(kTestMessage, Place(n));
        wire.insert(wire.end(), frame.begin(), frame.end());
    }
    return wire;
}

Bytes Scrambled(TestBattleServer& server, Bytes plain)
{
    server.Link().ScrambleOutgoing(plain);
    return plain;
}

// What the server heard, row by row.
struct Heard {
    std::mutex mutex;
    std::vector<std::string> notes;
    void Note(const std::string& n)
    {
        std::lock_guard<std::mutex> lock(mutex);
        notes.push_back(n);
    }
};

// A new session (or a reconnect) and its connect record; false when none came.
bool Session(TestBattleServer& server, Heard& heard, bool fresh)
{
    if (!(fresh ? server.AcceptNewSession(kWaitMs) : server.Accept(kWaitMs))) return false;
    const auto record = server.NextFrame(kWaitMs);
    if (!record || record->id != battlepeer::kConnectId) return false;
    heard.Note(std::string("check ") + (server.CheckValueMatches() ? "right" : "wrong"));
    return true;
}

// Until the client leaves, or the row is over.
void StayUntilTheClientLeaves(TestBattleServer& server, const std::atomic<bool>& over)
{
    while (!over && !server.WaitClientClosed(100)) {
    }
}

using Serve = std::function<void(TestBattleServer&, Heard&, const std::atomic<bool>&)>;

struct Row {
    std::string name;
    Serve serve;
    std::vector<std::string> sees;  // lines the scripts print, in this order
    std::vector<std::string> never;
    std::vector<std::string> logged;
    std::vector<std::string> heard;  // what the server noted, in full
    std::string script = "FaultRow = {battles = 1}";
    bool refusedPort = false;
};

// The plain bytes of a stream the server calls garbage, and what the client's cutter makes of
// it by the frame rules: frames of 4 to 1024 bytes; any other length ends the link.
struct Garbage {
    Bytes plain;
    int testMessages = 0;
    bool refused = false;
};
Garbage MakeGarbage()
{
    Garbage g;
    uint32_t state = 0x2545F491u;
    for (int n = 0; n < 96; ++n) {
        state = state * 1664525u + 1013904223u;
        g.plain.push_back(static_cast<uint8_t>(state >> 24));
    }
    for (size_t at = 0; at + 4 <= g.plain.size();) {
        const size_t length = g.plain[at] | g.plain[at + 1] << 8;
        const uint16_t id = static_cast<uint16_t>(g.plain[at + 2] | g.plain[at + 3] << 8);
        if (length < 4 || length > 1024) {
            g.refused = true;
            break;
        }
        if (at + length > g.plain.size()) break;
        if (id == kTestMessage) ++g.testMessages;
        at += length;
    }
    return g;
}

std::vector<std::string> Battle(int n, const std::string& start, int messages, const std::string& end)
{
    const std::string b = "battle " + std::to_string(n) + " ";
    std::vector<std::string> lines;
    if (!start.empty()) lines.push_back(b + "start " + start);
    lines.push_back(b + "messages " + std::to_string(messages) + " in order");
    if (!end.empty()) lines.push_back(b + end);
    return lines;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(BattleLinkFaults, EachFaultOfTheServerReachesTheScriptsAsTheLinkHasIt)
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
    const std::string packed = faultrow::PackSample(folder);
    ASSERT_FALSE(packed.empty());

    std::vector<Row> rows;
    // Hung up on part-way through the connect record (28 bytes): the start succeeded, then the
    // link ends and the scripts see it dead.
    for (size_t at = 0; at < battlepeer::kConnectBytes; ++at)
        rows.push_back({"connect record cut after " + std::to_string(at),
                        [at](TestBattleServer& server, Heard&, const std::atomic<bool>&) {
                            if (!server.AcceptNewSession(kWaitMs)) return;
                            server.ReadWire(at);
                            // The hang-up comes once the whole record is there, read or not.
                            server.WaitUnread(battlepeer::kConnectBytes - at);
                            server.CloseClient();
                        },
                        Battle(1, "0", 0, "link lost"), {}, {"battle link to 127.0.0.1"}, {}});
    // The server's first two frames cut off at each byte: the whole first one reaches the
    // scripts, the cut one never does.
    const size_t firstLength = 4 + Place(1).size(), bothLength = firstLength + 4 + Place(2).size();
    for (size_t at = 0; at < bothLength; ++at)
        rows.push_back({"first frames cut after " + std::to_string(at),
                        [at](TestBattleServer& server, Heard& heard, const std::atomic<bool>&) {
                            if (!Session(server, heard, true)) return;
                            const Bytes wire = Frames(server, 1, 2);
                            server.SendWire(std::span<const uint8_t>(wire).first(at));
                            server.CloseClient();
                        },
                        Battle(1, "0", at >= firstLength ? 1 : 0, "link lost"), {},
                        {"the server ended the connection"}, {"check right"}});
    const Garbage garbage = MakeGarbage();
    rows.push_back({"garbage after a frame",
                    [&garbage](TestBattleServer& server, Heard& heard, const std::atomic<bool>& over) {
                        if (!Session(server, heard, true)) return;
                        server.SendWire(Frames(server, 1, 1));
                        server.SendWire(Scrambled(server, garbage.plain));
                        StayUntilTheClientLeaves(server, over);
                    },
                    Battle(1, "0", 1 + garbage.testMessages, garbage.refused ? "link lost" : "alive"), {},
                    {garbage.refused ? "out of range" : ""}, {"check right"}});
    // A frame length out of the frame rules: the client ends the link itself.
    for (const uint16_t length : {0, 3, 1025, 65535})
        rows.push_back({"frame length " + std::to_string(length),
                        [length](TestBattleServer& server, Heard& heard, const std::atomic<bool>& over) {
                            if (!Session(server, heard, true)) return;
                            server.SendWire(Frames(server, 1, 1));
                            Bytes bad = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 0x0F, 0x27};
                            bad.resize(bad.size() + 8, 0);
                            server.SendWire(Scrambled(server, bad));
                            StayUntilTheClientLeaves(server, over);
                        },
                        Battle(1, "0", 1, "link lost"), {},
                        {"frame length " + std::to_string(length) + " (id 9999) out of range"}, {"check right"}});
    rows.push_back({"one byte a write",
                    [](TestBattleServer& server, Heard& heard, const std::atomic<bool>&) {
                        if (!Session(server, heard, true)) return;
                        const Bytes wire = Frames(server, 1, 20);
                        for (size_t at = 0; at < wire.size(); ++at) server.SendWire(std::span<const uint8_t>(wire).subspan(at, 1));
                        server.CloseClient();
                    },
                    Battle(1, "0", 20, "link lost"), {}, {}, {"check right"}});
    rows.push_back({"a burst of 100,000 frames",
                    [](TestBattleServer& server, Heard& heard, const std::atomic<bool>&) {
                        if (!Session(server, heard, true)) return;
                        server.SendWire(Frames(server, 1, 100000));
                        server.CloseClient();
                    },
                    Battle(1, "0", 100000, "link lost"), {}, {}, {"check right"}});
    rows.push_back({"a server that stays silent",
                    [](TestBattleServer& server, Heard& heard, const std::atomic<bool>& over) {
                        if (Session(server, heard, true)) StayUntilTheClientLeaves(server, over);
                    },
                    Battle(1, "0", 0, "alive"), {"battle 1 link lost"}, {}, {"check right"}});
    // The scripts talk on while the server reads nothing: the send gives up after its limit.
    rows.push_back({"a server that stops reading",
                    [](TestBattleServer& server, Heard& heard, const std::atomic<bool>& over) {
                        server.SetReceiveBufferBytes(4096);
                        if (!Session(server, heard, true)) return;
                        while (!over) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    },
                    Battle(1, "0", 0, "link lost"), {}, {"send found no room for 5000 ms"}, {"check right"},
                    "FaultRow = {battles = 1, flood = true}"});
    rows.push_back({"a refused port", nullptr, Battle(1, "", 0, ""), {"battle 1 start"},
                    {"connect to game server error"}, {}, "FaultRow = {battles = 1}", true});
    // The link cut inside a frame, then the lobby's start again on the same link: the cut
    // frame's first part is not glued to the new stream, which the server carries on with its
    // tables as they were.
    rows.push_back({"a reconnect after a cut frame",
                    [firstLength](TestBattleServer& server, Heard& heard, const std::atomic<bool>&) {
                        if (!Session(server, heard, true)) return;
                        const Bytes wire = Frames(server, 1, 2);
                        server.SendWire(std::span<const uint8_t>(wire).first(firstLength + 3));
                        server.CloseClient();
                        if (!Session(server, heard, false)) return;
                        server.SendWire(Frames(server, 1, 2));
                        server.CloseClient();
                    },
                    Join(Battle(1, "0", 1, "link lost"), Battle(2, "0", 2, "link lost")), {}, {},
                    {"check right", "check right"}, "FaultRow = {battles = 2, fresh = false}"});
    rows.push_back({"two battles in a row",
                    [](TestBattleServer& server, Heard& heard, const std::atomic<bool>&) {
                        for (int battle = 0; battle < 2; ++battle) {
                            if (!Session(server, heard, true)) return;
                            server.SendWire(Frames(server, 1, 3));
                            server.CloseClient();
                        }
                    },
                    Join(Battle(1, "0", 3, "link lost"), Battle(2, "0", 3, "link lost")), {}, {},
                    {"check right", "check right"}, "FaultRow = {battles = 2, fresh = true}"});

    std::vector<faultrow::RowRun> runs(rows.size());
    std::vector<std::vector<std::string>> heard(rows.size());
    std::vector<std::function<void()>> jobs;
    for (size_t r = 0; r < rows.size(); ++r)
        jobs.push_back([&, r] {
            const Row& row = rows[r];
            accountpeer::Step reply{accountpeer::Step::Reply, 1001, kUin, 4100, 77};
            reply.text = "127.0.0.1";
            accountpeer::AccountPeer account({{accountpeer::Step{accountpeer::Step::Code, 0x2468ACE1u},
                                               accountpeer::Step{accountpeer::Step::ExpectLogin}, reply}});
            TestBattleServer server(kUin);
            Heard notes;
            std::atomic<bool> over{false};
            std::thread serving;
            if (row.serve) serving = std::thread([&] { row.serve(server, notes, over); });
            runs[r] = faultrow::RunRow(packed, folder + "row" + std::to_string(r), account.Port(),
                                       row.refusedPort ? gctest::RefusingPort() : server.Port(), row.script, 60000);
            over = true;
            if (serving.joinable()) serving.join();
            heard[r] = notes.notes;
        });
    faultrow::RunInParallel(jobs, 8);

    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const faultrow::RowRun& run = runs[r];
        SCOPED_TRACE(row.name);
        faultrow::PrintSeen(row.name, run);
        faultrow::ExpectRowSaw(run, row.sees, row.never, row.logged);
        EXPECT_EQ(heard[r], row.heard);
    }
}
