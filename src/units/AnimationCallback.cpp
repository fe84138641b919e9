#include "units/AnimationCallback.h"

#include "core/CommandCallBack.h"
#include "units/PlayerMgr.h"

void CAnimationCallback::OnAnimationKey(zeph::Animation*, const char*)
{
    CommandCallBackMgr::Instance()->Call(m_nRecordId, CODE_KEY);
}

void CAnimationCallback::OnAnimationStart(zeph::Animation*)
{
    CommandCallBackMgr::Instance()->Call(m_nRecordId, CODE_STARTED);
}

void CAnimationCallback::OnAnimationLoop(zeph::Animation*)
{
    CommandCallBackMgr::Instance()->Call(m_nRecordId, CODE_LOOPED);
}

void CAnimationCallback::OnAnimationEnd(zeph::Animation* animation)
{
    // The script may start other actions or delete the unit from inside its callback: read
    // the unit again afterwards, by id, and hold it while its next action starts.
    const uint64_t unitId = m_nUnitId;
    CommandCallBackMgr::Instance()->Call(m_nRecordId, CODE_ENDED);
    ref_ptr<CPlayer> player = CPlayerMgr::GetInstance()->GetPlayerById(unitId);
    if (!player || player->m_vActionQueue.empty()) return;
    // A list the callback gave the unit has already started its first action; the rest of
    // that list waits for the end of that action, not of the one that just ended.
    if (player->GetAnimation() != animation) return;
    player->PlayNextAction();
}
