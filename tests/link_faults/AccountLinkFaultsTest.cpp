// The account link's faults, met by the running module: the host on the packed sample, its start
// script logging in at a test account server that breaks the exchange in one way per row. Each
// row names what the scripts see (the login's script events), what the module logs and how
// often the server was called; every run must end cleanly, without a crash, a hang or a leak.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaultRow.h"
#include "peers/AccountPeer.h"
#include "support/TestFiles.h"

namespace {

using accountpeer::AccountPeer;
using accountpeer::Step;

Step Code() { return {Step::Code, 0x2468ACE1u}; }
Step Expect() { return {Step::ExpectLogin}; }
Step Reply(uint32_t accountId, const std::string& text)
{
    Step s{Step::Reply, accountId, 5005, 4100, 77};
    s.text = text;
    return s;
}
Step Message(Step::Kind kind, uint16_t type, std::vector<uint8_t> body, uint32_t a = 0)
{
    Step s{kind, a};
    s.type = type;
    s.body = std::move(body);
    return s;
}

const std::vector<Step> kLogin = {Code(), Expect(), Reply(1001, "127.0.0.1")};

struct Row {
    std::string name;
    std::vector<std::vector<Step>> connections;  // what the server does on each connection
    std::vector<std::string> sees;               // lines the scripts print, in this order
    std::vector<std::string> never;
    std::vector<std::string> logged;             // in the module's log
    int calls;                                   // connections the server took
    int idleFrames = 600;
};

// The server's messages as the account protocol has them: {type, body}, and which read of the
// client fails when the message is cut off after a given number of bytes.
struct ServerMessage {
    const char* name;
    std::vector<Step> before;
    uint16_t type;
    std::vector<uint8_t> body;
    const char* bodyError;
};

}  // namespace

TEST(AccountLinkFaults, EachFaultOfTheServerReachesTheScriptsAsTheAccountLinkHasIt)
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
    const std::string packed = faultrow::PackSample(folder);
    ASSERT_FALSE(packed.empty());

    std::vector<Row> rows;
    // Cut off at each byte of each message the server sends, then hung up on: the login logs
    // the read that failed, pauses, connects again and goes in on the next connection.
    std::vector<uint8_t> reply(32, 0);
    reply[0] = 0xE9;
    reply[1] = 0x03;
    const ServerMessage messages[] = {
        {"code", {}, 1059, {0xE1, 0xAC, 0x68, 0x24}, "read encrypt code err"},
        {"reply", {Code(), Expect()}, 1055, reply, "read login reply err"},
        {"refusal notice", {Code(), Expect()}, 1212, {2, 0}, "read ipblock err"},
        {"notice 1120", {Code(), Expect()}, 1120, {1, 2}, "read ip block err"},
    };
    for (const ServerMessage& m : messages) {
        for (uint32_t at = 0; at < 4 + m.body.size(); ++at) {
            std::vector<Step> first = m.before;
            first.push_back(Message(Step::Cut, m.type, m.body, at));
            rows.push_back({std::string(m.name) + " cut after " + std::to_string(at), {first, kLogin},
                            {"account login ok"}, {"account login failed"},
                            {at < 4 ? "read msg hdr err" : m.bodyError, "Login ok"}, 2});
        }
    }
    // Headers of types the client does not know, without bodies: each is passed over.
    std::vector<Step> garbage;
    for (uint16_t type : {7, 0, 0xFFFF, 1056, 1213, 4})
        garbage.push_back(Message(Step::Raw, type, {}));
    garbage.insert(garbage.end(), kLogin.begin(), kLogin.end());
    rows.push_back({"unknown messages first", {garbage}, {"account login ok"}, {"account login failed"}, {"Login ok"}, 1});
    rows.push_back({"a notice and at once the reply",
                    {{Code(), Expect(), Step{Step::Refusal, 2}, Reply(1001, "127.0.0.1")}},
                    {"account login failed: 同一IP登陆太频繁", "account login ok"}, {},
                    {"同一IP登陆太频繁", "Login ok"}, 1});
    // A byte every 30 ms: slow, but never silent for the read's limit.
    std::vector<Step> slow = {Step{Step::Pieces, 1, 30}};
    slow.insert(slow.end(), kLogin.begin(), kLogin.end());
    rows.push_back({"a slow server", {slow}, {"account login ok"}, {"account login failed"}, {"Login ok"}, 1});
    // A refusal ends the login: no second try, however long the scripts wait.
    rows.push_back({"a refusal", {{Code(), Expect(), Reply(0, "wrong password")}},
                    {"account login failed: wrong password"}, {"account login ok"}, {"Login err: wrong password"}, 1,
                    400});

    std::vector<faultrow::RowRun> runs(rows.size());
    std::vector<int> calls(rows.size(), 0);
    std::vector<std::function<void()>> jobs;
    for (size_t r = 0; r < rows.size(); ++r)
        jobs.push_back([&, r] {
            AccountPeer peer(rows[r].connections);
            runs[r] = faultrow::RunRow(packed, folder + "row" + std::to_string(r), peer.Port(), 1,
                                       "FaultRow = {battles = 0, idle = " + std::to_string(rows[r].idleFrames) + "}",
                                       40000);
            calls[r] = peer.Connections();
        });
    faultrow::RunInParallel(jobs, 8);

    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const faultrow::RowRun& run = runs[r];
        SCOPED_TRACE(row.name);
        faultrow::PrintSeen(row.name, run);
        faultrow::ExpectRowSaw(run, row.sees, row.never, row.logged);
        EXPECT_EQ(calls[r], row.calls);
    }
}
