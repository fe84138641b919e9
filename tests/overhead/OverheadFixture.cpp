/*
 * Builds the world for tests derived from OverheadTest and takes it down after each one, so that
 * global state does not carry over. SetUp goes from work folder and window through engine, clock,
 * images and fonts to the overhead display, whose loading looks up images that must be defined by
 * then. A test then adds units, draws a frame with DrawBars and picks items out of it with Named.
 */
#include "OverheadFixture.h"

#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "core/IniFile.h"
#include "core/ModuleGlobals.h"
#include "types/EngineString.h"
#include "support/BoxedUnit.h"
#include "support/TestFiles.h"
#include "units/LocalHero.h"
#include "Ludrack/view/OverlayRender.h"
#include "units/PlayerMgr.h"
#include "win32_time.h"

namespace overheadtest {

// Static because the clock callback set in SetUp captures nothing and so cannot reach a test
// object. Time stands still unless a test writes this value.
DWORD OverheadTest::s_uNow = 0;

namespace {

constexpr const char* kClassName = "OverheadTestWindow";

struct ImageDef {
    const char* set;
    const char* name;
    float w, h;
};
constexpr ImageDef kImages[] = {
    {"NewBlood", "BloodBox", 120, 24},         {"NewBlood", "BloodBlue", kBarWidth, 8},
    {"NewBlood", "BloodRed", kBarWidth, 8},    {"NewBlood", "BloodMana", kBarWidth, 4},
    {"NewBlood", "BloodParting", 1, 8},        {"NewBlood", "BloodBox_Soldier", 70, 8},
    {"NewBlood", "Blood_SoldierGreen", 60, 6}, {"NewBlood", "Blood_SoldierRed", 60, 6},
    {"NewBlood", "CountDownBlue", 60, 6},      {"NewBlood", "BloodWhite", kBarWidth, 8},
    {"NewBlood", "BloodBoxSelf", 22, 22},      {"NewBlood", "BloodBoxEnemy", 22, 22},
    {"NewBlood", "BloodBoxLight", 6, 10},      {"Blood", "BloodWhite", 110, 10},
    {"Blood", "BloodGreen", kBarWidth, 8},     {"Blood", "BloodRed", kBarWidth, 6},
};

}  // namespace

void OverheadTest::SetUp()
{
    m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/overhead_work");
    SetWorkFolder(String(m_strWork.c_str()));
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);
    m_hWnd = CreateWindowExA(0, kClassName, "game", WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    // A fatal failure here leaves SetUp only; GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_NE(m_hWnd, nullptr);
    g_nClientWidth = kWidth;
    g_nClientHeight = kHeight;
    ASSERT_TRUE(zeph::system_init(m_hWnd, kWidth, kHeight, false, nullptr, 1, String(m_strWork.c_str()), "engine",
                                  nullptr, true, false, 0));
    zeph::GetCamera()->SetPosition(zeph::Vector3(0, 0, 0));
    zeph::GetCamera()->SetDirection(zeph::Vector3(0, 1, 0));
    s_uNow = 100000;
    Win32SetTestClock([] { return s_uNow; });

    Tessaryn::ImagesetManager& sets = Tessaryn::ImagesetManager::getSingleton();
    for (const ImageDef& d : kImages) {
        Tessaryn::Imageset* set = sets.getImageset(d.set);
        // The set is created for its first image and found again for the later ones.
        if (!set) set = sets.createImagesetNamed(d.set);
        set->defineImage(d.name, {0, 0, d.w, d.h}, 0xFFFFFFFFu);
    }
    for (const char* font : {"DejaVuSans-20", "Font-Edge", "Font-12RedBold", "Font-14BoldRedEdge", "Font-14Bold"})
        Tessaryn::FontManager::getSingleton().createFont(font, 20);

    COverlayRender::GetInstance()->Init();
    m_pHeadTops = CHeadTopMgr::GetInstance();
    m_pHeadTops->LoadHeadTopSettings();  // the images; no settings file yet
    // Keys missing from the ini take the file's defaults, which can differ from the construction
    // values: m_nSwitch becomes 1 instead of 0.
    m_pHeadTops->ReadSettings(IniFile());  // the file's defaults
    SetLocalHeroId(0);
}

void OverheadTest::TearDown()
{
    CGameObj::Destroy();  // with the overhead display
    COverlayRender::DestroyInstance();
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    DestroyRoleInfoMgr();
    SetLocalHeroId(0);
    zeph::system_uninit();
    Win32ClearTestClock();
    DestroyWindow(m_hWnd);
    // Windows refuses to unregister a class that still has a window, so the window is destroyed
    // first. The next SetUp registers the same name again.
    UnregisterClassA(kClassName, nullptr);
    SetWorkFolder(String());
}

ref_ptr<CPlayer> OverheadTest::AddUnit(uint64_t id, const zeph::Vector3& pos, int kind, int camp, int life, int maxLife)
{
    ref_ptr<CPlayer> unit = gctest::AddBoxedUnit(id, pos, kind, camp, life);
    // AddBoxedUnit receives only the current life, so the maximum is set here: 50 and 100 give a
    // unit at half life.
    unit->SetInfo(2006, maxLife);
    return unit;
}

std::vector<Tessaryn::OverlayItem> OverheadTest::DrawBars()
{
    zeph::GetSystem()->Show();
    TakeOverlay();  // what the render itself drew
    m_pHeadTops->DrawHeadTops();
    return TakeOverlay();
}

std::vector<Tessaryn::OverlayItem> Named(const std::vector<Tessaryn::OverlayItem>& items, const std::string& name)
{
    std::vector<Tessaryn::OverlayItem> out;
    // The whole label has to match, so "NewBlood/BloodBox" does not pick up
    // "NewBlood/BloodBox_Soldier".
    for (const Tessaryn::OverlayItem& item : items)
        if (item.label() == name) out.push_back(item);
    return out;
}

}  // namespace overheadtest
