// The request operations of storage, the store, items and gold: each records its arguments in order.
#include "QlobObjects.h"

namespace qlob {

// Storage, store, hero level and gold requests all go through Record as a name with ordered
// arguments, and the caller gets Record's result. ScriptStorageAnswer matches some of these names;
// a request no script matches gets no scripted answer.
bool ZorvUserImpl::QueryRoleStorage() { return Record("QueryRoleStorage", {}); }
bool ZorvUserImpl::UseStorageItem(uint32_t item) { return Record("UseStorageItem", {N(item)}); }
bool ZorvUserImpl::DropStorageItem(uint32_t a, uint32_t b) { return Record("DropStorageItem", {N(a), N(b)}); }
bool ZorvUserImpl::MergeStorageItem(uint32_t a, uint32_t b) { return Record("MergeStorageItem", {N(a), N(b)}); }
bool ZorvUserImpl::QueryWares() { return Record("QueryWares", {}); }
// The scripted answer copies the four values into an SWarePurchase in this same order, so swapping
// two here would swap them in the callback.
bool ZorvUserImpl::BuyWare(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return Record("BuyWare", {N(a), N(b), N(c), N(d)});
}
bool ZorvUserImpl::QueryRoleAltar() { return Record("QueryRoleAltar", {}); }
bool ZorvUserImpl::QueryRoleAltarItem() { return Record("QueryRoleAltarItem", {}); }
bool ZorvUserImpl::ComposeFragment(uint32_t a) { return Record("ComposeFragment", {N(a)}); }
bool ZorvUserImpl::ComposeGem(uint32_t a) { return Record("ComposeGem", {N(a)}); }
bool ZorvUserImpl::UplevHero(uint32_t a, uint32_t b, uint32_t c) { return Record("UplevHero", {N(a), N(b), N(c)}); }
bool ZorvUserImpl::ExchgGold() { return Record("ExchgGold", {}); }
bool ZorvUserImpl::ExchgGoldBatch() { return Record("ExchgGoldBatch", {}); }
bool ZorvUserImpl::CollectGift(uint32_t a) { return Record("CollectGift", {N(a)}); }

}  // namespace qlob
