#include "Ludrack/FogLinks.h"

#include "Ludrack/CurrentTerrain.h"
#include "Ludrack/GameObj.h"
#include "Ludrack/Picking.h"
#include "Ludrack/ReplayMgr.h"
#include "Ludrack/RoleInfoMgr.h"
#include "Ludrack/WorldLinks.h"
#include "fog/WarfogMgr.h"
#include "fog/WarfogState.h"

void LinkFogToWorld()
{
    WorldLinks& world = GetWorldLinks();
    world.fogStateExists = [] { return GetWarfogState() != nullptr; };
    world.visionPass = &UpdateWarfogVision;
    world.clearVisionSources = [] { CWarfogMgr::GetInstance()->Clear(); };
    world.deleteFogManager = &CWarfogMgr::DestroyInstance;

    WarfogVisionLinks& vision = GetWarfogVisionLinks();
    vision.observerFlag = [] { return CGameObj::Instance()->m_nUmpireFlag; };
    vision.gameMode = [] { return GetReplayMgr()->m_nGameMode; };
    vision.openRange = [](int64_t role) { return GetRoleInfoMgr()->GetWarFogOpenRange(role); };
    vision.canSeeHeight = [](int64_t role) { return GetRoleInfoMgr()->GetCanSeeHeight(role); };
    vision.terrain = &GetCurrentTerrain;
    vision.snapToGround = [](zeph::Vector3& point) { return SnapPointToGround(point, false); };
}
