// The overhead names and bars: every frame the units of the scene are sorted into a unit group
// and two hero groups, and each gets its bar (creeps, towers, buildings, bases) or its head-top
// (heroes: framed bar, light marker, damage trail, segment marks, mana, camp box, level, and the
// name and title of the pointed hero). Units the local player must not see get nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/ReplayMgr.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "units/UnitInfoKeys.h"
#include "fog/WarfogQuery.h"
#include "Ludrack/view/HeadTopBoxHeight.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "units/LocalHero.h"
#include "Ludrack/view/OverlayRender.h"
#include "Ludrack/view/ScreenPixel.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "windows.h"
#include "zeph_camera.h"
#include "zeph_scene.h"

namespace {

constexpr int kMaxLifeKey = 2006;
constexpr int kLevelKey = 2029;
constexpr int kDebugLabelKey = 2031;
constexpr int kManaKey = 2130;
constexpr int kMaxManaKey = 2131;
constexpr int kNoOverheadKey = 2136;
constexpr int kBarHostKey = 2140;
constexpr int kBarSegmentsKey = 2142;
constexpr int kNoCountdownKey = 2150;
constexpr int kNoHeroDisplayKey = 2207;
constexpr int kNameKey = 1408;
constexpr int kTitleFirstKey = 1410;
constexpr int kTitleSecondKey = 1411;

constexpr int kAttachedBarKind = 2003;
constexpr int kObserverCamp = 2;
constexpr int kObserverFriendlyCamp = 1;
constexpr int kFogVisible = 2;
constexpr int kObserverGameMode = 4;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDebugLabelColour = 0xFFFFD700u;
constexpr uint32_t kTrailShrinkMs = 40;

int Truncate(double v) { return static_cast<int>(v); }

// The left edge of a name: BloodWidthOffset + sx less the name's width at PerCharWidth, truncated
// (the product in single precision, as the setting is).
int NameLeft(int widthOffset, int sx, float perCharWidth, int length)
{
    // With 8 characters at 7.5 the width is 60, so an anchor of 400 and an offset of 10 give 350.
    const double width = std::trunc(static_cast<double>(perCharWidth * static_cast<float>(length)));
    return ScreenPixel(static_cast<double>(widthOffset) + sx - width);
}

float BarHeight(const CPlayer& unit) { return GetRoleInfoMgr()->GetBloodBarHeight(unit.GetInfoInt(kRoleTypeKey)); }

// An id of 0 stands for no unit and gives null without a lookup; other ids are cut to their low 32
// bits.
ref_ptr<CPlayer> UnitById(int64_t id) { return id != 0 ? CPlayerMgr::GetInstance()->GetPlayerById(static_cast<uint32_t>(id)) : nullptr; }

// The owning unit (attribute 1049), or null.
ref_ptr<CPlayer> OwnerOf(const CPlayer& unit) { return UnitById(unit.GetInfoInt(kOwnerKey)); }

// The unit's bar anchor in whole screen pixels; false when it has none (a kind-2003 unit whose
// host is gone, or a point at or behind the camera, where the projection means nothing).
bool Anchor(const CPlayer& unit, int& sx, int& sy)
{
    zeph::Vector3 at;
    if (unit.GetInfoInt(kKindKey) == kAttachedBarKind) {
        const ref_ptr<CPlayer> host = UnitById(static_cast<uint32_t>(unit.GetInfoInt(kBarHostKey)));
        if (!host) return false;
        at = host->GetPos();
        // The attached bar stacks on its host's: the sum has the terms of the host's own anchor
        // plus this unit's bar height, which keeps the two apart.
        at.z += HeadTopBoxHeight(*host) + BarHeight(*host) + BarHeight(unit);
    } else {
        at = unit.GetPos();
        at.z += HeadTopBoxHeight(unit) + BarHeight(unit);
    }
    const zeph::CCamera* camera = zeph::GetCamera();
    if (!camera) return false;
    const zeph::Vector3 screen = camera->WorldToScreen(at);
    // The test is negated so that a NaN depth is refused too.
    if (!(screen.z > 0)) return false;
    sx = ScreenPixel(screen.x);
    sy = ScreenPixel(screen.y);
    return true;
}

}  // namespace

// What the draws of one frame share, worked out once by ViewOf. friendlyCamp picks the friendly
// images, while localCamp decides stealth and the colour of names; for an observer the two can
// differ.
struct CHeadTopMgr::View {
    ref_ptr<CPlayer> hero;
    int localCamp = 0;
    int friendlyCamp = 0;
    bool Friendly(const CPlayer& unit) const { return unit.GetInfoInt(kCampKey) == friendlyCamp; }
};

bool CHeadTopMgr::ViewOf(View& view) const
{
    view.hero = GetHeroPlayer();
    const bool observer = CGameObj::Instance()->m_nUmpireFlag != 0;
    const int gameMode = GetReplayMgr()->m_nGameMode;
    if (!view.hero && gameMode != kObserverGameMode && !observer) return false;
    // An observer without a hero gets localCamp 2 and friendlyCamp 1; with a hero, localCamp is
    // the hero's camp and friendlyCamp is still 1. In game mode 4 with neither, both are 0.
    view.localCamp = view.hero ? view.hero->GetInfoInt(kCampKey) : (observer ? kObserverCamp : 0);
    view.friendlyCamp = observer ? kObserverFriendlyCamp : view.localCamp;
    return true;
}

// Picks the draw group by tests whose order matters. Visibility and stealth come first and apply
// to heroes and other units alike; heroes are settled next, so fogState has no effect on them;
// what remains needs a visible fog state or a detected value of 1, even in the local camp.
CHeadTopMgr::Group CHeadTopMgr::GroupOf(const CPlayer& unit, const CPlayer* owner, int localCamp, int fogState)
{
    // A unit with the same look as its owner counts as a hero whatever its kind is. Without an
    // owner the look is compared with -1.
    const bool hero = unit.GetInfoInt(kKindKey) == kHeroKind || unit.GetLook() == (owner ? owner->GetLook() : -1);
    if (!unit.IsVisible()) return Group::kNone;
    const int camp = unit.GetInfoInt(kCampKey);
    const bool hidden = unit.GetInfoInt(kStealthKey) == 1 && unit.GetInfoInt(kDetectedKey) == 0;
    if (hidden && camp != localCamp) return Group::kNone;
    // A hidden unit that gets this far is of the local camp, because the test above has turned the
    // others away.
    if (hero) return hidden || camp == localCamp ? Group::kOwnHero : Group::kOtherHero;
    if (fogState != kFogVisible && unit.GetInfoInt(kDetectedKey) != 1) return Group::kNone;
    return Group::kUnit;
}

// Rebuilds the three groups from the scene visitor's skins and draws them in a fixed order, later
// ones over earlier ones: units, own heroes, other heroes, local hero. The groups hold plain
// pointers without a reference, filled and used within this one call and cleared at the start of
// the next.
void CHeadTopMgr::DrawHeadTops()
{
    View view;
    if (!ViewOf(view)) return;
    m_vUnitGroup.clear();
    m_vOwnHeroGroup.clear();
    m_vOtherHeroGroup.clear();

    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    const zeph::CNodeVisitor* visitor = scene ? scene->GetNodeVisitor() : nullptr;
    // Without a scene or visitor the loop below runs zero times, and the local hero is still
    // drawn.
    const int skins = visitor ? visitor->GetSkinAmount() : 0;
    for (int i = 0; i < skins; ++i) {
        zeph::CSkin* skin = visitor->GetSkinByIndex(i);
        // The class type check is what makes the static_cast below valid, so it has to stay ahead
        // of it.
        if (!skin || skin->GetClassType() != CPlayer::kClassType) continue;
        CPlayer* unit = static_cast<CPlayer*>(skin);
        const ref_ptr<CPlayer> owner = OwnerOf(*unit);
        const zeph::Vector3& pos = unit->GetPos();
        switch (GroupOf(*unit, owner.get(), view.localCamp, IsPointInWarfog(pos.x, pos.y))) {
        case Group::kUnit: m_vUnitGroup.push_back(unit); break;
        case Group::kOwnHero: m_vOwnHeroGroup.push_back(unit); break;
        case Group::kOtherHero: m_vOtherHeroGroup.push_back(unit); break;
        case Group::kNone: break;
        }
    }

    for (CPlayer* unit : m_vUnitGroup) DrawUnitBar(*unit, view);
    for (CPlayer* unit : m_vOwnHeroGroup) DrawHeroHeadTop(*unit, view);
    for (CPlayer* unit : m_vOtherHeroGroup) DrawHeroHeadTop(*unit, view);
    // The local hero once more, so that it lies on top.
    if (view.hero) DrawHeroHeadTop(*view.hero, view);
}

// Draws the bar of a unit that is not a hero. The kind chooses the images and offsets, the camp
// chooses between the two image sets, and the life ratio sets the width of the fill.
void CHeadTopMgr::DrawUnitBar(CPlayer& unit, const View& view)
{
    const int kind = unit.GetInfoInt(kKindKey);
    if (kind == kHeroKind || kind == 2010) return;
    int sx = -1, sy = -1;
    if (!Anchor(unit, sx, sy)) return;
    // The labels come before the life test, so a unit with no life or no maximum still gets them.
    if (sx >= 0 && sy >= 0) DrawDebugLabel(unit, sx, sy);
    if (kind == 6 || kind == 950) DrawUnitNameLabel(unit, sx, sy);

    const int maxLife = unit.GetInfoInt(kMaxLifeKey);
    int life = unit.GetInfoInt(kLifeKey);
    // A maximum of 0 must leave here, since it is the divisor of the ratio below.
    if (sx < 0 || sy < 0 || maxLife == 0 || life <= 0) return;
    if (life > maxLife) life = maxLife;
    const double ratio = static_cast<double>(life) / maxLife;
    const float X = static_cast<float>(ScreenPixel(static_cast<double>(sx) + GetLayoutValue(7)));
    const float Y = static_cast<float>(ScreenPixel(static_cast<double>(sy) + GetLayoutValue(8)));
    struct Row {
        int frame, fill;
        float frameX, frameY, fillX, fillY, fillHeight;
    };
    const bool friendly = view.Friendly(unit);
    const float fsy = static_cast<float>(sy);
    Row row;
    int style = 1;
    if (kind == kAttachedBarKind) {
        style = 2;
        row = {21, friendly ? 22 : 23, X - 5, fsy - 4, X, fsy - 3, friendly ? 8.0f : 6.0f};
    } else if (kind == 3 || kind == 7 || kind == 8) {
        style = 3;
        row = {friendly ? 11 : 12, friendly ? 13 : 14, X - 31, Y, X - 26, Y, 6};
    } else if (kind == 9) {
        style = 4;
        row = {friendly ? 15 : 16, friendly ? 17 : 18, X - 129, Y, X - 120, Y, 11};
    } else {
        row = {friendly ? 5 : 6, friendly ? 7 : 8, X - 5, Y, X, Y, 6};
    }
    // The flag takes away just the frame and fill of a friendly default bar; the countdown further
    // down is still drawn.
    const bool drawn = !(style == 1 && friendly && unit.GetInfoInt(kNoHeroDisplayKey) != 0);
    if (drawn) {
        DrawImage(row.frame, row.frameX, row.frameY);
        // Truncated to whole pixels: 50 life of 200 on an image 62 wide gives 15.5, drawn as 15. A
        // width of 0 is skipped.
        const int fill = Truncate(ratio * ImageWidth(row.fill));
        if (fill > 0) DrawImage(row.fill, row.fillX, row.fillY, static_cast<float>(fill), row.fillHeight);
    }
    if (style == 2) DrawBarSeparators(unit.GetInfoInt(kBarSegmentsKey), X, fsy);
    // The second bar shows the unit's mana as a countdown, for friendly units of the default style
    // whose owner is still found and is of the hero kind.
    if (style == 1 && friendly && unit.GetInfoInt(kOwnerKey) != 0 && unit.GetInfoInt(kNoCountdownKey) != 1) {
        const ref_ptr<CPlayer> owner = OwnerOf(unit);
        if (owner && owner->GetInfoInt(kKindKey) == kHeroKind) {
            const int maxMana = unit.GetInfoInt(kMaxManaKey);
            const int mana = std::min(unit.GetInfoInt(kManaKey), maxMana);
            // With no maximum mana the countdown is full, which also avoids the division by 0.
            const double manaRatio = maxMana == 0 ? 1.0 : static_cast<double>(mana) / maxMana;
            const int countdown = Truncate(manaRatio * ImageWidth(10));
            DrawImage(9, X - 5, Y + 5);
            if (countdown > 0) DrawImage(10, X, Y + 6, static_cast<float>(countdown), 6);
        }
    }
}

// Splits the layout's bar width into count segments and draws the separators between them, so one
// segment (or a count of 0 or less) draws none.
void CHeadTopMgr::DrawBarSeparators(int count, float x, float y)
{
    const int span = GetLayoutValue(9);
    if (span <= 0) return;
    // More segments than pixels would stack separators on one another; a huge maximum life
    // must not cost millions of draws.
    const int n = std::clamp(count, 1, span);
    const int c = span / n;
    // The r pixels left by the division go one each to the segments after the first. With span 100
    // and count 7, c is 14 and r is 2: the separators stand at 14, 29, 44, 58, 72 and 86, and the
    // last segment ends at 100.
    const int r = span - c * n;
    float at = x + static_cast<float>(c);
    for (int k = 1; k < n; ++k) {
        DrawImage(4, at, y);
        at += static_cast<float>(c + (k <= r ? 1 : 0));
    }
}

// Draws one hero's whole head-top from back to front, so the order of the draws is the order of
// the layers. It also moves the damage trail on, keeping life, trail width and trail time per unit
// id between calls; a call that returns early leaves that state as it was.
void CHeadTopMgr::DrawHeroHeadTop(CPlayer& unit, const View& view)
{
    if (unit.GetInfoInt(kNoOverheadKey) == 1) return;
    int sx = 0, sy = 0;
    if (!Anchor(unit, sx, sy)) return;
    if (sx >= 0 && sy >= 0) DrawDebugLabel(unit, sx, sy);
    const int maxLife = unit.GetInfoInt(kMaxLifeKey);
    int life = unit.GetInfoInt(kLifeKey);
    // A maximum of 0 (or below) gives no ratio to draw a bar with.
    if (unit.GetID() == 0 || life <= 0 || maxLife <= 0) return;
    if (life > maxLife) life = maxLife;
    if (unit.GetInfoInt(kNoHeroDisplayKey) == 1) return;

    COverlayRender* overlay = COverlayRender::GetInstance();
    const ref_ptr<CPlayer> owner = OwnerOf(unit);
    // Name, title and level come from the owner when there is one; life, mana, camp and the
    // pointed test stay with the unit itself.
    CPlayer& named = owner ? *owner : unit;
    const bool friendly = view.Friendly(unit);
    const float fsx = static_cast<float>(sx), fsy = static_cast<float>(sy);

    DrawImage(0, fsx + GetLayoutValue(3) - 8, fsy + GetLayoutValue(4) - 6);
    const bool pointed = unit.GetID() == m_nPointedUnitId;
    if (m_nSwitch == 1 && pointed) {
        const String name = named.GetStringInfo(kNameKey);
        const float left = static_cast<float>(NameLeft(m_nBloodWidthOffset, sx, m_fPerCharWidth, name.Length()));
        const float top = static_cast<float>(ScreenPixel(static_cast<double>(sy) - m_nBloodHeightOffset));
        const int camp = unit.GetInfoInt(kCampKey);
        uint32_t colour = m_uOtherCampColor;
        float scale = 1.0f;
        if (view.localCamp == kObserverCamp) {
            if (camp == kObserverFriendlyCamp) colour = m_uSelfCampColor;
            else scale = 0.8f;
        } else if (camp == view.localCamp) {
            colour = m_uSelfCampColor;
        }
        overlay->DrawText(left, top, colour, scale, scale, "Font-Edge", name.c_str());
    }
    if (m_nTitleSwitch != 0 && pointed) {
        const std::string title =
            std::string(named.GetStringInfo(kTitleFirstKey).c_str()) + " " + named.GetStringInfo(kTitleSecondKey).c_str();
        // The title moves left by its full estimated width, and the joining space counts as a
        // character. It stands 15 pixels above the name and does not use the width offset.
        const float left = static_cast<float>(ScreenPixel(fsx - static_cast<double>(title.size()) * m_fPerCharWidth));
        const float top = static_cast<float>(ScreenPixel(static_cast<double>(sy) - m_nBloodHeightOffset - 15));
        overlay->DrawText(left, top, m_uTitleNameColor, 0.5f, 0.5f, "DejaVuSans-20", title.c_str());
    }

    const float barX = fsx + GetLayoutValue(1), barY = fsy + GetLayoutValue(2);
    const int barWidth = ImageWidth(1);
    const double ratio = static_cast<double>(life) / maxLife;
    const int fill = Truncate(ratio * barWidth);
    if (fill > 0) DrawImage(friendly ? 1 : 2, barX, barY, static_cast<float>(fill), kHeroBarHeight);

    const ref_ptr<CPlayer> localHero = view.hero;
    // The marker is left out at full life. Otherwise layout value 11 turns it on for every hero
    // drawn here; without that it shows for the local hero alone.
    if (ratio < 1.0 && (GetLayoutValue(11) == 1 || (friendly && localHero.get() == &unit))) {
        const int w = GetLayoutValue(10), h = w / 2;
        // The marker is centred on the end of the fill and held inside the bar. With a bar of 100
        // and a marker of 10, a fill of 50 puts it at 45, a fill of 3 at 0 and a fill of 98 at 90.
        float left = barX + static_cast<float>(fill - h);
        if (fill < h) left = barX;
        else if (fill > barWidth - h) left = barX + static_cast<float>(static_cast<double>(barWidth) - w);
        DrawImage(26, left, barY - 1, static_cast<float>(w), 10);
    }
    DrawImage(friendly ? 24 : 25, fsx + GetLayoutValue(3) - 1, fsy + GetLayoutValue(4) - 1, 22, 22);

    const uint64_t id = unit.GetID();
    const auto seen = m_mapLifeSeen.find(id);
    if (seen != m_mapLifeSeen.end() && seen->second > 0) {
        const int prev = seen->second;
        if (prev > life) {
            // The trail covers the life just lost, starting where the fill ends. On a bar of 100
            // with maximum 1000, a drop from 750 to 500 gives a fill of 50 and a trail of 25. A
            // further drop replaces the width and does not add to it.
            const int w = Truncate(static_cast<double>(prev - life) / maxLife * barWidth);
            m_mapTrailWidth[id] = fill + w <= barWidth ? w : 0;
        }
        // A gain of more than 10 since the last draw removes the trail; a smaller one, such as
        // slow regeneration, lets it run on.
        if (life - prev > 10) m_mapTrailWidth[id] = 0;
    }
    // Looked up after the update above, so that a trail entered in this call is found and drawn at
    // once.
    const auto trail = m_mapTrailWidth.find(id);
    if (trail != m_mapTrailWidth.end() && trail->second > 0)
        DrawImage(20, barX + static_cast<float>(fill), barY, static_cast<float>(trail->second), kHeroBarHeight);
    const auto trailTime = m_mapTrailTime.find(id);
    if (trailTime != m_mapTrailTime.end()) {
        const uint32_t now = timeGetTime();
        // The unsigned difference stays right when timeGetTime wraps. One call takes off at most
        // one pixel, more than 40 ms after the last, so a trail of 25 needs at least about a
        // second to vanish.
        if (trail != m_mapTrailWidth.end() && trail->second > 0 && now - trailTime->second > kTrailShrinkMs) {
            --trail->second;
            trailTime->second = now;
        }
    } else {
        m_mapTrailTime[id] = 0;
    }
    // Stored after the comparison, which needs the old value. It is the clamped life, so a raw
    // value above the maximum does not look like a loss later.
    m_mapLifeSeen[id] = life;

    // One segment per full 200 of maximum life: 1000 gives 5 segments and 4 separators, and
    // anything below 400 gives none.
    DrawBarSeparators(maxLife / 200, barX, barY);

    const int maxMana = unit.GetInfoInt(kMaxManaKey);
    const int mana = std::min(unit.GetInfoInt(kManaKey), maxMana);
    // Unlike the countdown of a unit bar, a maximum of 0 gives an empty mana bar here.
    const int manaWidth = maxMana > 0 ? Truncate(static_cast<double>(mana) / maxMana * ImageWidth(3)) : 0;
    if (manaWidth > 0)
        DrawImage(3, fsx + GetLayoutValue(5), fsy + GetLayoutValue(6), static_cast<float>(manaWidth), kHeroManaHeight);

    const int level = named.GetInfoInt(kLevelKey);
    char text[8];
    std::snprintf(text, sizeof text, "%d", level);
    // A single digit starts 3 pixels further right than a longer number, to sit nearer the middle
    // of the box.
    const float levelX = fsx + GetLayoutValue(3) + (level < 10 ? 5 : 2);
    overlay->DrawText(levelX, fsy + GetLayoutValue(4), kWhite, 0.7f, 0.7f, "DejaVuSans-20", text);
}

// Unlike a hero's name, this one does not wait for the unit to be pointed at, and it uses the
// own-camp colour for both camps.
void CHeadTopMgr::DrawUnitNameLabel(CPlayer& unit, int sx, int sy)
{
    if (m_nSwitch != 1 || sx < 0 || sy < 0) return;
    const String name = unit.GetStringInfo(kNameKey);
    const float left = static_cast<float>(NameLeft(m_nBloodWidthOffset, sx, m_fPerCharWidth, name.Length()));
    const float top = static_cast<float>(ScreenPixel(static_cast<double>(sy) - m_nBloodHeightOffset));
    COverlayRender::GetInstance()->DrawText(left, top, m_uSelfCampColor, 1.0f, 1.0f, "Font-Edge", name.c_str());
}

// Writes the value chosen by m_nDebugLabelMode 30 pixels above the anchor; other modes draw
// nothing. Callers check first that the anchor is not negative.
void CHeadTopMgr::DrawDebugLabel(CPlayer& unit, int sx, int sy)
{
    char text[32];
    switch (m_nDebugLabelMode) {
    case 1:
        // Just the low 32 bits of the id are shown, to match %u.
        std::snprintf(text, sizeof text, "ID:%u", static_cast<unsigned>(unit.GetID() & 0xFFFFFFFFu));
        break;
    case 2:
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(unit.GetInfoInt(kRoleTypeKey)));
        break;
    case 3:
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(unit.GetInfoInt(kDebugLabelKey)));
        break;
    default:
        return;
    }
    COverlayRender::GetInstance()->DrawText(static_cast<float>(sx), static_cast<float>(sy - 30), kDebugLabelColour, 1.0f,
                                            1.0f, "DejaVuSans-20", text);
}
