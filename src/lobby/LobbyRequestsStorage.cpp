// The requests of storage, the store, the altar and gold.
#include "lobby/LobbyState.h"

// Needs both platform objects through UserRequest, although only the user object is called; this
// holds for the storage, store, altar and gold requests here.
int CLobbyState::QueryRoleStorage() { return UserRequest([](qlob::CZorvUser& u) { return u.QueryRoleStorage(); }); }

int CLobbyState::UseStorageItem(uint32_t item)
{
    // Passes the item value on without looking it up in m_keyedRecords, so whether the item exists
    // is for the library to decide.
    return UserRequest([&](qlob::CZorvUser& u) { return u.UseStorageItem(item); });
}

int CLobbyState::DropStorageItem(uint32_t a, uint32_t b)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.DropStorageItem(a, b); });
}

int CLobbyState::MergeStorageItem(uint32_t a, uint32_t b)
{
    // The two values are not compared here: equal ones are sent like any other pair.
    return UserRequest([&](qlob::CZorvUser& u) { return u.MergeStorageItem(a, b); });
}

int CLobbyState::QueryWares() { return UserRequest([](qlob::CZorvUser& u) { return u.QueryWares(); }); }

// The library has no price query this module may send.
int CLobbyState::QueryWarePrice() { return 0; }

int CLobbyState::BuyWare(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // A 1 says the purchase request was accepted, not that the ware was delivered. No storage or
    // gold value is changed here.
    return UserRequest([&](qlob::CZorvUser& u) { return u.BuyWare(a, b, c, d); });
}

int CLobbyState::QueryRoleAltar() { return UserRequest([](qlob::CZorvUser& u) { return u.QueryRoleAltar(); }); }

int CLobbyState::QueryRoleAltarItem()
{
    return UserRequest([](qlob::CZorvUser& u) { return u.QueryRoleAltarItem(); });
}

int CLobbyState::ComposeFragment(uint32_t a)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.ComposeFragment(a); });
}

int CLobbyState::ComposeGem(uint32_t a) { return UserRequest([&](qlob::CZorvUser& u) { return u.ComposeGem(a); }); }

int CLobbyState::UplevHero(uint32_t a, uint32_t b, uint32_t c)
{
    // Forwards its three values in signature order, with no range check before the library.
    return UserRequest([&](qlob::CZorvUser& u) { return u.UplevHero(a, b, c); });
}

int CLobbyState::ExchgGold() { return UserRequest([](qlob::CZorvUser& u) { return u.ExchgGold(); }); }
// A separate library request, not a loop over ExchgGold, so it gives one answer for the whole
// batch.
int CLobbyState::ExchgGoldBatch() { return UserRequest([](qlob::CZorvUser& u) { return u.ExchgGoldBatch(); }); }
int CLobbyState::CollectGift(uint32_t a) { return UserRequest([&](qlob::CZorvUser& u) { return u.CollectGift(a); }); }
