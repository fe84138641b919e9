// The test battle server as a program, for the sample's run: takes one client at a time, checks
// its connect record, sends the sample's simple unit's attack on the hero (for lock-step frame
// 1, which it announces), answers every move order and tick with a unit action, and the first
// of them also with the attack's damage, until stopped. Prints "battle server port N" once it
// listens.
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
constexpr uint16_t kDamageId = 10008;
constexpr uint16_t kMasterActionId = 10012;

// The sample's simple unit, its skill and its attack step, and the hero it hits.
constexpr uint32_t kSimpleUnit = 4;
constexpr uint32_t kSimpleSkill = 3001;
constexpr uint32_t kAttackStep = 100;
constexpr uint32_t kHero = 1;
constexpr uint32_t kLockStepFrame = 1;

bool SendSimpleAttack(battlepeer::TestBattleServer& server)
{
    MsgMasterAction attack;
    attack.set_framenum(kLockStepFrame);
    attack.set_playerid(kSimpleUnit);
    attack.set_skill(kSimpleSkill);
    attack.set_mousrx(0);
    attack.set_mousry(0);
    attack.set_action(kAttackStep);
    attack.add_targetinfo()->set_idtarget(kHero);
    return server.SendNavigationFrame(kqv::FrameAnnounce{kLockStepFrame}) &&
           server.SendGameFrame(kMasterActionId, attack);
}

bool SendSimpleDamage(battlepeer::TestBattleServer& server)
{
    MsgDamage damage;
    damage.set_framenum(kLockStepFrame);
    damage.set_playerid(kSimpleUnit);
    damage.set_skill(kSimpleSkill);
    damage.set_effect(0);
    MsgDamage::TargetInfo* hit = damage.add_targetinfo();
    hit->set_idtarget(kHero);
    hit->set_power(35);
    hit->set_curlife(65);
    return server.SendGameFrame(kDamageId, damage);
}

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
        bool damageSent = false;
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
                if (SendSimpleAttack(server)) std::printf("battle server: simple unit %u attacks unit %u\n", kSimpleUnit, kHero);
            } else if (frame->id == kPingId) {
                server.AnswerPing(*frame);
            } else {
                MsgAction action;
                action.set_iduser(server.ConnectRecord() ? server.ConnectRecord()->userId : 0u);
                action.set_idspirit(1);
                action.set_action(MsgAction::actionWalk);
                if (server.SendMessage(kActionId, action)) ++sent;
                if (!damageSent && SendSimpleDamage(server)) {
                    damageSent = true;
                    std::printf("battle server: simple unit %u damages unit %u\n", kSimpleUnit, kHero);
                }
                std::printf("battle server: frame %u answered with a game frame\n", frame->id);
            }
            std::fflush(stdout);
        }
    }
    std::printf("battle server: stopped, %d frames received, %d game frames sent\n", received, sent);
    return 0;
}
