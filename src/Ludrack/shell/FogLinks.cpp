/*
 * Connects the fog's vision code to the world through function links. The links that need a world
 * object fetch it on each call, so linking at start-up touches none of them and keeps no pointer
 * that could outlive its object.
 */
#include "Ludrack/shell/FogLinks.h"

#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/Picking.h"
#include "Ludrack/map/ReplayMgr.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "fog/WarfogMgr.h"
#include "fog/WarfogState.h"

void LinkFogToWorld()
{
    WarfogVisionLinks& vision = GetWarfogVisionLinks();
    vision.observerFlag = [] { return CGameObj::Instance()->m_nUmpireFlag; };
    vision.gameMode = [] { return GetReplayMgr()->m_nGameMode; };
    vision.openRange = [](int64_t role) { return GetRoleInfoMgr()->GetWarFogOpenRange(role); };
    vision.canSeeHeight = [](int64_t role) { return GetRoleInfoMgr()->GetCanSeeHeight(role); };
    vision.terrain = &GetCurrentTerrain;
    vision.snapToGround = [](zeph::Vector3& point) { return SnapPointToGround(point, false); };
}
