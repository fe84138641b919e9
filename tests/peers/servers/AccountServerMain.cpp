// The test account server as a program, for the sample's run: answers every login with one
// account reply (account id, uin, lobby address and port, data value) and runs until it is
// stopped. With --refuse-first the first login is refused instead, with a reply without an
// account that gives the reason. Prints "account server port N" once it listens.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "peers/AccountPeer.h"

namespace {
volatile std::sig_atomic_t s_stop = 0;
void OnSignal(int) { s_stop = 1; }

uint32_t Option(int argc, char** argv, const char* name, uint32_t fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    return fallback;
}
bool Flag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == name) return true;
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    using accountpeer::Step;
    const uint32_t accountId = Option(argc, argv, "--account-id", 1001);
    const uint32_t uin = Option(argc, argv, "--uin", 5005);
    const uint32_t lobbyPort = Option(argc, argv, "--lobby-port", 4100);
    const uint32_t data = Option(argc, argv, "--data", 77);
    Step reply{Step::Reply, accountId, uin, lobbyPort, data};
    reply.text = "127.0.0.1";
    std::vector<std::vector<Step>> scripts;
    if (Flag(argc, argv, "--refuse-first")) {
        Step refusal{Step::Reply, 0, 0, 0, 0};
        refusal.text = "wrong password";
        scripts.push_back({Step{Step::Code, 0x13579BDFu}, Step{Step::ExpectLogin}, refusal});
    }
    scripts.push_back({Step{Step::Code, 0x2468ACE1u}, Step{Step::ExpectLogin}, reply});
    accountpeer::AccountPeer peer(scripts);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::printf("account server port %u\n", peer.Port());
    std::fflush(stdout);
    int logins = 0;
    while (!s_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int seen = static_cast<int>(peer.Logins().size());
        for (; logins < seen; ++logins) {
            std::printf("account server: login %d of %s answered\n", logins + 1,
                        peer.Logins()[static_cast<size_t>(logins)].account.c_str());
            std::fflush(stdout);
        }
    }
    std::printf("account server: stopped after %d logins\n", logins);
    return 0;
}
