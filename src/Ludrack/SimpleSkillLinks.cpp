/*
 * Both handlers fetch the skill manager anew for each message, so linking neither creates the
 * manager nor keeps a pointer to it.
 */
#include "Ludrack/SimpleSkillLinks.h"

#include "network/BattleLinks.h"
#include "units/SimpleSkillMgr.h"

void LinkSimpleSkillsToBattle()
{
    BattleLinks& battle = GetBattleLinks();
    battle.presentDamage = [](const MsgDamage& message) { CSimpleSkillMgr::GetInstance()->PlaySimpleSkillDamage(message); };
    battle.presentMasterAction = [](const MsgMasterAction& message) {
        CSimpleSkillMgr::GetInstance()->PlaySimpleSkillAction(message);
    };
}
