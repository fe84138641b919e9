// The requests of nameplates, heroes and their items, talents and skins.
#include "lobby/LobbyState.h"

int CLobbyState::QueryRoleNameplate()
{
    // The return value only says whether the request was accepted. The data itself is delivered
    // later, inside PumpResults, so callers cannot read it straight after this call.
    return UserRequest([](qlob::CZorvUser& u) { return u.QueryRoleNameplate(); });
}

// Unlike ChangeTitle, remembers nothing of the requested value, so a refusal leaves no state to
// restore.
int CLobbyState::ChangeNameplate(uint32_t a)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.ChangeNameplate(a); });
}

int CLobbyState::BuyNameplate(uint32_t a, uint32_t days, bool flag)
{
    // The three values are forwarded without a range check here; a days value of 0 is passed on
    // like any other.
    return UserRequest([&](qlob::CZorvUser& u) { return u.BuyNameplate(a, days, flag); });
}

int CLobbyState::QueryRoleHero() { return UserRequest([](qlob::CZorvUser& u) { return u.QueryRoleHero(); }); }

int CLobbyState::BuyHero(uint32_t a, uint32_t b)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.BuyHero(a, b); });
}

// Takes the same two values in the same order as UninstallItem and ChangeItemPosition. With
// identical types, a swapped pair would compile without complaint.
int CLobbyState::InstallItem(uint32_t a, uint32_t b)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.InstallItem(a, b); });
}

int CLobbyState::UninstallItem(uint32_t a, uint32_t b)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.UninstallItem(a, b); });
}

int CLobbyState::ChangeItemPosition(uint32_t a, uint32_t b)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.ChangeItemPosition(a, b); });
}

int CLobbyState::QuerySoulItem() { return UserRequest([](qlob::CZorvUser& u) { return u.QuerySoulItem(); }); }

// The library has no soul-experience request this module may send.
int CLobbyState::IncSoulExp() { return 0; }

int CLobbyState::QueryRoleTalent() { return UserRequest([](qlob::CZorvUser& u) { return u.QueryRoleTalent(); }); }

int CLobbyState::ChangeTalent(uint32_t a, uint32_t position)
{
    // The position is the second argument, as in the method's own signature, and is not checked
    // against a range here.
    return UserRequest([&](qlob::CZorvUser& u) { return u.ChangeTalent(a, position); });
}

int CLobbyState::BuyTalent(uint32_t a, uint32_t b)
{
    // A return of 1 means the library took the purchase request; no cached state is updated here.
    return UserRequest([&](qlob::CZorvUser& u) { return u.BuyTalent(a, b); });
}

int CLobbyState::UplevTalent(uint32_t a, uint32_t b)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.UplevTalent(a, b); });
}

int CLobbyState::QueryHeroSkinInfo()
{
    return UserRequest([](qlob::CZorvUser& u) { return u.QueryHeroSkinInfo(); });
}

int CLobbyState::ChangeHeroSkin(uint32_t a)
{
    // The lambda captures by reference, which is fine because it is run before this method returns
    // and is not stored by UserRequest.
    return UserRequest([&](qlob::CZorvUser& u) { return u.ChangeHeroSkin(a); });
}

int CLobbyState::BuyHeroSkin(uint32_t a, uint32_t b)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.BuyHeroSkin(a, b); });
}
