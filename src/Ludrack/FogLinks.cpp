/*
 * Fills the fog code's table of callbacks into the game world. The lambdas look up their objects
 * when called, not when linked.
 */
#include "Ludrack/FogLinks.h"

#include "Ludrack/CurrentTerrain.h"
#include "Ludrack/GameObj.h"
#include "Ludrack/Picking.h"
#include "Ludrack/ReplayMgr.h"
#include "Ludrack/RoleInfoMgr.h"
#include "fog/WarfogMgr.h"
#include "fog/WarfogState.h"

void LinkFogToWorld()
{
    WarfogVisionLinks& vision = GetWarfogVisionLinks();
    vision.observerFlag = [] { return CGameObj::Instance()->m_nUmpireFlag; };
    vision.gameMode = [] { return GetReplayMgr()->m_nGameMode; };
    vision.openRange = [](int64_t role) { return GetRoleInfoMgr()->GetWarFogOpenRange(role); };
    vision.canSeeHeight = [](int64_t role) { return GetRoleInfoMgr()->GetCanSeeHeight(role); };
    // The getter's address is stored, not the terrain, so a map change needs no new linking.
    vision.terrain = &GetCurrentTerrain;
    vision.snapToGround = [](zeph::Vector3& point) { return SnapPointToGround(point, false); };
}
