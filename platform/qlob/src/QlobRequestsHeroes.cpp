// The request operations of heroes, skins, talents and nameplates: each records its arguments in order.
#include "QlobObjects.h"

namespace qlob {

// Each method hands Record its own name as text and its arguments in declaration order, and
// returns what Record returns. No argument is checked here. The scripted lobby compares request
// names as exact text and reads arguments by index, so a renamed string or a changed order alters
// which answer is found or what it contains.
bool ZorvUserImpl::QueryRoleNameplate() { return Record("QueryRoleNameplate", {}); }
bool ZorvUserImpl::ChangeNameplate(uint32_t a) { return Record("ChangeNameplate", {N(a)}); }
bool ZorvUserImpl::BuyNameplate(uint32_t a, uint32_t b, bool flag)
{
    return Record("BuyNameplate", {N(a), N(b), N(flag)});
}
// ScriptStorageAnswer matches this name and answers with two heroes through OnEvent20083, so the
// hero list belongs to the storage script.
bool ZorvUserImpl::QueryRoleHero() { return Record("QueryRoleHero", {}); }
bool ZorvUserImpl::BuyHero(uint32_t a, uint32_t b) { return Record("BuyHero", {N(a), N(b)}); }
bool ZorvUserImpl::InstallItem(uint32_t a, uint32_t b) { return Record("InstallItem", {N(a), N(b)}); }
bool ZorvUserImpl::UninstallItem(uint32_t a, uint32_t b) { return Record("UninstallItem", {N(a), N(b)}); }
bool ZorvUserImpl::ChangeItemPosition(uint32_t a, uint32_t b) { return Record("ChangeItemPosition", {N(a), N(b)}); }
bool ZorvUserImpl::QuerySoulItem() { return Record("QuerySoulItem", {}); }
bool ZorvUserImpl::QueryRoleTalent() { return Record("QueryRoleTalent", {}); }
bool ZorvUserImpl::ChangeTalent(uint32_t a, uint32_t position) { return Record("ChangeTalent", {N(a), N(position)}); }
bool ZorvUserImpl::BuyTalent(uint32_t a, uint32_t b) { return Record("BuyTalent", {N(a), N(b)}); }
bool ZorvUserImpl::UplevTalent(uint32_t a, uint32_t b) { return Record("UplevTalent", {N(a), N(b)}); }
bool ZorvUserImpl::QueryHeroSkinInfo() { return Record("QueryHeroSkinInfo", {}); }
bool ZorvUserImpl::ChangeHeroSkin(uint32_t a) { return Record("ChangeHeroSkin", {N(a)}); }
bool ZorvUserImpl::BuyHeroSkin(uint32_t a, uint32_t b) { return Record("BuyHeroSkin", {N(a), N(b)}); }

}  // namespace qlob
