/*
 * Keeps ids rather than units: the hero and control ids are looked up in the player manager on
 * each request, so no pointer is stored here and a unit since deleted reads as null.
 */
#include "units/LocalHero.h"

#include "units/PlayerMgr.h"

namespace {

uint32_t s_uLocalHeroId = 0;
uint32_t s_uControlPlayerId = 0;
uint64_t s_nHoveredUnitId = 0;

ref_ptr<CPlayer> RegisteredUnit(uint32_t id)
{
    // 0 stands for no stored id and returns before the manager is touched.
    if (id == 0) return nullptr;
    return CPlayerMgr::GetInstance()->GetPlayerById(static_cast<uint64_t>(id));
}

}  // namespace

void SetLocalHeroId(uint32_t id)
{
    if (id != 0) s_uLocalHeroId = id;
}

uint32_t GetLocalHeroId() { return s_uLocalHeroId; }

void SetControlPlayerId(uint32_t id)
{
    if (id != 0) s_uControlPlayerId = id;
}

uint32_t GetControlPlayerId() { return s_uControlPlayerId; }

ref_ptr<CPlayer> GetHeroPlayer() { return RegisteredUnit(s_uLocalHeroId); }

ref_ptr<CPlayer> GetControlPlayer() { return RegisteredUnit(s_uControlPlayerId); }

void SetHoveredUnitId(uint64_t id) { s_nHoveredUnitId = id; }

uint64_t GetHoveredUnitId() { return s_nHoveredUnitId; }
