/*
 * Loads and caches cursor files, draws the drag rectangle and moves the hover highlight from unit
 * to unit. UpdateHover picks the unit under the mouse, has ReleaseUnit undo the previous
 * highlight, then builds the new one and fires the script event. The hovered id and the
 * skill-cursor state live outside the controller. SetCursorFile writes the skill flag, and the
 * hover code reads it so as not to replace a skill cursor.
 */
#include "Ludrack/view/CursorCtrl.h"

#include <cstring>
#include <string>

#include "Ludrack/view/ViewWindow.h"
#include "Ludrack/view/Picking.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "Ludrack/view/SkillCursorState.h"
#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "types/EngineString.h"
#include "units/UnitInfoKeys.h"
#include "units/UnitRelations.h"
#include "Ludrack/view/SelectEffect.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "Ludrack/view/OverlayRender.h"
#include "core/SystemEventMgr.h"
#include "fog/WarfogQuery.h"
#include "fog/WarfogState.h"
#include "units/PlayerMgr.h"
#include "zeph.h"
#include "zeph_path.h"

namespace {

CCursorController* s_pCursorController = nullptr;

constexpr int kFogVisible = 2;
constexpr int kClipRightInset = 8;
constexpr int kClipBottomInset = 5;

// A value of 1 under this key keeps a unit from being highlighted; a nonzero value under the next
// one drops only the outline, while the circle, cursor and event remain.
constexpr int kUntargetableKey = 2108;
constexpr int kNoOutlineKey = 2146;

const zeph::ColourValue kHeroFaintEdge(0.0f, 0.0f, 0.0f, 0.3f);
const zeph::ColourValue kEnemyEdge(0.9725f, 0.1804f, 0.1804f, 1.0f);
const zeph::ColourValue kFriendEdge(0.2f, 0.6667f, 0.2f, 1.0f);
constexpr float kHeroFaintWidth = 0.04f;
constexpr float kHoverEdgeWidth = 0.1f;

// Kinds that are highlighted even where the ground under the cursor is in fog.
bool HoverableInFog(int kind) { return kind == 7 || kind == 8 || kind == 9; }

// The outline heroes keep in hero-edge mode.
void ShowFaintHeroEdge(CPlayer& unit) { unit.SetEdgeInfo(kHeroFaintEdge, kHeroFaintWidth); }

}  // namespace

CCursorController* GetCursorController()
{
    if (!s_pCursorController) s_pCursorController = new CCursorController();
    return s_pCursorController;
}

bool CursorControllerExists() { return s_pCursorController != nullptr; }

void DestroyCursorController()
{
    delete s_pCursorController;
    s_pCursorController = nullptr;
}

CCursorController::~CCursorController()
{
    DestroyCursors();
    // Without a controller no unit counts as hovered.
    SetHoveredUnitId(0);
}

void CCursorController::SetCursorFile(const char* fileName)
{
    if (!fileName) return;
    // The flag follows the requested name, not the result of loading, so it changes even when the
    // file turns out to be unusable.
    GetSkillCursorState().m_nSkillCursor = std::strcmp(fileName, kSkillCursorFile) == 0 ? 1 : 0;
    const String name(fileName);
    auto it = m_mapCursors.find(name);
    if (it == m_mapCursors.end()) {
        // A file that fails to load, or is refused, is remembered as null, so it is not tried again.
        // The empty name (re-applied before any cursor was chosen) names no file at all.
        HCURSOR loaded = nullptr;
        std::string file;
        const bool named = *fileName != '\0';
        if (named && zeph::NameInsideFolder(GetWorkFolder().c_str(), fileName, file))
            loaded = LoadCursorFromFileA(MakeWorkPath(String(file.c_str())).c_str());
        else if (named)
            LogPrintf(LOG_MAIN, LOG_ERR, "cursor file refused: %s leaves the work folder", fileName);
        it = m_mapCursors.emplace(name, loaded).first;
    }
    // A null entry ends the call here, leaving the remembered name and the posted cursor as they
    // were.
    if (!it->second) return;
    m_strCursorFile = name;
    PostGameCursor(it->second);
}

void CCursorController::ReapplyCursor()
{
    // Copied: SetCursorFile replaces the remembered name.
    const String file = m_strCursorFile;
    SetCursorFile(file.c_str());
}

// The remembered file name survives, so ReapplyCursor loads that file afresh; remembered failures
// are dropped too and get another try.
void CCursorController::DestroyCursors()
{
    for (auto& [name, cursor] : m_mapCursors)
        if (cursor) DestroyCursor(cursor);
    m_mapCursors.clear();
}

void CCursorController::SetDragTopPos(int x0, int y0, int x1, int y1)
{
    m_nX0 = x0;
    m_nY0 = y0;
    m_nX1 = x1;
    m_nY1 = y1;
    m_nDragState = 1;
}

void CCursorController::SetDragBottomPos(int x1, int y1, int state)
{
    m_nX1 = x1;
    m_nY1 = y1;
    // A state other than 0 or 1 keeps the corners but draws nothing, since DrawDragRect asks for
    // exactly 1.
    m_nDragState = state;
    if (state == 0) m_nX0 = m_nY0 = m_nX1 = m_nY1 = 0;
}

void CCursorController::DrawDragRect() const
{
    if (m_nDragState != 1) return;
    COverlayRender* overlay = COverlayRender::GetInstance();
    // The starting corner is chosen so that width and height never have opposite signs. A drag
    // from (50, 10) to (10, 40) is not the same way, so it starts at (10, 10) with 40 by 30; one
    // from (50, 40) to (10, 10) starts at (50, 40) with -40 by -30.
    const bool sameWay = (m_nX0 > m_nX1 && m_nY0 > m_nY1) || (m_nX0 < m_nX1 && m_nY0 < m_nY1);
    if (sameWay) overlay->DrawRect(m_nX0, m_nY0, m_nX1 - m_nX0, m_nY1 - m_nY0, kDragRectColour, false);
    else overlay->DrawRect(m_nX1, m_nY0, m_nX0 - m_nX1, m_nY1 - m_nY0, kDragRectColour, false);
}

void CCursorController::SetHovered(uint64_t id)
{
    SetHoveredUnitId(id);
}

void CCursorController::ReleaseUnit(CPlayer* unit, bool restoreCursor)
{
    // The circle is found by the name built from the unit's id, so this must match the name
    // UpdateHover creates it with.
    unit->DelEffect(GetSelectCircleEffectName(unit->GetID()));
    if (m_nHeroEdgeMode == 1 && unit->GetInfoInt(kKindKey) == kHeroKind) {
        // In hero-edge mode a hero falls back to the faint outline instead of losing it; for other
        // units a running flash keeps the outline on.
        ShowFaintHeroEdge(*unit);
    } else if (!unit->m_bEdgeFlash) {
        unit->SetEdgeEnabled(false);
    }
    if (restoreCursor && GetSkillCursorState().m_nSkillCursor == 0) SetCursorFile(kNormalCursorFile);
    SystemEventMgr::Instance()->FireEvent(kScriptCategory, kLeaveEvent, kEverySubId);
}

void CCursorController::SwitchHeroEdges(int mode)
{
    // Stored before the mode is checked, because ReleaseUnit reads it later whatever its value.
    m_nHeroEdgeMode = mode;
    if (mode != 0 && mode != 1) return;
    CPlayerMgr::PlayerMap units;
    CPlayerMgr::GetInstance()->CopyPlayerMap(units);
    for (const auto& [id, unit] : units) {
        if (!unit) continue;
        if (mode == 0) {
            unit->SetEdgeEnabled(false);
        } else if (unit->IsVisible() && unit->GetInfoInt(kKindKey) == kHeroKind) {
            ShowFaintHeroEdge(*unit);
        }
    }
}

void CCursorController::UpdateHover()
{
    uint64_t picked = 0;
    zeph::Vector3 ground(0.0f, 0.0f, 0.0f);
    PickUnderScreenPoint(g_nMouseX, g_nMouseY, picked, ground, 0, GetSkillCursorState().m_nPickCampFilter);
    // Without a fog state the ground counts as in fog.
    const bool groundOutOfFog = GetWarfogState() && IsPointInWarfog(ground.x, ground.y) == kFogVisible;

    // Told of every pick, before the fog, life and stealth tests below can end the update.
    CHeadTopMgr::GetInstance()->SetPointedUnitId(picked);

    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    // The reference is held to the end of the update, so the unit stays alive while the events
    // fire.
    const ref_ptr<CPlayer> unit = registry->GetPlayerById(picked);
    if (!unit) {
        if (GetHoveredUnitId() != 0)
            if (ref_ptr<CPlayer> previous = registry->GetPlayerById(GetHoveredUnitId())) ReleaseUnit(previous.get(), true);
        SetHovered(0);
        return;
    }
    // Highlight and hover event come once per unit, not once per frame.
    if (picked == GetHoveredUnitId()) return;

    const bool friendly = IsFriendlyToLocal(picked);
    // Fog stops the hover only for a unit that is neither friendly nor of kind 7, 8 or 9.
    if (!groundOutOfFog && !friendly && !HoverableInFog(unit->GetInfoInt(kKindKey))) return;
    if (GetHoveredUnitId() != 0)
        if (ref_ptr<CPlayer> previous = registry->GetPlayerById(GetHoveredUnitId())) ReleaseUnit(previous.get(), false);
    // The hovered id stays: a dead or hidden unit under the cursor is tried again next frame.
    if (unit->GetInfoInt(kLifeKey) < 1) return;
    const int stealth = unit->GetInfoInt(kStealthKey);
    // Stealth 1 blocks the highlight only while the detected value is 0; stealth 2 blocks it
    // regardless.
    if ((stealth == 1 && unit->GetInfoInt(kDetectedKey) == 0) || unit->GetInfoInt(kUntargetableKey) == 1 ||
        stealth == 2)
        return;

    const bool outline = unit->GetInfoInt(kNoOutlineKey) == 0;
    if (outline) unit->SetEdgeEnabled(true);
    if (ref_ptr<zeph::CEffect> circle = CreateEffectByName(GetSelectCircleEffectName(picked))) {
        // The circle's size comes from the role type's scale alone, not multiplied by the unit's
        // own.
        circle->SetInheritScale(false);
        const float scale = GetRoleInfoMgr()->GetSelectEffectScale(unit->GetInfoInt(kRoleTypeKey));
        circle->SetScale(scale, scale, scale);
        unit->AddChild(circle.get());
    }
    if (!friendly) {
        if (outline) unit->SetEdgeInfo(kEnemyEdge, kHoverEdgeWidth);
        if (GetSkillCursorState().m_nSkillCursor == 0) SetCursorFile(kTargetCursorFile);
    } else if (outline) {
        unit->SetEdgeInfo(kFriendEdge, kHoverEdgeWidth);
    }

    const zeph::AxisAlignedBox box = unit->GetWorldBoundingBox();
    zeph::Vector3 top = unit->GetWorldPos();
    // Raises the point by the box's height: a unit at z 10 with a box 6 high gives 16. A box that
    // is not finite has no usable height, so the unit's own position serves.
    if (box.isFinite()) top.z += box.getSize().z;
    zeph::Vector3 screen(0.0f, 0.0f, 0.0f);
    if (const zeph::CCamera* camera = zeph::GetCamera(0)) screen = camera->WorldToScreen(top);
    SystemEventMgr* events = SystemEventMgr::Instance();
    // The arguments are pushed in the order id, x, y before the event fires. Scripts get only the
    // low 32 bits of the id: 0x100000005 arrives as 5.
    events->PushArgInt(static_cast<int>(static_cast<uint32_t>(picked)));
    events->PushArgInt(static_cast<int>(screen.x));
    events->PushArgInt(static_cast<int>(screen.y));
    events->FireEvent(kScriptCategory, kHoverEvent, kEverySubId);

    // The id changes last, so every early return above leaves the old one in place.
    SetHovered(picked);
    // Ends a running flash, so that ReleaseUnit later switches the outline off instead of leaving
    // it to the flash.
    unit->m_bEdgeFlash = 0;
}

void SetArrowCursor() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }

bool ClipCursorToWindow(HWND window)
{
    if (!window) return false;
    RECT client{};
    if (!GetClientRect(window, &client)) return false;
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    // ClipCursor takes screen coordinates. A client area of 800 by 600 at (100, 50) gives a clip
    // from (100, 50) to (892, 645).
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
    const RECT clip{topLeft.x, topLeft.y, bottomRight.x - kClipRightInset, bottomRight.y - kClipBottomInset};
    return ClipCursor(&clip) != FALSE;
}

void UpdateEdgeFlashes()
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!scene) return;
    const zeph::CNodeVisitor* visitor = scene->GetNodeVisitor();
    for (int i = 0; i < visitor->GetSkinAmount(); ++i) {
        zeph::CSkin* skin = visitor->GetSkinByIndex(i);
        // The class type is compared first because the list also holds skins that may not be
        // units, for which the cast would be invalid.
        if (skin && skin->GetClassType() == CPlayer::kClassType) static_cast<CPlayer*>(skin)->UpdateEdgeFlash();
    }
}

