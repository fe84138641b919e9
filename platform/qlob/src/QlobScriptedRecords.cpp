// The scripted lobby's battle records, tasks and rankings: war records of two game modes, one
// battle in the history, one most-used hero, one score, two tasks, and every ranking with the
// player first and the friend second.
#include "QlobObjects.h"

namespace qlob {
namespace {

// Record, task and ranking requests are matched by name in ScriptRecordsAnswer, which queues one
// result for each and returns false for other names. The four rankings share QueueRanking: it
// builds the same two entries for all of them and uses the request name again to choose the
// callback. A new ranking therefore needs its name both in the caller's condition and in the list
// of callbacks here.
void QueueRanking(const test::ScriptedLobby& lobby, const std::string& op, int32_t value)
{
    test::QueueResult([lobby, op, value](IZorvUserHandler& h) {
        const std::u16string self = Wide(lobby.roleName);
        const STopInfo first{lobby.roleId, self.c_str(), 1, 1500};
        const STopInfo second{lobby.friendId, u"Friend", 2, 1200};
        const STopInfo* entries[] = {&first, &second};
        // The caller lets through just these four names, so exactly one of the tests holds.
        if (op == "QueryLadderTops") h.OnQueryLadderTops(0, value, entries, 2);
        if (op == "QueryMVPTops") h.OnQueryMVPTops(0, value, entries, 2);
        if (op == "QueryWinTops") h.OnQueryWinTops(0, value, entries, 2);
        if (op == "QueryTotalGamesTops") h.OnQueryTotalGamesTops(0, value, entries, 2);
    });
}

}  // namespace

bool ScriptRecordsAnswer(const std::string& op, const std::vector<std::string>& args,
                         const test::ScriptedLobby& lobby)
{
    // Read before the name is known; requests without arguments, such as QueryRoleTask, simply get
    // 0.
    const uint32_t first = ArgNumber(args, 0);
    if (op == "QueryBattleProfile") {
        test::QueueResult([first](IZorvUserHandler& h) {
            SWarRecord records[2];
            records[0].ucLevel = 10;
            records[0].nTotalizeGame = 12;
            records[0].nWinGame = 7;
            records[0].gameMode = 1;
            records[1].ucLevel = 10;
            records[1].nTotalizeGame = 3;
            records[1].gameMode = 2;
            // The role asked for is handed back, while the two records are the same for any role.
            h.OnQueryBattleProfile(0, first, records, 2);
        });
    } else if (op == "QueryZorvHistory") {
        test::QueueResult([lobby](IZorvUserHandler& h) {
            SHistoryRecord battle;
            battle.nGameResult = 1;
            battle.nExp = 120;
            battle.nGold = 80;
            battle.nKillHeroAmount = 5;
            battle.tEvaluate = 5;
            battle.gameMode = 1;
            // Unlike the battle profile, the answer names the player whatever role was asked for.
            h.OnQueryZorvHistory(0, lobby.roleId, &battle, 1);
        });
    } else if (op == "FrequecyHero") {
        // The second argument is returned, not the first: FrequecyHero(5, 3) is answered with the
        // value 3 for the player's own role.
        const int32_t value = static_cast<int32_t>(ArgNumber(args, 1));
        test::QueueResult([lobby, value](IZorvUserHandler& h) {
            // The inner braces fill an aggregate inside SHeroUsage.
            const SHeroUsage hero{{101, 12, 7}};
            h.OnFrequecyHero(0, lobby.roleId, value, &hero, 1);
        });
    } else if (op == "QueryZorvScore") {
        test::QueueResult([lobby](IZorvUserHandler& h) {
            const SScoreRecord score{1500, 1620, 1};
            h.OnQueryZorvScore(0, lobby.roleId, &score, 1);
        });
    } else if (op == "QueryRoleTask") {
        test::QueueResult([](IZorvUserHandler& h) {
            const STaskInfo tasks[] = {{301, 1, 3}, {302, 0, 0}};
            h.OnQueryRoleTask(tasks, 2);
        });
    } else if (op == "QueryLadderTops" || op == "QueryMVPTops" || op == "QueryWinTops" ||
               op == "QueryTotalGamesTops") {
        // The signed callback value is the request's first argument, so each ranking answer can be
        // matched to its request.
        QueueRanking(lobby, op, static_cast<int32_t>(first));
    } else {
        return false;
    }
    return true;
}

}  // namespace qlob
