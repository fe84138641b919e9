// The request operations of spirits: each records its arguments in order.
#include "QlobObjects.h"

namespace qlob {

// Every spirit request is reduced to a name and an ordered argument list for Record, whose result
// is returned unchanged. ScriptSpiritsAnswer later picks the answer by that name and reads
// arguments by index.
bool ZorvUserImpl::QueryRoleSpirit() { return Record("QueryRoleSpirit", {}); }
bool ZorvUserImpl::SearchSpiritArea(uint32_t a) { return Record("SearchSpiritArea", {N(a)}); }
bool ZorvUserImpl::SearchSpiritAreaOneKey() { return Record("SearchSpiritAreaOneKey", {}); }
bool ZorvUserImpl::SellSpirit(uint32_t a) { return Record("SellSpirit", {N(a)}); }
bool ZorvUserImpl::SellSpiritOneKey() { return Record("SellSpiritOneKey", {}); }
bool ZorvUserImpl::PickupSpirit(uint32_t a) { return Record("PickupSpirit", {N(a)}); }
bool ZorvUserImpl::PickupSpiritOneKey() { return Record("PickupSpiritOneKey", {}); }
bool ZorvUserImpl::UnLockSpiritBagCell(uint32_t a, uint32_t b) { return Record("UnLockSpiritBagCell", {N(a), N(b)}); }
// The scripted answer reads index 0 as the spirit, 1 as the hero and 2 as the slot, so the order
// matters.
bool ZorvUserImpl::EquipSpirit(uint32_t a, uint32_t b, uint32_t c)
{
    return Record("EquipSpirit", {N(a), N(b), N(c)});
}
bool ZorvUserImpl::UnEquipSpirit(uint32_t a, uint32_t b) { return Record("UnEquipSpirit", {N(a), N(b)}); }
// ScriptSpiritsAnswer takes a as the eater and b as the eaten spirit; it does not read c and d.
bool ZorvUserImpl::DevourSpirit(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return Record("DevourSpirit", {N(a), N(b), N(c), N(d)});
}
bool ZorvUserImpl::DevourSpiritOneKey() { return Record("DevourSpiritOneKey", {}); }
bool ZorvUserImpl::FuseSpirit(uint32_t a) { return Record("FuseSpirit", {N(a)}); }

}  // namespace qlob
