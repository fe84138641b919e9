/*
 * Fills and hands out what the overhead display draws with: one image pointer per slot, the parsed
 * settings and the numbered layout values. LoadHeadTopSettings fetches the images through the
 * overlay, then parses the settings file and passes it to ReadSettings, which turns text into
 * numbers and colours once. DrawImage and ImageWidth look images up by slot, so they have nothing
 * to show until that load has run. All of it lives in one object, created on first use and gone
 * after DestroyInstance.
 */
#include "Ludrack/view/HeadTopMgr.h"

#include "core/LoadIniFile.h"
#include "core/IniFile.h"
#include "types/MathUtil.h"
#include "tessaryn_image.h"
#include "Ludrack/view/OverlayRender.h"
#include "units/Player.h"

namespace {

CHeadTopMgr* s_pHeadTops = nullptr;

// Slot is the index into m_pImages. The load writes there without a range check, so it must stay
// below kImageSlots.
struct ImageSlot {
    int slot;
    const char* imageset;
    const char* image;
};
// Slot 19 stays empty.
constexpr ImageSlot kImageTable[] = {
    {0, "NewBlood", "BloodBox"},           {1, "NewBlood", "BloodBlue"},
    {2, "NewBlood", "BloodRed"},           {3, "NewBlood", "BloodMana"},
    {4, "NewBlood", "BloodParting"},       {5, "NewBlood", "BloodBox_Soldier"},
    {6, "NewBlood", "BloodBox_Soldier"},   {7, "NewBlood", "Blood_SoldierGreen"},
    {8, "NewBlood", "Blood_SoldierRed"},   {9, "NewBlood", "BloodBox_Soldier"},
    {10, "NewBlood", "CountDownBlue"},     {11, "NewBlood", "BloodBox_Building"},
    {12, "NewBlood", "BloodBox_Building"}, {13, "NewBlood", "Blood_BuildingGreen"},
    {14, "NewBlood", "Blood_BuildingRed"}, {15, "NewBlood", "BloodBox_Base"},
    {16, "NewBlood", "BloodBox_Base"},     {17, "NewBlood", "Blood_BaseGreen"},
    {18, "NewBlood", "Blood_BaseRed"},     {20, "NewBlood", "BloodWhite"},
    {21, "Blood", "BloodWhite"},           {22, "Blood", "BloodGreen"},
    {23, "Blood", "BloodRed"},             {24, "NewBlood", "BloodBoxSelf"},
    {25, "NewBlood", "BloodBoxEnemy"},     {26, "NewBlood", "BloodBoxLight"},
};

// Layout values 1 to 11 at construction.
constexpr std::array<int, CHeadTopMgr::kLayoutValues> kLayoutDefaults = {-28, 4, -54, 1, -28, 15, -30, 1, 106, 6, 0};

// The style sections in file order, with their defaults in the order of the keys.
struct StyleDefaults {
    // Defaults are kept as text because they pass through the same parsing as values from the
    // file.
    const char* section;
    const char* initSize;
    const char* colour;
    const char* upSpeed;
    const char* moveSpeed;
    const char* accelerationUp;
    const char* accelerationDown;
    const char* alphaSpeed;
    const char* font;
    const char* continueTime;
    const char* startAlphaTime;
};
// Row n must describe style n of the Style enum: row 1 is ShowMoneyParams, which the drawing
// reaches as kMoneyStyle.
constexpr StyleDefaults kStyleSections[CHeadTopMgr::kStyleCount] = {
    {"showbloodParams", "1", "0xffff0000", "0.45", "0.08", "0.12", "0.01", "0x2f000000", "Font-12RedBold", "1000", "700"},
    {"ShowMoneyParams", "1", "0xffffe139", "0.25", "0", "0.017", "0", "0x0f000000", "Font-14BoldRedEdge", "2000", "1500"},
    {"ShowBackBloodParams", "1", "0xff00ff00", "0.3", "0", "0.017", "0", "0x0f000000", "Font-14Bold", "1200", "500"},
    {"ShowBackManaParams", "1", "0xff0000ff", "0.3", "0", "0.017", "0", "0x0f000000", "Font-14Bold", "1000", "500"},
    {"ShowAttackCruelParams", "0.9", "0xffff0000", "0.45", "0.04", "0.038", "0.028", "0x0f000000", "DejaVuSans-20",
     "1000", "500"},
    {"ShowExpCrueParams", "0.9", "0xffff0000", "0.45", "0.04", "0.038", "0.028", "0x0f000000", "DejaVuSans-20", "1000",
     "500"},
};

// The fallback is parsed like a file value, so it has to be a valid number in text form.
int ReadInt(const IniFile& ini, const char* section, const char* key, const char* fallback)
{
    return ParseInt(ini.GetValueOr(section, key, fallback).c_str());
}

float ReadFloat(const IniFile& ini, const char* section, const char* key, const char* fallback)
{
    return ParseFloat(ini.GetValueOr(section, key, fallback).c_str());
}

}  // namespace

CHeadTopMgr::CHeadTopMgr()
{
    // Layout values count from 1 and the table from 0: value 1 becomes -28, value 11 becomes 0,
    // and index 0 is left alone.
    for (int n = 1; n <= kLayoutValues; ++n) m_nLayout[n] = kLayoutDefaults[n - 1];
}

CHeadTopMgr::~CHeadTopMgr() = default;

CHeadTopMgr* CHeadTopMgr::GetInstance()
{
    if (!s_pHeadTops) s_pHeadTops = new CHeadTopMgr();
    return s_pHeadTops;
}

// Lets a caller ask without creating the object, which GetInstance would do.
bool CHeadTopMgr::Exists() { return s_pHeadTops != nullptr; }

void CHeadTopMgr::DestroyInstance()
{
    delete s_pHeadTops;
    // With the pointer cleared, a later GetInstance builds a new object with default layout values
    // and no images.
    s_pHeadTops = nullptr;
}

void CHeadTopMgr::LoadHeadTopSettings()
{
    const COverlayRender* overlay = COverlayRender::GetInstance();
    // Runs before the file is opened, so the images are set even without settings. An image that
    // is not found leaves null in its slot.
    for (const ImageSlot& s : kImageTable) m_pImages[s.slot] = overlay->GetImage(s.imageset, s.image);

    ref_ptr<FileMemStream> stream = LoadIniFile("ini/system.ini");
    // Without the file the settings keep their present values, not the fallbacks of ReadSettings:
    // on a first load m_nShowBloodType stays 0, while a file lacking the key gives 1.
    if (!stream) return;
    IniFile ini;
    ini.Parse(stream.get());
    ReadSettings(ini);
}

void CHeadTopMgr::ReadSettings(const IniFile& ini)
{
    // The order of the reads is the file's documented key order.
    m_nShowBloodType = ReadInt(ini, "showblood", "type", "1");
    m_strFontGM = ini.GetValueOr("showblood", "Font_GM", "15");
    m_nSwitch = ReadInt(ini, "showname", "Switch", "1");
    m_nTitleSwitch = ReadInt(ini, "showname", "TitleSwitch", "1");
    m_nCharSize = ReadInt(ini, "showname", "CharSize", "15");
    m_nTitleCharSize = ReadInt(ini, "showname", "TitleCharSize", "10");
    m_fPerCharWidth = ReadFloat(ini, "showname", "PerCharWidth", "4");
    m_nBloodHeightOffset = ReadInt(ini, "showname", "BloodHeightOffset", "24");
    m_nBloodWidthOffset = ReadInt(ini, "showname", "BloodWidthOffset", "8");
    m_strSelfCampColor = ini.GetValueOr("showname", "SelfCampColor", "0xff00ff00");
    m_strOtherCampColor = ini.GetValueOr("showname", "OtherCampColor", "0xffff0000");
    m_strTitleNameColor = ini.GetValueOr("showname", "TitleNameColor", "0xffff0000");
    m_strFontName = ini.GetValueOr("showname", "Font_name", "15");
    // Colours are parsed once here rather than in every frame's drawing.
    m_uSelfCampColor = m_strSelfCampColor.ParseHex();
    m_uOtherCampColor = m_strOtherCampColor.ParseHex();
    m_uTitleNameColor = m_strTitleNameColor.ParseHex();

    // The index ties section, defaults and style together: i = 1 reads [ShowMoneyParams] into
    // m_Styles[1], and a missing up_speed there gives 0.25.
    for (int i = 0; i < kStyleCount; ++i) {
        const StyleDefaults& d = kStyleSections[i];
        HeadTopStyle& s = m_Styles[i];
        s.initSize = ReadFloat(ini, d.section, "init_size", d.initSize);
        s.colourText = ini.GetValueOr(d.section, "str_colour", d.colour);
        s.upSpeed = ReadFloat(ini, d.section, "up_speed", d.upSpeed);
        s.moveSpeed = ReadFloat(ini, d.section, "move_speed", d.moveSpeed);
        s.accelerationUp = ReadFloat(ini, d.section, "acceleration_up", d.accelerationUp);
        s.accelerationDown = ReadFloat(ini, d.section, "acceleration_down", d.accelerationDown);
        // The two size speeds default to 0 in all six styles, so they have no column in the table.
        s.sizeBiggerSpeed = ReadFloat(ini, d.section, "size_bigger_speed", "0");
        s.sizeSmallerSpeed = ReadFloat(ini, d.section, "size_smaller_speed", "0");
        s.alphaSpeedText = ini.GetValueOr(d.section, "alpha_speed", d.alphaSpeed);
        s.font = ini.GetValueOr(d.section, "str_font", d.font);
        s.continueTime = ReadInt(ini, d.section, "continue_time", d.continueTime);
        s.startAlphaTime = ReadInt(ini, d.section, "start_alpha_time", d.startAlphaTime);
        // Parsed from the texts just read, so these two lines must follow them. Changing a text
        // later does not change its number.
        s.colour = s.colourText.ParseHex();
        s.alphaSpeed = s.alphaSpeedText.ParseHex();
    }
    // Belongs to [showblood] although it is read last. It completes the 86 settings: 13 before the
    // loop, 6 times 12 in it, and this one.
    m_nRefreshSpeed = ReadInt(ini, "showblood", "refresh_speed", "30");
}

void CHeadTopMgr::SetLayoutValues(const std::array<int, kLayoutValues>& values)
{
    // Replaces all eleven values at once; values[0] becomes layout value 1.
    for (int n = 1; n <= kLayoutValues; ++n) m_nLayout[n] = values[n - 1];
}

bool CHeadTopMgr::SetTitleSwitch(int64_t value)
{
    // A refused value leaves the previous switch in force.
    if (value < 0) return false;
    m_nTitleSwitch = value;
    return true;
}

void CHeadTopMgr::DrawImage(int slot, float x, float y, float width, float height)
{
    // Guards the array access. An empty slot such as 19 passes this test and is then turned down
    // by the overlay, which draws nothing for a null image.
    if (slot < 0 || slot >= kImageSlots) return;
    COverlayRender::GetInstance()->DrawImage(m_pImages[slot], x, y, width, height);
}

int CHeadTopMgr::ImageWidth(int slot) const
{
    // An empty slot counts as 0 wide, so callers can calculate with the result. Fractions are cut
    // off: 17.8 gives 17.
    if (slot < 0 || slot >= kImageSlots || !m_pImages[slot]) return 0;
    return static_cast<int>(m_pImages[slot]->getWidth());
}
