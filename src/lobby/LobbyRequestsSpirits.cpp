// The requests of spirits.
#include "lobby/LobbyState.h"

// Only sends the query. GetOnQueryRoleSpirit reads the cached m_spirits, which this call neither
// clears nor fills, so until a result is pumped the getter still shows the earlier list.
int CLobbyState::QueryRoleSpirit() { return UserRequest([](qlob::CZorvUser& u) { return u.QueryRoleSpirit(); }); }

int CLobbyState::SearchSpiritArea(uint32_t a)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.SearchSpiritArea(a); });
}

// Takes no area, unlike SearchSpiritArea; the lambda has nothing to capture.
int CLobbyState::SearchSpiritAreaOneKey()
{
    return UserRequest([](qlob::CZorvUser& u) { return u.SearchSpiritAreaOneKey(); });
}

int CLobbyState::SellSpirit(uint32_t a) { return UserRequest([&](qlob::CZorvUser& u) { return u.SellSpirit(a); }); }
int CLobbyState::SellSpiritOneKey() { return UserRequest([](qlob::CZorvUser& u) { return u.SellSpiritOneKey(); }); }

int CLobbyState::PickupSpirit(uint32_t a)
{
    // Acceptance does not touch m_spirits, so the cached list is unchanged when this returns.
    return UserRequest([&](qlob::CZorvUser& u) { return u.PickupSpirit(a); });
}

int CLobbyState::PickupSpiritOneKey()
{
    return UserRequest([](qlob::CZorvUser& u) { return u.PickupSpiritOneKey(); });
}

int CLobbyState::UnLockSpiritBagCell(uint32_t a, uint32_t b)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.UnLockSpiritBagCell(a, b); });
}

int CLobbyState::EquipSpirit(uint32_t a, uint32_t b, uint32_t c)
{
    // All three values are unsigned integers and are forwarded in the order received; the compiler
    // would not notice an exchange.
    return UserRequest([&](qlob::CZorvUser& u) { return u.EquipSpirit(a, b, c); });
}

int CLobbyState::UnEquipSpirit(uint32_t a, uint32_t b)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.UnEquipSpirit(a, b); });
}

int CLobbyState::DevourSpirit(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Four values of one type, passed straight through; keep the order equal to the signature. The
    // variant below sends none of them.
    return UserRequest([&](qlob::CZorvUser& u) { return u.DevourSpirit(a, b, c, d); });
}

int CLobbyState::DevourSpiritOneKey()
{
    return UserRequest([](qlob::CZorvUser& u) { return u.DevourSpiritOneKey(); });
}

int CLobbyState::FuseSpirit(uint32_t a) { return UserRequest([&](qlob::CZorvUser& u) { return u.FuseSpirit(a); }); }
