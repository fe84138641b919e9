// The test battle server as a program, for the sample's run: plays the battles of a scenario
// file (peers/BattleScenario.h) one client after the other. Each battle begins with a client on
// a fresh link, waits for the client's start message, then sends the scenario's frames one
// lock-step frame at a time, each once the client has reported the one before it played, and
// answers the client's messages as the scenario says. Prints "battle server port N" once it
// listens, and a line per battle.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "peers/BattleScenario.h"
#include "peers/TestBattleServer.h"

namespace {
volatile std::sig_atomic_t s_stop = 0;
void OnSignal(int) { s_stop = 1; }

constexpr int kWaitMs = 200;

const char* Option(int argc, char** argv, const char* name, const char* fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return argv[i + 1];
    return fallback;
}

using battlepeer::ScenarioAction;
using battlepeer::ScenarioBattle;
using battlepeer::ScenarioValues;

class BattlePlay {
public:
    BattlePlay(battlepeer::TestBattleServer& server, const ScenarioBattle& battle) : m_server(server), m_battle(battle) {}

    // Until the client leaves (or the server is stopped).
    void Run()
    {
        while (!s_stop) {
            const auto frame = m_server.NextFrame(kWaitMs);
            if (!frame) {
                if (m_server.WaitClientClosed(0)) break;
                continue;
            }
            ++m_received;
            if (frame->id == battlepeer::kConnectId)
                Connected();
            else if (frame->id == kqv::kIdClock)
                FramePlayed(*frame);
            else
                Message(*frame);
        }
        std::printf("battle server: battle %s: %u of %u frames sent, %d messages received%s\n", m_battle.name.c_str(),
                    m_sent, m_battle.lastFrame, m_received, m_sent == m_battle.lastFrame ? "" : " (cut short)");
        std::fflush(stdout);
    }

private:
    void Connected()
    {
        const auto& connect = m_server.ConnectRecord();
        std::printf("battle server: battle %s: connect record of user %u, check %s\n", m_battle.name.c_str(),
                    connect ? connect->userId : 0u, m_server.CheckValueMatches() ? "right" : "wrong");
        std::fflush(stdout);
    }

    void FramePlayed(const battlepeer::PeerFrame& frame)
    {
        kqv::Frame parsed;
        if (kqv::ParseFrame(frame.bytes.data(), frame.bytes.size(), parsed) != kqv::FrameError::None) return;
        const auto* reply = std::get_if<kqv::ClockReply>(&parsed);
        if (!reply || reply->token != m_sent || m_sent == 0 || m_sent >= m_battle.lastFrame) return;
        SendFrame(m_sent + 1);
    }

    void Message(const battlepeer::PeerFrame& frame)
    {
        const int count = ++m_counts[frame.id];
        for (const auto& reaction : m_battle.reactions) {
            if (reaction.id != frame.id || (reaction.occurrence != 0 && reaction.occurrence != count)) continue;
            if (reaction.action.Echo()) {
                m_server.SendFrame(frame.id, frame.Payload());
                continue;
            }
            ScenarioValues values;
            if (reaction.type != "-") TriggerValues(reaction.type, frame, values);
            m_pending.emplace_back(reaction.action, std::move(values));
        }
        if (frame.id == m_battle.startId && m_sent == 0) SendFrame(1);
    }

    static void TriggerValues(const std::string& type, const battlepeer::PeerFrame& frame, ScenarioValues& values)
    {
        using namespace google::protobuf;
        const Descriptor* descriptor = battlepeer::FindWireType(type);
        if (!descriptor) return;
        std::unique_ptr<google::protobuf::Message> message(MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
        const auto payload = frame.Payload();
        if (message->ParsePartialFromArray(payload.data(), static_cast<int>(payload.size())))
            battlepeer::AddFieldValues(*message, values);
    }

    // The frame's game messages, then its navigation frames, then its announcement and the clock
    // question the client answers once it has played it, all in one write.
    void SendFrame(uint32_t number)
    {
        std::vector<std::pair<ScenarioAction, ScenarioValues>> actions;
        const auto range = m_battle.frames.equal_range(number);
        for (auto it = range.first; it != range.second; ++it) actions.emplace_back(it->second, ScenarioValues());
        actions.insert(actions.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();

        std::vector<uint8_t> bytes;
        for (const bool navigation : {false, true}) {
            for (auto& [action, values] : actions) {
                if (action.Navigation() != navigation) continue;
                values["frame"] = std::to_string(number);
                std::string error;
                const std::vector<uint8_t> frame = battlepeer::BuildScenarioFrame(action, values, error);
                if (frame.empty())
                    std::printf("battle server: scenario line %d not sent: %s\n", action.line, error.c_str());
                bytes.insert(bytes.end(), frame.begin(), frame.end());
            }
        }
        for (const kqv::Frame& frame : {kqv::Frame(kqv::FrameAnnounce{number}), kqv::Frame(kqv::ClockAsk{number})}) {
            const std::vector<uint8_t> packed = kqv::PackFrame(frame);
            bytes.insert(bytes.end(), packed.begin(), packed.end());
        }
        m_server.SendRaw(bytes);
        m_sent = number;
    }

    battlepeer::TestBattleServer& m_server;
    const ScenarioBattle& m_battle;
    uint32_t m_sent = 0;  // the last frame sent
    int m_received = 0;
    std::map<uint16_t, int> m_counts;
    std::vector<std::pair<ScenarioAction, ScenarioValues>> m_pending;  // for the next frame
};

}  // namespace

int main(int argc, char** argv)
{
    const char* path = Option(argc, argv, "--scenario", nullptr);
    if (!path) {
        std::fprintf(stderr, "usage: BattleServer --scenario FILE [--uin N]\n");
        return 2;
    }
    std::string error;
    const auto scenario = battlepeer::LoadScenario(path, error);
    if (!scenario) {
        std::fprintf(stderr, "battle server: %s\n", error.c_str());
        return 2;
    }
    const uint32_t uin = static_cast<uint32_t>(std::strtoul(Option(argc, argv, "--uin", "5005"), nullptr, 10));
    battlepeer::TestBattleServer server(uin);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::printf("battle server port %u\n", server.Port());
    std::fflush(stdout);
    size_t played = 0;
    for (const ScenarioBattle& battle : *scenario) {
        while (!s_stop && !server.AcceptNewSession(kWaitMs)) {
        }
        if (s_stop) break;
        BattlePlay(server, battle).Run();
        ++played;
    }
    // Every battle played: later clients are not served.
    while (!s_stop)
        if (server.Accept(kWaitMs)) server.CloseClient();
    std::printf("battle server: stopped after %zu of %zu battles\n", played, scenario->size());
    return 0;
}
