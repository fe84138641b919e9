/*
 * Stores the hovered unit's id and steps the outline flashes by walking the scene visitor's skin
 * list.
 */
#include "Ludrack/CursorHover.h"

#include "units/Player.h"
#include "zeph.h"

namespace {
uint64_t s_uHoveredUnitId = 0;
}

uint64_t GetHoveredUnitId() { return s_uHoveredUnitId; }

void SetHoveredUnitId(uint64_t id) { s_uHoveredUnitId = id; }

void UpdateEdgeFlashes()
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!scene) return;
    const zeph::CNodeVisitor* visitor = scene->GetNodeVisitor();
    if (!visitor) return;
    for (int i = 0; i < visitor->GetSkinAmount(); ++i) {
        zeph::CSkin* skin = visitor->GetSkinByIndex(i);
        // The class type is compared first because static_cast checks nothing.
        if (skin && skin->GetClassType() == CPlayer::kClassType) static_cast<CPlayer*>(skin)->UpdateEdgeFlash();
    }
}
