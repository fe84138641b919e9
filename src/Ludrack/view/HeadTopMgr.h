#pragma once
// The overhead display: bars, names, titles and level numbers above units, floating numbers and
// screen text lines. It holds the bar images fetched from the GUI, the settings of
// "ini/system.ini" ([showblood], [showname] and six floating-number styles), the layout values
// the scripts set, and the tables the drawing keeps from frame to frame. Main thread only.
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "types/EngineString.h"
#include "types/Referenced.h"

class CPlayer;
class IniFile;
namespace Tessaryn {
class Image;
}

// One floating-number style (a section of "ini/system.ini").
struct HeadTopStyle {
    float initSize = 1.0f;
    String colourText;
    uint32_t colour = 0;  // colourText parsed at load
    float upSpeed = 0, moveSpeed = 0, accelerationUp = 0, accelerationDown = 0;
    float sizeBiggerSpeed = 0, sizeSmallerSpeed = 0;
    String alphaSpeedText;
    uint32_t alphaSpeed = 0;  // alphaSpeedText parsed at load
    String font;
    int continueTime = 1000;
    int startAlphaTime = 500;
};

// A number that floats above a unit.
struct FloatingNumber {
    float x = 0, y = 0, z = 0;
    uint32_t alphaTaken = 0;
    float size = 1.0f;
    float verticalSpeed = 0;
    int32_t lifetime = 0;
    uint32_t created = 0;
    uint32_t colour = 0;
    int32_t fadeStart = 0;
    int type = 0;
    String text;
    bool started = false;
    float horizontalSpeed = 0, riseDeceleration = 0, fallAcceleration = 0, growth = 0, shrink = 0;
    uint32_t fadeStep = 0;
    String font;
};

// A message at a fixed screen position that drifts up.
struct ScreenTextLine {
    int x = 0, y = 0;
    int colourShift = 0;
    int textSize = 22;
    int32_t duration = 0;
    uint32_t started = 0;
    int kind = 0;
    std::string text;
    int alignment = 0;
};

class CHeadTopMgr {
public:
    static constexpr int kImageSlots = 27;
    static constexpr int kLayoutValues = 11;
    static constexpr int kStyleCount = 6;
    // Style indices, in the order of their sections in the settings file.
    enum Style { kBloodStyle, kMoneyStyle, kBackBloodStyle, kBackManaStyle, kAttackCruelStyle, kExpCrueStyle };
    static constexpr int kHeroBarHeight = 8;
    static constexpr int kHeroManaHeight = 4;

    // Where the frame's sorting puts a unit of the scene.
    enum class Group { kNone, kUnit, kOwnHero, kOtherHero };
    // owner: the unit of attribute 1049 or null; fogState: the fog query at the unit's position.
    static Group GroupOf(const CPlayer& unit, const CPlayer* owner, int localCamp, int fogState);

    static CHeadTopMgr* GetInstance();
    static bool Exists();
    // With the world object.
    static void DestroyInstance();

    // Bar images, then the 86 settings when "ini/system.ini" is found.
    void LoadHeadTopSettings();
    // The settings part of the above, from a parsed file.
    void ReadSettings(const IniFile& ini);

    // Per-frame drawing, from the world's render callback.
    void DrawHeadTops();
    void DrawImageStrings();
    void DrawFloatingNumbers();

    void AddImageStringInPlayer(int type, uint64_t unitId, const String& text);
    void AddImageString(int kind, int x, int y, const std::string& text, int durationMs, int alignment);

    // Layout value n (1 to 11); out of range reads 0 and writes nothing.
    int GetLayoutValue(int n) const { return n >= 1 && n <= kLayoutValues ? m_nLayout[n] : 0; }
    void SetLayoutValues(const std::array<int, kLayoutValues>& values);
    void SetDebugLabelMode(int mode) { m_nDebugLabelMode = mode; }
    // Refuses a negative value.
    bool SetTitleSwitch(int64_t value);
    void SetShowBloodType(int value) { m_nShowBloodType = value; }
    void SetPointedUnitId(uint64_t id) { m_nPointedUnitId = id; }

    // Settings, as read.
    int m_nShowBloodType = 0;
    String m_strFontGM;
    int m_nRefreshSpeed = 0;
    int m_nSwitch = 0;
    int64_t m_nTitleSwitch = 0;  // the scripts set any 64-bit value
    int m_nCharSize = 0;
    int m_nTitleCharSize = 0;
    float m_fPerCharWidth = 0;
    int m_nBloodHeightOffset = 0;
    int m_nBloodWidthOffset = 0;
    String m_strSelfCampColor, m_strOtherCampColor, m_strTitleNameColor;
    uint32_t m_uSelfCampColor = 0, m_uOtherCampColor = 0, m_uTitleNameColor = 0;  // parsed at load
    String m_strFontName;
    std::array<HeadTopStyle, kStyleCount> m_Styles;

    std::array<const Tessaryn::Image*, kImageSlots> m_pImages{};
    int m_nDebugLabelMode = 0;
    uint64_t m_nPointedUnitId = 0;
    uint32_t m_uLastStepTime = 0;
    std::map<uint64_t, int> m_mapLifeSeen;
    std::map<uint64_t, int> m_mapTrailWidth;
    std::map<uint64_t, uint32_t> m_mapTrailTime;
    std::map<uint64_t, std::list<ScreenTextLine>> m_mapTextLines;
    std::map<uint64_t, std::list<FloatingNumber>> m_mapFloatingNumbers;

private:
    CHeadTopMgr();
    ~CHeadTopMgr();

    // The steps of DrawHeadTops (HeadTopBars.cpp).
    struct View;
    bool ViewOf(View& view) const;
    void DrawUnitBar(CPlayer& unit, const View& view);
    void DrawHeroHeadTop(CPlayer& unit, const View& view);
    void DrawBarSeparators(int count, float x, float y);
    void DrawUnitNameLabel(CPlayer& unit, int sx, int sy);
    void DrawDebugLabel(CPlayer& unit, int sx, int sy);
    void DrawImage(int slot, float x, float y, float width = 0, float height = 0);
    int ImageWidth(int slot) const;

    std::array<int, kLayoutValues + 1> m_nLayout{};  // index 0 unused
    // Each frame's groups in skin-index order (the walk adds them in that order); the frame's
    // skins hold the units while they are drawn.
    std::vector<CPlayer*> m_vUnitGroup, m_vOwnHeroGroup, m_vOtherHeroGroup;
};
