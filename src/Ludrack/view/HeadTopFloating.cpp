// Floating numbers above units and screen text lines: the numbers rise, slow, sink, grow or
// shrink and fade on steps of refresh_speed ms, several on one unit spaced in time; the lines
// drift up at fixed screen positions and a new one pushes older ones up.
#include "Ludrack/map/RoleInfoMgr.h"
#include "units/UnitInfoKeys.h"
#include "Ludrack/view/AutoText.h"
#include "Ludrack/view/HeadTopBoxHeight.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "Ludrack/view/OverlayRender.h"
#include "Ludrack/view/ScreenPixel.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "windows.h"
#include "zeph_camera.h"

namespace {

constexpr int kMoneyType = 1;
constexpr int kDamageType = 2;
constexpr int kHealType = 5;
constexpr int kSocketKind = 7;
constexpr int kBaseKind = 9;
constexpr uint32_t kWaitAfterPrevious = 120;
constexpr uint32_t kYoungMs = 400;
constexpr int kLineTextSize = 22;
constexpr int kLinePush = 30;

// The style of a floating-number type, or -1 for a type that adds nothing.
int StyleOfType(int type)
{
    switch (type) {
    case 1: return CHeadTopMgr::kMoneyStyle;
    case 2: return CHeadTopMgr::kBloodStyle;
    case 5: return CHeadTopMgr::kBackBloodStyle;
    case 6: return CHeadTopMgr::kBackManaStyle;
    case 7: return CHeadTopMgr::kAttackCruelStyle;
    case 8: return CHeadTopMgr::kExpCrueStyle;
    default: return -1;
    }
}

// A screen coordinate as a whole pixel, off the screen for values that are not one.
float ScreenLeft(float sx, size_t length)
{
    // Centres the text on sx by counting 10 pixels per character: 4 characters at 300 start at
    // 280.
    const double left = static_cast<double>(sx) - 5.0 * static_cast<double>(length);
    return static_cast<float>(left);
}

}  // namespace

// Queues a number at a world position taken once, here, so it does not follow the unit afterwards.
// The style's values are copied into it, so a later change of style affects new numbers only. An
// id of 0, an unknown unit or a type without a style adds nothing.
void CHeadTopMgr::AddImageStringInPlayer(int type, uint64_t unitId, const String& text)
{
    if (unitId == 0) return;
    const ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(unitId);
    if (!unit) return;
    const int styleIndex = StyleOfType(type);
    if (styleIndex < 0) return;
    const HeadTopStyle& style = m_Styles[styleIndex];

    zeph::Vector3 at = unit->GetPos();
    const float barHeight = GetRoleInfoMgr()->GetBloodBarHeight(unit->GetInfoInt(kRoleTypeKey));
    const int kind = unit->GetInfoInt(kKindKey);
    zeph::CNode* socket = nullptr;
    if (type == kDamageType && kind == kSocketKind) socket = unit->getSocketNode(unit->GetHitBoxSocket());
    if (socket) {
        at = socket->GetWorldPos();
    } else if (type == kDamageType && kind == kBaseKind) {
        at.z += HeadTopBoxHeight(*unit) * 0.5f;
    } else {
        // Also the fallback for damage on a kind-7 unit whose hit box socket is not found.
        at.z += HeadTopBoxHeight(*unit) + barHeight;
    }

    FloatingNumber number;
    number.x = at.x;
    number.y = at.y;
    number.z = at.z;
    number.size = style.initSize;
    number.verticalSpeed = style.upSpeed;
    number.lifetime = style.continueTime;
    number.created = timeGetTime();
    number.colour = style.colour;
    number.fadeStart = style.startAlphaTime;
    number.type = type;
    number.text = type == kMoneyType ? StringConcat(text, "G") : text;
    number.horizontalSpeed = style.moveSpeed;
    number.riseDeceleration = style.accelerationUp;
    number.fallAcceleration = style.accelerationDown;
    number.growth = style.sizeBiggerSpeed;
    number.shrink = style.sizeSmallerSpeed;
    number.fadeStep = style.alphaSpeed;
    number.font = style.font;
    m_mapFloatingNumbers[unitId].push_back(std::move(number));
}

// Moves and draws the numbers of each unit, oldest first. Motion, growth and fading advance on
// step frames, while drawing happens on the others too. The previous... values carry the last
// number handled in this unit's list, and later ones are spaced against it.
void CHeadTopMgr::DrawFloatingNumbers()
{
    const uint32_t now = timeGetTime();
    // A late frame makes one step, not several, so low frame rates slow the motion. With a refresh
    // speed of 30 and frames of 16 ms, a step falls on every second frame.
    const bool step = static_cast<int64_t>(now - m_uLastStepTime) > static_cast<int64_t>(m_nRefreshSpeed);
    if (step) m_uLastStepTime = now;
    const zeph::CCamera* camera = zeph::GetCamera();
    COverlayRender* overlay = COverlayRender::GetInstance();

    for (auto list = m_mapFloatingNumbers.begin(); list != m_mapFloatingNumbers.end();) {
        // When the unit is gone, its numbers go with it, even unfinished ones.
        if (!CPlayerMgr::GetInstance()->GetPlayerById(list->first)) {
            list = m_mapFloatingNumbers.erase(list);
            continue;
        }
        float previousZ = 0, previousSpeed = 0;
        uint32_t previousCreated = 0;
        bool noneProcessed = true;
        std::list<FloatingNumber>& numbers = list->second;
        for (auto it = numbers.begin(); it != numbers.end();) {
            FloatingNumber& f = *it;
            const uint32_t age = now - f.created;
            // Erasing the front makes the next number the new front, so this can run more than
            // once per list.
            if (it == numbers.begin()) {
                previousZ = f.z;
                previousSpeed = 0;
            }
            // The alpha limit ends a number one fade step early, so that alphaTaken stays below
            // 0xFF000000 and the subtraction from an opaque colour cannot wrap.
            if (static_cast<int64_t>(age) >= f.lifetime || f.alphaTaken >= 0xFF000000u - f.fadeStep) {
                it = numbers.erase(it);
                continue;
            }
            if (!noneProcessed) {
                // A number that has not started waits until more than 120 ms after the creation of
                // the last one handled. With hits created at 1000 and 1010, the second starts at
                // 1121 at the earliest; its lifetime runs while it waits.
                if (!f.started && now - previousCreated <= kWaitAfterPrevious) {
                    ++it;
                    continue;
                }
                // A number under 400 ms old that is above the previous one is held for this pass
                // while that one is still rising.
                if (f.z > previousZ && age < kYoungMs && previousSpeed > 0) {
                    ++it;
                    continue;
                }
            }
            f.started = true;
            noneProcessed = false;
            previousCreated = f.created;
            float v = f.verticalSpeed, h = f.horizontalSpeed;
            const zeph::Vector3 screen = camera ? camera->WorldToScreen(zeph::Vector3(f.x, f.y, f.z)) : zeph::Vector3();
            // Zero speeds let the shared move at the end of the loop leave the position alone; the
            // stored speed is not touched.
            if (!step) {
                v = 0;
                h = 0;
            } else {
                if (v > 0) {
                    // The rise slows to exactly 0 before the fall begins: speed 5 with
                    // deceleration 2 goes 3, 1, 0, and then turns negative by fallAcceleration per
                    // step. shrink is added like growth, so it takes a negative value to make the
                    // text smaller.
                    const float t = v - f.riseDeceleration;
                    if (t >= 0) {
                        v = t;
                        f.size += f.growth;
                    } else {
                        v = 0;
                    }
                } else {
                    v -= f.fallAcceleration;
                    f.size += f.shrink;
                }
                f.verticalSpeed = v;
                if (static_cast<int64_t>(age) >= f.fadeStart) f.alphaTaken += f.fadeStep;
            }
            // m_nShowBloodType 1 shows damage and healing, 2 damage alone, 3 healing alone, and
            // other values neither. A hidden number still ages, fades and changes speed, but keeps
            // its position.
            const bool shown = (f.type != kDamageType || m_nShowBloodType == 1 || m_nShowBloodType == 2) &&
                               (f.type != kHealType || m_nShowBloodType == 1 || m_nShowBloodType == 3);
            if (!shown) {
                previousSpeed = v;
                ++it;
                continue;
            }
            // Behind the camera the projection means nothing: the number moves but is not drawn.
            if (screen.z > 0)
                overlay->DrawText(ScreenLeft(screen.x, static_cast<size_t>(f.text.Length())), screen.y,
                                  f.colour - f.alphaTaken, f.size, f.size, f.font.c_str(), f.text.c_str());
            // Taken before the move, so the next number is compared with the height at which this
            // one was drawn.
            previousZ = f.z;
            f.z += v;
            f.x += h;
            previousSpeed = v;
            ++it;
        }
        if (numbers.empty()) list = m_mapFloatingNumbers.erase(list);
        else ++list;
    }
}

// Adds a line and makes room above it. Lines of different kinds and x positions share the one list
// under key 0, so they push each other as well.
void CHeadTopMgr::AddImageString(int kind, int x, int y, const std::string& text, int durationMs, int alignment)
{
    ScreenTextLine line;
    line.x = x;
    line.y = y;
    line.duration = durationMs;
    line.kind = kind;
    line.text = text;
    line.alignment = alignment;
    line.colourShift = 0;
    line.textSize = kLineTextSize;
    line.started = timeGetTime();
    std::list<ScreenTextLine>& lines = m_mapTextLines[0];
    int r = y;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        // Goes from the newest line to the oldest and lifts those less than 30 pixels above the
        // one below. A new line at 500 over lines at 490, 465 and 400 moves the first two to 470
        // and 440; the third is already clear and stays.
        const double above = static_cast<double>(r) - kLinePush;
        if (above < it->y) {
            it->y = ScreenPixel(above);
            r = it->y;
        }
    }
    lines.push_back(std::move(line));
}

// Draws the lines and moves them up by a fixed amount per call, so their speed follows the frame
// rate while their duration is in milliseconds. A line of a kind other than 1 to 4 is kept until
// it expires, without being drawn.
void CHeadTopMgr::DrawImageStrings()
{
    const uint32_t now = timeGetTime();
    COverlayRender* overlay = COverlayRender::GetInstance();
    CAutoText block;
    for (auto& [id, lines] : m_mapTextLines) {
        for (auto it = lines.begin(); it != lines.end();) {
            ScreenTextLine& line = *it;
            if (static_cast<int64_t>(now - line.started) >= line.duration) {
                it = lines.erase(it);
                continue;
            }
            if (line.kind == 1 || line.kind == 2) {
                const uint32_t base = line.kind == 1 ? 0xFFFFD700u : 0xFFFF0000u;
                // The length is made signed first, so that a long text near the left edge gives a
                // negative position instead of wrapping.
                const float left = static_cast<float>(line.x - 5 * static_cast<int64_t>(line.text.size()));
                overlay->DrawText(left, static_cast<float>(line.y), base + static_cast<uint32_t>(line.colourShift), 1.0f,
                                  1.0f, "DejaVuSans-20", line.text.c_str());
                line.y = ScreenPixel(static_cast<double>(line.y) - 3);
                // The shift is added to the whole colour value, so it fills the lowest byte first
                // and then carries: 0xFFFF0000 is 0xFFFF00C8 after 10 draws and 0xFFFF0104 after
                // 13.
                line.colourShift += 20;
            } else if (line.kind == 3 || line.kind == 4) {
                block.SetText(line.x, line.y, line.text, "", line.textSize, line.alignment);
                line.y = ScreenPixel(static_cast<double>(line.y) - 2);
            }
            ++it;
        }
    }
}
