// The world's debug views in the 2D overlay: the mouse position with the ground point under it,
// and every unit's hit box as a screen rectangle with its four values.
#include <algorithm>
#include <cstdio>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/ViewWindow.h"
#include "Ludrack/view/Picking.h"
#include "Ludrack/view/OverlayRender.h"
#include "units/Player.h"
#include "zeph_camera.h"
#include "zeph_scene.h"

namespace {

constexpr uint32_t kDebugTextColour = 0xFFFF0000u;
constexpr uint32_t kHitBoxColour = 0xFF00FF00u;

}  // namespace

void CGameObj::DrawMousePos()
{
    uint64_t picked = 0;
    // The point starts at the origin so that the text below has defined numbers even if the pick
    // writes nothing.
    zeph::Vector3 ground(0.0f, 0.0f, 0.0f);
    PickUnderScreenPoint(g_nMouseX, g_nMouseY, picked, ground, 0, kPickOtherCamps);
    char text[128];
    std::snprintf(text, sizeof text, "Screen(%d, %d), World(%f, %f, %f)", g_nMouseX, g_nMouseY, ground.x, ground.y,
                  ground.z);
    COverlayRender::GetInstance()->DrawText(static_cast<float>(g_nMouseX), static_cast<float>(g_nMouseY),
                                            kDebugTextColour, 1.0f, 1.0f, "DejaVuSans-20", text);
}

void CGameObj::DrawHitBoxOverlay()
{
    const zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    const zeph::CCamera* camera = zeph::GetCamera();
    if (!scene || !camera) return;
    COverlayRender* overlay = COverlayRender::GetInstance();
    // The scene is held as const, but its visitor is reached through a non-const method, hence the
    // cast.
    const zeph::CNodeVisitor* visitor = const_cast<zeph::CSceneManager*>(scene)->GetNodeVisitor();
    for (int i = 0; i < visitor->GetSkinAmount(); ++i) {
        zeph::CSkin* skin = visitor->GetSkinByIndex(i);
        // The class type check is what makes the cast to CPlayer valid; empty slots and other
        // skins are passed over.
        if (!skin || skin->GetClassType() != CPlayer::kClassType) continue;
        CPlayer* unit = static_cast<CPlayer*>(skin);
        const zeph::CNode* socket = unit->getSocketNode(unit->GetHitBoxSocket());
        // The box hangs on the unit's hit box socket, or on the unit's own position when the model
        // has no such socket.
        const zeph::Vector3 screen = camera->WorldToScreen(socket ? socket->GetWorldPos() : unit->GetWorldPos());
        const float sx = std::max(0.0f, screen.x), sy = std::max(0.0f, screen.y);
        const float* box = unit->m_fHitBox;
        // The four values are distances from the anchor: left, up, right and down. An anchor at
        // (400, 300) with 20, 50, 20, 10 gives left 380, top 250, right 420 and bottom 310, and
        // the edges are then held inside the window.
        const float left = std::max(0.0f, sx - box[0]);
        const float top = std::max(0.0f, sy - box[1]);
        const float right = std::min(static_cast<float>(g_nClientWidth), sx + box[2]);
        const float bottom = std::min(static_cast<float>(g_nClientHeight), sy + box[3]);
        // DrawRect is given a width and a height, not a second corner: 40 by 60 in that example.
        overlay->DrawRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                          static_cast<int>(bottom - top), kHitBoxColour, false);
        for (int k = 0; k < 4; ++k) {
            char value[32];
            std::snprintf(value, sizeof value, "%.1f", static_cast<double>(box[k]));
            // The values are stacked from the top left corner, 10 pixels apart, in the order of
            // the array.
            overlay->DrawText(left, top + 10.0f * static_cast<float>(k), kDebugTextColour, 0.5f, 0.5f, "DejaVuSans-20",
                              value);
        }
    }
}
