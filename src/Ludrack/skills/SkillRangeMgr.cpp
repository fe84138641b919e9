/*
 * Runs skill aiming from state that the scripts set and the per-frame updates read.
 * StartSkillRange and EndSkillRange switch the mode; UpdateSkillRange then finds the aimed point,
 * reports it, tints the listed units and makes, moves or drops the indicator. Tinted ids and saved
 * colours are parallel lists that must grow and empty together. The radii given to SetRangeCircle
 * also size the arrow and sector indicators, even when no circle shows. A circle can appear only
 * after CreateRangeCircleNodes has made its node.
 */
#include "Ludrack/skills/SkillRangeMgr.h"

#include <cmath>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/ViewWindow.h"
#include "Ludrack/view/Picking.h"
#include "Ludrack/view/SkillCursorState.h"
#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "types/Colour.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "zeph_camera.h"
#include "zeph_scene.h"

namespace {

CSkillRangeMgr* s_pSkillRangeMgr = nullptr;

constexpr int kIndicatorQueue = 60;
constexpr float kByteToUnit = 1.0f / 255.0f;

zeph::CNode* SceneRoot()
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    return scene ? scene->GetRootNode() : nullptr;
}

void Detach(zeph::CNode* node)
{
    if (node && node->GetParent()) node->GetParent()->RemoveChild(node);
}

// A node already under the root is left alone, so repeated calls are harmless; otherwise it leaves
// its old parent before it joins the root.
void AttachToRoot(zeph::CNode* node)
{
    zeph::CNode* root = SceneRoot();
    if (!root || node->GetParent() == root) return;
    Detach(node);
    root->AddChild(node);
}

bool IsSweepMode(int mode) { return mode == kTargetArrow || mode == kTargetSector5 || mode == kTargetSector6; }

float UnitScale() { return CGameObj::Instance()->m_fUnitScale; }

}  // namespace

CSkillRangeMgr* CSkillRangeMgr::GetInstance()
{
    if (!s_pSkillRangeMgr) s_pSkillRangeMgr = new CSkillRangeMgr();
    return s_pSkillRangeMgr;
}

void CSkillRangeMgr::DestroyInstance()
{
    delete s_pSkillRangeMgr;
    s_pSkillRangeMgr = nullptr;
}

CSkillRangeMgr::~CSkillRangeMgr()
{
    Detach(m_pIndicator.get());
    Detach(m_pRangeCircle.get());
}

void CSkillRangeMgr::ReleaseIndicator()
{
    Detach(m_pIndicator.get());
    m_pIndicator = nullptr;
    m_nIndicatorShown = 0;
}

void CSkillRangeMgr::StartSkillRange(int mode, float range, int keptValue, float keptFloat, int campFilter)
{
    if (m_nActive) RestoreTintedColours();
    m_nActive = 1;
    m_nMode = mode;
    m_fRange = range;
    m_nKeptValue = keptValue;
    m_fKeptFloat = keptFloat;
    GetSkillCursorState().m_nPickCampFilter = campFilter;
    // The effect depends on the mode, so the old one goes; with the shown flag cleared, the next
    // UpdateSkillRange can make the right one.
    ReleaseIndicator();
}

// The indicator stays until the next UpdateSkillRange finds m_nActive at 0. The tint lists keep
// their entries, but tinting needs m_nActive, so the restored colours hold.
void CSkillRangeMgr::EndSkillRange()
{
    m_nActive = 0;
    m_nMode = 0;
    GetSkillCursorState().m_nPickCampFilter = 2;
    RestoreTintedColours();
}

// An unknown id is added to neither list, which keeps the indexes matched. The colour saved is the
// one worn now, so a unit must be listed before it is tinted.
void CSkillRangeMgr::AddTintedUnit(uint64_t id)
{
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(id);
    if (!unit) return;
    m_vTintedIds.push_back(id);
    m_vSavedColours.push_back(ColourToARGB(unit->GetColor()));
}

void CSkillRangeMgr::RestoreTintedColours()
{
    CPlayerMgr* units = CPlayerMgr::GetInstance();
    for (size_t i = 0; i < m_vTintedIds.size() && i < m_vSavedColours.size(); ++i) {
        ref_ptr<CPlayer> unit = units->GetPlayerById(m_vTintedIds[i]);
        if (!unit) continue;
        const uint32_t saved = m_vSavedColours[i];
        // A saved 0xFF336699 gives red 51 / 255 = 0.2, green 0.4 and blue 0.6. Alpha comes from
        // the unit, so a fade that began after the save is kept.
        const zeph::ColourValue colour(static_cast<float>((saved >> 16) & 0xFF) * kByteToUnit,
                                       static_cast<float>((saved >> 8) & 0xFF) * kByteToUnit,
                                       static_cast<float>(saved & 0xFF) * kByteToUnit, unit->GetAlpha());
        unit->SetColor(colour, false);
    }
}

void CSkillRangeMgr::DropTintLists()
{
    m_vTintedIds.clear();
    m_vSavedColours.clear();
}

void CSkillRangeMgr::ClearTintedUnits()
{
    RestoreTintedColours();
    DropTintLists();
}

void CSkillRangeMgr::SetTintedUnits(const std::vector<uint64_t>& ids)
{
    // Old colours come back before new ones are saved; otherwise a unit on both lists would have
    // the green tint stored as its own colour.
    ClearTintedUnits();
    for (const uint64_t id : ids) AddTintedUnit(id);
}

void CSkillRangeMgr::SetDivisors(const float values[7])
{
    float* fields[7] = {&m_Divisors.m_fCircle,       &m_Divisors.m_fPoint,        &m_Divisors.m_fArrowLength,
                        &m_Divisors.m_fArrowWidth,   &m_Divisors.m_fSectorLength, &m_Divisors.m_fSector5Width,
                        &m_Divisors.m_fSector6Width};
    for (int i = 0; i < 7; ++i) {
        // Each value is judged alone, so one refused entry does not block the others. The negated
        // test also catches NaN.
        if (!(values[i] > 0.0f) || !std::isfinite(values[i])) {
            LogPrintf(LOG_SCRIPT, LOG_ERR, "SetSkillRangeCircleParam: divisor %d of %f refused, %f kept", i + 1,
                      static_cast<double>(values[i]), static_cast<double>(*fields[i]));
            continue;
        }
        *fields[i] = values[i];
    }
}

void CSkillRangeMgr::CreateRangeCircleNodes()
{
    m_pRangeCircle = CreateEffectByName("Common_range_Circular");
    if (m_pRangeCircle) m_pRangeCircle->SetRenderQueueID(kIndicatorQueue);
}

// Needs an existing circle node. Radius 17 over divisor 8.5 gives scale 2, and the box of +-8.5,
// set before scaling, then reaches out to 17.
void CSkillRangeMgr::PlaceRangeCircle(float x, float y, float z)
{
    const float d = m_Divisors.m_fCircle;
    const float s = m_fCircleRadius1 / d;
    m_pRangeCircle->SetPos(x, y, z);
    m_pRangeCircle->SetScale(s, s, UnitScale() * m_pRangeCircle->GetScale().z);
    m_pRangeCircle->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-d, -d, 0), zeph::Vector3(d, d, 0)));
}

void CSkillRangeMgr::SetRangeCircle(uint64_t unitId, int campFilter, int circleMode, float radius1, float radius2)
{
    m_fCircleRadius1 = radius1;
    m_nCircleMode = circleMode;
    m_fCircleRadius2 = radius2;
    m_nCircleUnitId = static_cast<int>(unitId);
    GetSkillCursorState().m_nPickCampFilter = campFilter;
    ref_ptr<CPlayer> hero = GetHeroPlayer();
    if (!hero) return;
    if (circleMode == 1 && m_pRangeCircle) {
        // No circle under an arrow or a sector.
        if (m_nActive && IsSweepMode(m_nMode)) return;
        AttachToRoot(m_pRangeCircle.get());
        const zeph::Vector3 at = hero->GetPos();
        PlaceRangeCircle(at.x, at.y, at.z);
    } else if (m_pRangeCircle) {
        Detach(m_pRangeCircle.get());
    }
}

void CSkillRangeMgr::UpdateRangeCircle()
{
    if (m_nCircleMode != 1 || !m_pRangeCircle) return;
    CPlayerMgr* units = CPlayerMgr::GetInstance();
    // The id is held as an int, so 3000000000 is stored as -1294967296. The cast to uint32_t gives
    // 3000000000 back, where a direct widening would extend the sign. If no unit has the id, the
    // circle follows the hero.
    ref_ptr<CPlayer> unit = units->GetPlayerById(static_cast<uint32_t>(m_nCircleUnitId));
    if (!unit) unit = GetHeroPlayer();
    if (!unit) return;
    const zeph::Vector3 at = unit->GetPos();
    PlaceRangeCircle(at.x, at.y, at.z);
}

void CSkillRangeMgr::UpdateSkillRange()
{
    ref_ptr<CPlayer> hero = GetHeroPlayer();
    if (!hero) return;
    int screenX = g_nMouseX;
    int screenY = g_nMouseY;
    zeph::Vector3 target(0, 0, 0);
    CGameObj* world = CGameObj::Instance();

    if (m_nMode == kTargetSelf) {
        ref_ptr<CPlayer> control = GetControlPlayer();
        DropTintLists();
        if (!control) return;
        target = control->GetPos();
        if (zeph::CCamera* camera = zeph::GetCamera()) {
            const zeph::Vector3 screen = camera->WorldToScreen(target);
            screenX = static_cast<int>(screen.x);
            screenY = static_cast<int>(screen.y);
        }
    } else if (m_nMode == kTargetPoint || IsSweepMode(m_nMode)) {
        uint64_t picked = 0;
        PickUnderScreenPoint(screenX, screenY, picked, target, 1, 2);
    }

    // Fired before the tinting below, so a list that a handler sets during the call is coloured in
    // the same frame. Later steps test m_nActive again and so respect a handler that ends the
    // targeting.
    if (m_nActive && m_nMode == kTargetPoint) {
        SystemEventMgr* channel = SystemEventMgr::Instance();
        channel->PushArgDouble(target.x);
        channel->PushArgDouble(target.y);
        channel->PushArgDouble(target.z);
        channel->PushArgDouble(m_fRange);
        channel->PushArgInt(0);
        channel->PushArgInt(0);
        channel->FireEvent(kScriptCategory, kSkillPointAimEvent, kEverySubId);
    }
    // Arrow and sector modes tint nobody: ids listed since the last frame are dropped before the
    // loop.
    if (m_nActive && IsSweepMode(m_nMode)) DropTintLists();
    if (m_nActive) {
        CPlayerMgr* units = CPlayerMgr::GetInstance();
        for (const uint64_t id : m_vTintedIds) {
            if (ref_ptr<CPlayer> unit = units->GetPlayerById(id)) unit->SetColor(zeph::ColourValue(0, 1, 0, unit->GetAlpha()), false);
        }
    }

    // Only the indicator is held back; the aim event and the tinting have already happened. It is
    // made again once this flag is off, because ReleaseIndicator clears the shown flag.
    if (world->m_bClickRangeEffect) {
        ReleaseIndicator();
        return;
    }
    if (!m_nIndicatorShown && m_nActive) {
        const char* name = nullptr;
        if (m_nMode == kTargetPoint) name = "Common_range_Circular_s";
        else if (m_nMode == kTargetArrow) name = "Common_range_Arrow";
        else if (m_nMode == kTargetSector5 || m_nMode == kTargetSector6) name = "Common_range_Sector";
        // A mode without a name, such as kTargetSelf, gets no indicator. If the effect cannot be
        // made, the shown flag stays 0 and the next frame tries again.
        if (name) {
            m_pIndicator = CreateEffectByName(name);
            if (!m_pIndicator) return;
            m_pIndicator->SetRenderQueueID(kIndicatorQueue);
            m_pIndicator->SetPos(target);
            if (m_nMode != kTargetPoint) {
                m_pIndicator->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-10, -10, 0), zeph::Vector3(10, 10, 0)));
            }
            if (zeph::CNode* root = SceneRoot()) root->AddChild(m_pIndicator.get());
            m_nIndicatorShown = 1;
        }
    } else if (m_nIndicatorShown && !m_nActive) {
        ReleaseIndicator();
    }
    if (!m_nIndicatorShown || !m_nActive || !m_pIndicator) return;

    const float zScale = UnitScale() * m_pIndicator->GetScale().z;
    if (m_nMode == kTargetPoint) {
        world->m_uTargetingValue[0] = static_cast<uint32_t>(screenX);
        world->m_uTargetingValue[1] = static_cast<uint32_t>(screenY);
        m_pIndicator->SetPos(target);
        const float s = m_fRange / m_Divisors.m_fPoint;
        m_pIndicator->SetScale(s, s, zScale);
    } else if (IsSweepMode(m_nMode)) {
        const bool arrow = m_nMode == kTargetArrow;
        const float lx = arrow ? m_Divisors.m_fArrowLength : m_Divisors.m_fSectorLength;
        const float wx = arrow ? m_Divisors.m_fArrowWidth
                               : (m_nMode == kTargetSector5 ? m_Divisors.m_fSector5Width : m_Divisors.m_fSector6Width);
        // x is the width and y the length. With the default arrow divisors, radius1 22 gives 22 /
        // 11 = 2 along y, and radius2 2.1 gives 2.1 / 0.0042 = 500 along x.
        m_pIndicator->SetScale(m_fCircleRadius2 / wx, m_fCircleRadius1 / lx, zScale);
        const zeph::Vector3 from = hero->GetPos();
        // The effect points along -y. Leaving out the height difference keeps it level when the
        // target is higher or lower than the hero.
        m_pIndicator->SetRotate(zeph::Vector3(0, -1, 0).getRotationTo(zeph::Vector3(target.x - from.x, target.y - from.y, 0)));
        m_pIndicator->SetPos(from);
    }
}
