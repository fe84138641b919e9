// The scripted lobby's spirits: three spirits, a search that finds one, and a sale; the found
// spirit picked up, a spirit equipped and taken off again, one devoured by another (one by one
// and all at once), and a fusion.
#include "QlobObjects.h"

namespace qlob {

// Spirit requests are matched by name, and each queues one callback; an unknown name returns false
// and queues nothing. The script keeps no state: answers are fixed values mixed with ids from the
// request, so selling or devouring a spirit does not change a later QueryRoleSpirit. The lobby
// settings are not needed, which is why that parameter has no name.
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
            // The searched area is echoed, while the spirit is always 7004, an id outside the
            // listed 7001 to 7003.
            const SSpiritSearch found{area, 1, 7004, 0, {}};
            h.OnSearchSpiritArea(&found);
        });
    } else if (op == "SellSpirit") {
        const uint32_t spirit = ArgNumber(args, 0);
        test::QueueResult([spirit](IZorvUserHandler& h) { h.OnSellSpirit(0, spirit); });
    } else if (op == "SearchSpiritAreaOneKey") {
        test::QueueResult([](IZorvUserHandler& h) {
            // Two entries for fixed areas 1 and 2, with a spirit id in the first alone.
            const SSpiritSearch found[] = {{1, 1, 7004, 0, {}}, {2, 0, 0, 0, {}}};
            h.OnSearchSpiritAreaOneKey(found, 2);
        });
    } else if (op == "PickupSpirit") {
        const uint32_t spirit = ArgNumber(args, 0);
        test::QueueResult([spirit](IZorvUserHandler& h) { h.OnPickupSpirit(0, spirit); });
    } else if (op == "EquipSpirit") {
        const uint32_t spirit = ArgNumber(args, 0);
        // The cast restores negative values, since ArgNumber returns them wrapped to unsigned.
        const int32_t hero = static_cast<int32_t>(ArgNumber(args, 1));
        const int32_t slot = static_cast<int32_t>(ArgNumber(args, 2));
        // EquipSpirit(7001, 101, 2) is answered with the same 7001, 101 and 2 after the result 0.
        test::QueueResult([spirit, hero, slot](IZorvUserHandler& h) { h.OnEquipSpirit(0, spirit, hero, slot); });
    } else if (op == "UnEquipSpirit") {
        const uint32_t spirit = ArgNumber(args, 0);
        const int32_t hero = static_cast<int32_t>(ArgNumber(args, 1));
        test::QueueResult([spirit, hero](IZorvUserHandler& h) { h.OnUnEquipSpirit(0, spirit, hero); });
    } else if (op == "DevourSpirit") {
        const uint32_t eater = ArgNumber(args, 0);
        const uint32_t eaten = ArgNumber(args, 1);
        test::QueueResult([eater, eaten](IZorvUserHandler& h) {
            // Only the id comes from the request; the rest is fixed. The 160 fits 7001 devouring
            // 7003, whose listed last values are 120 and 40, but it stays 160 for any other pair.
            const SSpiritInfo grown{eater, 11, 1, 160};
            h.OnDevourSpirit(0, eater, 1, eaten, 1, &grown);
        });
    } else if (op == "DevourSpiritOneKey") {
        test::QueueResult([](IZorvUserHandler& h) {
            const SSpiritInfo grown{7001, 11, 1, 200};
            // The ids are passed as a pointer and a count, so the array must live in the closure
            // and the count must follow its length.
            const uint32_t eaten[] = {7003};
            h.OnDevourSpiritOneKey(0, &grown, eaten, 1);
        });
    } else if (op == "FuseSpirit") {
        const uint32_t spirit = ArgNumber(args, 0);
        // The request's spirit goes last, after two fixed values.
        test::QueueResult([spirit](IZorvUserHandler& h) { h.OnFuseSpirit(0, 1, spirit); });
    } else {
        return false;
    }
    return true;
}

}  // namespace qlob
