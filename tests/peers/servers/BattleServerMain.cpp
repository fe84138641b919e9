// The test battle server as a program, for the sample's run: takes one client at a time, checks
// its connect record and answers every move order and tick with a unit action, until stopped.
// Prints "battle server port N" once it listens.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MsgGeneration.pb.h"
#include "peers/TestBattleServer.h"

namespace {
volatile std::sig_atomic_t s_stop = 0;
void OnSignal(int) { s_stop = 1; }

constexpr uint16_t kActionId = 1010;
constexpr uint16_t kPingId = 1038;

uint32_t Option(int argc, char** argv, const char* name, uint32_t fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    return fallback;
}
}  // namespace

int main(int argc, char** argv)
{
    const uint32_t uin = Option(argc, argv, "--uin", 5005);
    battlepeer::TestBattleServer server(uin);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::printf("battle server port %u\n", server.Port());
    std::fflush(stdout);
    int received = 0;
    int sent = 0;
    while (!s_stop) {
        if (!server.Accept(200)) continue;
        bool open = true;
        while (open && !s_stop) {
            const auto frame = server.NextFrame(200);
            if (!frame) {
                open = !server.WaitClientClosed(0);
                continue;
            }
            ++received;
            if (frame->id == battlepeer::kConnectId) {
                std::printf("battle server: connect record of user %u, check %s\n",
                            server.ConnectRecord() ? server.ConnectRecord()->userId : 0u,
                            server.CheckValueMatches() ? "right" : "wrong");
            } else if (frame->id == kPingId) {
                server.AnswerPing(*frame);
            } else {
                MsgAction action;
                action.set_iduser(server.ConnectRecord() ? server.ConnectRecord()->userId : 0u);
                action.set_idspirit(1);
                action.set_action(MsgAction::actionWalk);
                if (server.SendMessage(kActionId, action)) ++sent;
                std::printf("battle server: frame %u answered with a game frame\n", frame->id);
            }
            std::fflush(stdout);
        }
    }
    std::printf("battle server: stopped, %d frames received, %d game frames sent\n", received, sent);
    return 0;
}
