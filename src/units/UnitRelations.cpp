/*
 * Answers camp, look and ownership questions by reading unit attributes afresh from the registry
 * and the local hero on each call, with nothing cached between calls.
 */
#include "units/UnitRelations.h"

#include "units/UnitInfoKeys.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"


bool IsFriendlyToLocal(uint64_t unitId)
{
    ref_ptr<CPlayer> hero = GetHeroPlayer();
    // With neither a hero nor the unit present, 3 is compared with 0 and the answer is not
    // friendly.
    const int localCamp = hero ? hero->GetInfoInt(kCampKey) : 3;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(unitId);
    const int camp = unit ? unit->GetInfoInt(kCampKey) : 0;
    return camp == localCamp || camp == 2;
}

bool IsSameGroupAsLinked(uint64_t unitId)
{
    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    ref_ptr<CPlayer> unit = registry->GetPlayerById(unitId);
    if (!unit) return false;
    const int ownerId = unit->GetInfoInt(kOwnerKey);
    int ownerLook = -1;
    if (ownerId != 0) {
        // The owner's id is kept in a 32-bit attribute and widened with its sign.
        if (ref_ptr<CPlayer> owner = registry->GetPlayerById(static_cast<uint64_t>(static_cast<int64_t>(ownerId))))
            ownerLook = owner->GetLook();
    }
    return unit->GetLook() == ownerLook;
}

bool IsLocalOrOwnedByLocal(CPlayer* unit)
{
    if (!unit) return false;
    ref_ptr<CPlayer> hero = GetHeroPlayer();
    if (!hero) return false;
    if (hero.get() == unit) return true;
    // The sign extension must match how ids are looked up above: a stored -2 becomes
    // 0xFFFFFFFFFFFFFFFE before the comparison.
    return static_cast<uint64_t>(static_cast<int64_t>(unit->GetInfoInt(kOwnerKey))) == hero->GetID();
}
