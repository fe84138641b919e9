/*
 * Chooses a selection circle by whether the unit is friendly to the local side, and attaches named
 * effects to units.
 */
#include "Ludrack/view/SelectEffect.h"

#include "Ludrack/map/RoleInfoMgr.h"
#include "units/EffectConfig.h"
#include "units/Player.h"
#include "units/UnitInfoKeys.h"
#include "units/UnitRelations.h"

const char* GetSelectCircleEffectName(uint64_t unitId)
{
    return IsFriendlyToLocal(unitId) ? "Choose_Circle01" : "Common_choose02";
}

void AttachSelectEffect(CPlayer* unit, const char* effectName)
{
    if (!unit) return;
    ref_ptr<zeph::CEffect> effect = CreateEffectByName(effectName);
    if (!effect) return;
    // Keeps the unit's own scale from multiplying the role type's scale set below.
    effect->SetInheritScale(false);
    const float scale = GetRoleInfoMgr()->GetCommonEffectScale(unit->GetInfoInt(kRoleTypeKey));
    effect->SetScale(scale, scale, scale);
    unit->AddChild(effect.get());
}
