// The world's per-frame update, its render-started handler and its light fades.
#include <algorithm>
#include <cmath>

#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/view/DebugLines.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/CurrentTerrain.h"
#include "core/FrameTime.h"
#include "Ludrack/view/Picking.h"
#include "units/UnitInfoKeys.h"
#include "fog/WarfogMgr.h"
#include "fog/WarfogState.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "Ludrack/view/OverlayRender.h"
#include "core/TextUtil.h"
#include "kqv.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "units/RushHitMgr.h"
#include "Ludrack/skills/SkillRangeMgr.h"
#include "zeph_camera.h"
#include "zeph_scene.h"
#include "zeph_system.h"

namespace {

constexpr int kAttrKeepHeight = 2205;
constexpr float kGlideShare = 0.25f;

// Milliseconds from the engine's timer. Fades take both their start and their progress from it, so
// the two can be subtracted; jumps are timed with timeGetTime instead, and the two clocks must not
// be mixed.
double EngineNow() { return zeph::GetTimer()->getMilliseconds(); }

// The faded colour of the frame, or false once the fade is over (or was never started).
bool FadeColour(const LightFade& fade, zeph::ColourValue& out)
{
    const double now = EngineNow();
    if (!fade.m_bActive || now > fade.m_dEndTime) return false;
    const double span = fade.m_dEndTime - fade.m_dStartTime;
    // A fade of no duration shows its target at once.
    const float r = span > 0.0 ? static_cast<float>((now - fade.m_dStartTime) / span) : 1.0f;
    // Linear blend by r, the elapsed share: from 0.2 to 1.0 over 1000 ms, 250 ms in, r is 0.25 and
    // the channel 0.2 + 0.8 * 0.25 = 0.4.
    out.r = fade.m_Start.r + (fade.m_Target.r - fade.m_Start.r) * r;
    out.g = fade.m_Start.g + (fade.m_Target.g - fade.m_Start.g) * r;
    out.b = fade.m_Start.b + (fade.m_Target.b - fade.m_Start.b) * r;
    out.a = fade.m_Start.a + (fade.m_Target.a - fade.m_Start.a) * r;
    return true;
}

// Overwrites whatever fade was running. Callers pass the scene's present colour as the start, so a
// fade that replaces a half-finished one goes on from the colour on show.
void StartFade(LightFade& fade, float alpha, float red, float green, float blue, const zeph::ColourValue& start,
               double durationMs)
{
    fade.m_Target = zeph::ColourValue(red, green, blue, alpha);
    fade.m_Start = start;
    fade.m_dStartTime = EngineNow();
    fade.m_dEndTime = fade.m_dStartTime + durationMs;
    fade.m_bActive = true;
}

}  // namespace

void CGameObj::UpdateWorld()
{
    // The clock text comes before the terrain test, so it is refreshed even while no terrain is
    // ready; everything below waits for the terrain.
    if (!m_bClockPaused) UpdateClockText();
    if (!CurrentTerrainReady()) return;
    UpdateWarfogVision();
    CSkillRangeMgr::GetInstance()->UpdateSkillRange();
    GetCursorController()->UpdateHover();
    UpdateEdgeFlashes();
    UpdateHooks(g_uFrameTime);
    UpdateSweeps(g_uFrameTime);
    UpdateBulletHits();
    UpdatePunctures();
    UpdateLightFades();
}

// Moves units in two passes: jumpers along their arc, then the others toward their move targets.
// The second pass skips units whose jumping flag is 1, so a unit that lands in the first pass can
// already glide on the ground in the same frame.
void CGameObj::UpdateRoleMotion()
{
    if (!GetCurrentTerrain()) return;
    CPlayerMgr* units = CPlayerMgr::GetInstance();
    const uint32_t now = timeGetTime();

    for (auto it = m_mapJump.begin(); it != m_mapJump.end();) {
        ref_ptr<CPlayer> unit = units->GetPlayerById(it->first);
        if (!unit) {
            // A unit that left the registry takes its jump with it; erase returns the next entry,
            // so the loop goes on without ++it.
            it = m_mapJump.erase(it);
            continue;
        }
        PlayerJump& jump = it->second;
        // An entry whose unit is not flagged as jumping is kept, not dropped: it is looked at
        // again next frame.
        if (unit->GetInfoInt(kJumpingKey) != 1) {
            ++it;
            continue;
        }
        const zeph::Vector3 at = unit->GetPos();
        // Unsigned subtraction stays right when the millisecond counter wraps: started at
        // 4294967290 and now at 10, the result is 16.
        const uint32_t elapsed = now - jump.m_uStartTime;
        if (elapsed > jump.m_uDurationMs) {
            // Starts as the present height, which is what remains if the lookup writes nothing.
            float ground = at.z;
            GetCurrentGroundHeight(at.x, at.y, ground);
            unit->SetPos(at.x, at.y, ground);
            // Clearing the flag hands the unit back to the glide pass below; the jump entry goes
            // with it.
            unit->SetInfo(kJumpingKey, 0);
            it = m_mapJump.erase(it);
            continue;
        }
        // With at least 1 ms elapsed and no more than the duration, the duration is at least 1 ms
        // too, so the division by total below is never by zero.
        if (elapsed >= 1) {
            // Thrown up at v and slowed by 2v / T: back at the start height when t reaches T.
            const float total = static_cast<float>(jump.m_uDurationMs) * 0.001f;
            const float t = static_cast<float>(elapsed) * 0.001f;
            const float v = jump.m_fSpeed;
            // With v = 10 and T = 1 s, t = 0.5 gives 5 - 2.5 = 2.5, the top of the arc, and t = 1
            // gives 0.
            const float rise = v * t - v * t * t / total;
            jump.m_uLastElapsed = elapsed;
            float x = at.x;
            float y = at.y;
            auto target = m_mapMoveTarget.find(it->first);
            if (target != m_mapMoveTarget.end()) {
                // Only x and y follow the move target during a jump; the height comes from the arc
                // alone.
                x += (target->second.m_fX - at.x) * kGlideShare;
                y += (target->second.m_fY - at.y) * kGlideShare;
            }
            unit->SetPos(x, y, jump.m_fStartHeight + rise);
        }
        ++it;
    }

    // A fixed share per frame, not scaled by the frame time: the glide follows the frame rate.
    for (const auto& [unitId, target] : m_mapMoveTarget) {
        if (!target.m_bActive) continue;
        ref_ptr<CPlayer> unit = units->GetPlayerById(unitId);
        if (!unit || unit->GetInfoInt(kJumpingKey) == 1) continue;
        const zeph::Vector3 at = unit->GetPos();
        // Each frame covers a quarter of what is left: a distance of 8 becomes 6, then 4.5, so the
        // unit slows down as it nears the target.
        zeph::Vector3 p(at.x + (target.m_fX - at.x) * kGlideShare, at.y + (target.m_fY - at.y) * kGlideShare,
                        at.z + (target.m_fZ - at.z) * kGlideShare);
        if (unit->GetInfoInt(kAttrKeepHeight) == 1) {
            // Snaps a copy, so that p keeps its x and y, and takes the ground only where it is
            // higher than the unit: at height 5, ground at 3 leaves 5 and ground at 7 lifts it to
            // 7.
            zeph::Vector3 ground = p;
            SnapPointToGround(ground, true);
            p.z = std::max(at.z, ground.z);
        } else {
            SnapPointToGround(p, true);
        }
        unit->SetPos(p);
    }

    if (m_bAIGame && m_pRtsMap) m_pRtsMap->LocalStep();
}

void CGameObj::UpdateClockText()
{
    if (CPlayerMgr::GetInstance()->GetPlayerAmount() < 1) return;
    if (m_uClockStart == 0) m_uClockStart = timeGetTime();
    const uint32_t c = m_uBattleClock;
    const uint32_t s = c / 1000;
    // Hours, minutes and seconds without leading zeros, from the battle clock in milliseconds:
    // 3725000 gives 1:2:5.
    m_strClockText = FormatString("%d:%d:%d", static_cast<int>(c / 3600000), static_cast<int>((s % 3600) / 60),
                                  static_cast<int>(s % 60));
}

void CGameObj::UpdateLightFades()
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!scene) return;
    zeph::ColourValue colour;
    // The two fades run independently. FadeColour leaves the colour alone when it returns false,
    // and a finished fade no longer writes to the scene, so colours set elsewhere stay.
    if (FadeColour(m_AmbientFade, colour)) scene->SetAmbientColour(colour);
    if (FadeColour(m_DirLightFade, colour)) scene->SetDirectionalLight(colour, m_DirLightFade.m_vDirection);
}

void CGameObj::ChangeSkyLight(float alpha, float red, float green, float blue, double durationMs)
{
    const zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!scene) return;
    StartFade(m_AmbientFade, alpha, red, green, blue, scene->GetAmbientColour(), durationMs);
}

void CGameObj::ChangeDirLight(float alpha, float red, float green, float blue, float dx, float dy, float dz,
                              double durationMs)
{
    const zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!scene) return;
    StartFade(m_DirLightFade, alpha, red, green, blue, scene->GetDirectionalLightColour(), durationMs);
    // The direction is not blended: the first faded frame already uses the new one, while the
    // colour is still near its start.
    m_DirLightFade.m_vDirection = zeph::Vector3(dx, dy, dz);
}

bool CGameObj::OnRenderStarted(const Tessaryn::EventArgs& /*args*/)
{
    COverlayRender::GetInstance();
    // Nothing is drawn, and the camera height stays as it is, until both the fog state and the
    // terrain are there.
    if (!GetWarfogState() || !CurrentTerrainReady()) return false;
    CHeadTopMgr* headTops = CHeadTopMgr::GetInstance();
    if (m_bShowBlood) headTops->DrawHeadTops();
    if (CursorControllerExists()) GetCursorController()->DrawDragRect();
    headTops->DrawImageStrings();
    headTops->DrawFloatingNumbers();
    CRushHitMgr::GetInstance()->Update();
    if (m_nDrawHitBox == 1) DrawUnitBoxes();
    CSkillRangeMgr::GetInstance()->UpdateRangeCircle();
    if (m_bShowMousePos) DrawMousePos();
    UpdateCameraHeight();
    if (m_bHitBoxRender) DrawHitBoxOverlay();
    return true;
}

void CGameObj::DrawUnitBoxes()
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!scene) return;
    CPlayerMgr::PlayerMap units;
    // Works on a copy of the map, so the loop does not depend on the registry's own map staying
    // unchanged.
    CPlayerMgr::GetInstance()->CopyPlayerMap(units);
    for (const auto& [id, unit] : units) {
        if (!unit) continue;
        const zeph::AxisAlignedBox box = unit->GetWorldBoundingBox();
        const bool finite = box.isFinite();
        // A box without finite corners has no usable minimum or maximum; a cube of side 1 around
        // the origin stands in for it.
        const zeph::Vector3 minCorner = finite ? box.getMinimum() : zeph::Vector3(-0.5f, -0.5f, -0.5f);
        const zeph::Vector3 maxCorner = finite ? box.getMaximum() : zeph::Vector3(0.5f, 0.5f, 0.5f);
        if (ref_ptr<zeph::CLine> line = BuildBoxLine(minCorner, maxCorner, id)) scene->GetRootNode()->AddChild(line.get());
    }
}

// Brings the follow height toward the ground height, one step a call at most, and gives it to the
// camera as its z. The ground is sampled under the hero in mode 1 and under the camera in mode 2;
// other modes do nothing.
void CGameObj::UpdateCameraHeight()
{
    if (m_nCameraHeightSwitch != 1) return;
    zeph::CCamera* camera = zeph::GetCamera();
    if (!camera) return;

    zeph::Vector3 at;
    if (m_nCameraHeightMode == 1) {
        ref_ptr<CPlayer> hero = GetHeroPlayer();
        if (!hero) return;
        at = hero->GetWorldPos();
    } else if (m_nCameraHeightMode == 2) {
        at = camera->GetPosition();
    } else {
        return;
    }
    float h = 0.0f;
    if (!GetCurrentGroundHeight(at.x, at.y, h)) return;

    const float f = m_fFollowHeight;
    const float s = m_fCameraHeightStep;
    // Differences up to the offset are ignored, which keeps small bumps in the ground from moving
    // the camera.
    if (std::fabs(f - h) <= static_cast<float>(m_nCameraHeightOffset)) return;
    float next;
    // Within one step of the ground the height lands on it exactly instead of swinging past. With
    // f = 10, s = 0.5 and offset 0, h = 10.3 gives 10.3, h = 14 gives 10.5 and h = 3 gives 9.5.
    if (f - s < h && h < f + s) {
        next = h;
    } else if (h < f) {
        next = f - s;
    } else {
        next = f + s;
    }
    m_fFollowHeight = next;
    // The camera keeps its own x and y, even when the height was sampled under the hero.
    const zeph::Vector3 own = camera->GetPosition();
    camera->SetPosition(zeph::Vector3(own.x, own.y, next));
}
