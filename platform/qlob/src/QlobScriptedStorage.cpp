// The scripted lobby's storage, store and heroes: two storage items, two wares that can be
// bought, two heroes, a hero raised a level, and fragments and gems composed into items.
#include "QlobObjects.h"

namespace qlob {

// Storage, store and hero requests are matched by name and answered through one queued callback
// each; other names return false for the next family to try. Nothing is stored between requests,
// so using an item or buying a ware leaves the later lists as they were.
bool ScriptStorageAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby&)
{
    if (op == "QueryRoleStorage") {
        test::QueueResult([](IZorvUserHandler& h) {
            const SStorageItem items[] = {{1, 3001, 5, 1, 0, 0, 0}, {2, 3002, 1, 2, 0, 0, 0}};
            h.OnStorageItemList(items, 2);
        });
    } else if (op == "UseStorageItem") {
        const int32_t item = static_cast<int32_t>(ArgNumber(args, 0));
        test::QueueResult([item](IZorvUserHandler& h) { h.OnUseStorageItem(0, item, 1); });
    } else if (op == "QueryWares") {
        test::QueueResult([](IZorvUserHandler& h) {
            // This callback takes the vector itself, so no separate count has to be kept in step.
            const std::vector<SWareInfo> wares = {{501, 100, 7, 1}, {502, 250, 30, 0}};
            h.OnEvent20062(wares);
        });
    } else if (op == "BuyWare") {
        // Built at request time and captured by value, because args is not kept: BuyWare(501, 1,
        // 2, 3) gives {501, 1, 2, 3, 0}.
        const SWarePurchase purchase{ArgNumber(args, 0), ArgNumber(args, 1), ArgNumber(args, 2), ArgNumber(args, 3), 0};
        test::QueueResult([purchase](IZorvUserHandler& h) { h.OnBuyWare(&purchase); });
    } else if (op == "QueryRoleHero") {
        test::QueueResult([](IZorvUserHandler& h) {
            const SFourValues heroes[] = {{101, 0, 1, 0}, {102, 0, 0, 0}};
            h.OnEvent20083(heroes, 2);
        });
    } else if (op == "UplevHero") {
        // The answer is the same for every hero, as the arguments are not read.
        test::QueueResult([](IZorvUserHandler& h) { h.OnUpLevHero(0, 2); });
    } else if (op == "ComposeFragment" || op == "ComposeGem") {
        const uint32_t piece = ArgNumber(args, 0);
        test::QueueResult([piece](IZorvUserHandler& h) { h.OnComposeItem(piece, 0, 1); });
    } else {
        return false;
    }
    return true;
}

}  // namespace qlob
