// The scripted lobby's spirits: three spirits, a search that finds one, and a sale.
#include "QlobObjects.h"

namespace qlob {

bool ScriptSpiritsAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby&)
{
    if (op == "QueryRoleSpirit") {
        test::QueueResult([](IZorvUserHandler& h) {
            const SSpiritInfo spirits[] = {{7001, 11, 1, 120}, {7002, 12, 2, 0}, {7003, 13, -1, 40}};
            h.OnQueryRoleSpirit(spirits, 3);
        });
    } else if (op == "SearchSpiritArea") {
        const uint32_t area = ArgNumber(args, 0);
        test::QueueResult([area](IZorvUserHandler& h) {
            const SSpiritSearch found{area, 1, 7004, 0, {}};
            h.OnSearchSpiritArea(&found);
        });
    } else if (op == "SellSpirit") {
        const uint32_t spirit = ArgNumber(args, 0);
        test::QueueResult([spirit](IZorvUserHandler& h) { h.OnSellSpirit(0, spirit); });
    } else {
        return false;
    }
    return true;
}

}  // namespace qlob
