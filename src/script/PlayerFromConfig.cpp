// The registry's unit from a configuration lives here, beside the world's model tables it reads,
// so the registry itself needs nothing of the world.
#include "script/PlayerFromConfig.h"

#include "Ludrack/world/GameObj.h"
#include "core/LooseFiles.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

// Turns a configuration id into a unit in two stages: the free function finds the table row, loads
// resources and fills in the row's values, then the registry method adds the id and registration.
ref_ptr<CPlayer> CreatePlayerByConfigData(int configId)
{
    const auto& items = zeph::CRoleConfig::m_mapRoleConfig;
    auto it = items.find(configId);
    if (it == items.end()) return nullptr;
    const zeph::RoleConfigItem& item = it->second;

    const CGameObj* world = CGameObj::Instance();
    // Keeps the pack referenced while the unit is built; an early null return drops this
    // reference.
    ref_ptr<zeph::FileRes> model;
    if (!g_bLooseFiles) {
        model = zeph::loadResFile(world->GetModel7zPack(configId), 0);
        const String sound = world->GetModelSound(configId);
        if (!sound.IsEmpty()) zeph::loadResFile(sound, 5);
    }

    // The row's own nRoleConfigId selects the role here, while configId keys the row and the model
    // tables.
    ref_ptr<CPlayer> player = CreatePlayerFromRoleConfig(item.nRoleConfigId);
    if (!player) return nullptr;
    for (const auto& [key, value] : item.vVars) player->SetVarInfo(key, value);
    for (const auto& [key, value] : item.vInfos) player->SetInfo(key, value);
    // The hold goes to the shared registry, even when a script-made one registers the unit.
    if (model) CPlayerMgr::GetInstance()->AddResHold(model.get(), player.get());
    return player;
}

ref_ptr<CPlayer> CPlayerMgr::CreatePlayerByConfig(uint64_t id, int configId)
{
    ref_ptr<CPlayer> player = CreatePlayerByConfigData(configId);
    if (!player) return nullptr;
    // Runs before AddPlayer, or it would find the unit just added; a duplicate id does not stop
    // the add.
    LogIfIdExists(id);
    AddPlayer(id, player.get());
    player->SetID(id);
    player->SetRoleConfig(configId);
    return player;
}
