/*
 * Checks how a cursor choice, a mouse click or a focus change reaches the real window, and how the
 * drag rectangle reaches the overlay. Choosing a file sets the skill flag at once, but the cursor
 * itself changes when the window handles a posted message, so tests call Pump before reading it.
 * The controller remembers the last file that loaded, and a click puts that cursor back. Clicks
 * and focus changes also drive the mouse clip, the camera's edge scrolling and a script event,
 * which share the flag g_bCursorClipped.
 */
#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameWnd.h"
#include "Ludrack/view/SkillCursorState.h"
#include "PickingFixture.h"
#include "core/SystemEventMgr.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"
#include "tessaryn_gui.h"
#include "Ludrack/view/OverlayRender.h"
#include "win32_input.h"

namespace pickingtest {
namespace {

using Cursor = PickingTest;

TEST_F(Cursor, FilesAreAppliedThroughTheWindowAndTheSkillCursorIsFlagged)
{
    WriteWorkFile("data/cursor/Skill.ani");
    WriteWorkFile("data/cursor/Normal_New.ani");
    CCursorController* cursors = GetCursorController();
    // The flag needs the exact spelling of the first row. Another case or a backslash clears it,
    // even where the file still loads.
    struct Case {
        const char* file;
        int skillFlag;
    } cases[] = {
        {"data/cursor/Skill.ani", 1},
        {"data\\cursor\\Normal_New.ani", 0},
        {"data/cursor/skill.ani", 0},  // found on disk, but not the skill cursor by name
        {"data\\cursor\\Skill.ani", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // With no cursor set, a handle found after Pump must come from this round.
        SetCursor(nullptr);
        cursors->SetCursorFile(c.file);
        EXPECT_EQ(GetSkillCursorState().m_nSkillCursor, c.skillFlag);
        EXPECT_STREQ(cursors->GetCursorFile().c_str(), c.file);
        EXPECT_EQ(GetCursor(), nullptr);  // only the window applies it, once it gets the post
        Pump();
        ASSERT_NE(GetCursor(), nullptr);
        EXPECT_EQ(cursors->GetCursorHandle(), GetCursor());
    }

    // Each name is loaded once: the same file gives the same handle.
    cursors->SetCursorFile("data/cursor/Skill.ani");
    Pump();
    const HCURSOR skill = GetCursor();
    cursors->SetCursorFile("data\\cursor\\Normal_New.ani");
    Pump();
    cursors->SetCursorFile("data/cursor/Skill.ani");
    Pump();
    EXPECT_EQ(GetCursor(), skill);

    // Focus or a click puts the remembered cursor back.
    SetCursor(nullptr);
    // The click also restores the cursor through a post, so it too needs a Pump before the check.
    SendMessageA(m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    Pump();
    EXPECT_EQ(GetCursor(), skill);
}

TEST_F(Cursor, AFileThatDoesNotLoadChangesNothingAndIsNotTriedAgain)
{
    WriteWorkFile("data/cursor/Normal_New.ani");
    CCursorController* cursors = GetCursorController();
    cursors->SetCursorFile("data\\cursor\\Normal_New.ani");
    Pump();
    const HCURSOR normal = GetCursor();

    cursors->SetCursorFile("data/cursor/Skill.ani");
    Pump();
    EXPECT_EQ(GetCursor(), normal);
    // The name asked for is remembered only if its file loads, so a later restore still finds a
    // usable cursor.
    EXPECT_STREQ(cursors->GetCursorFile().c_str(), "data\\cursor\\Normal_New.ani");
    EXPECT_EQ(GetSkillCursorState().m_nSkillCursor, 1);  // the flag follows the name asked for

    // The file now exists, but the earlier failure is kept under its name, so asking again does
    // not read the disk.
    WriteWorkFile("data/cursor/Skill.ani");
    cursors->SetCursorFile("data/cursor/Skill.ani");
    Pump();
    EXPECT_EQ(GetCursor(), normal);

    // A null name is accepted and leaves the current cursor in place.
    cursors->SetCursorFile(nullptr);
    Pump();
    EXPECT_EQ(GetCursor(), normal);
}

TEST_F(Cursor, CursorFilesAreLoadedOnlyInsideTheWorkFolder)
{
    // The capture has to exist before the first refusal, or the message checked below would be
    // lost.
    gctest::LogCapture log;
    const std::string outside = gctest::WriteBesideFolder(m_strWork, "outside.ani", "cursor");
    WriteWorkFile("data/cursor/Normal_New.ani");
    CCursorController* cursors = GetCursorController();
    // The outside file is named once by itself and once with the work folder put in front, so a
    // check of the prefix alone would let the second through.
    for (const std::string& name : {outside, m_strWork + outside}) {
        SetCursor(nullptr);
        cursors->SetCursorFile(name.c_str());
        Pump();
        EXPECT_EQ(GetCursor(), nullptr) << name;
    }
    EXPECT_NE(log.Text().find("cursor file refused: " + outside), std::string::npos) << log.Text();
    // A name inside the work folder loads however it is written.
    cursors->SetCursorFile((m_strWork + "data/cursor/Normal_New.ani").c_str());
    Pump();
    EXPECT_NE(GetCursor(), nullptr);
}

// Focus before any cursor was chosen re-applies the remembered name, which is empty: that names
// no file, so nothing is loaded, refused or logged.
TEST_F(Cursor, ReapplyingBeforeAnyCursorWasChosenLogsNothing)
{
    gctest::LogCapture log;
    CCursorController* cursors = GetCursorController();
    SetCursor(nullptr);
    cursors->ReapplyCursor();
    cursors->SetCursorFile("");
    Pump();
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(Cursor, TheClipLeavesTheRightAndBottomEdgesOut)
{
    ASSERT_TRUE(ClipCursorToWindow(m_hWnd));
    RECT client{};
    GetClientRect(m_hWnd, &client);
    POINT origin{0, 0};
    // The client rectangle starts at 0, 0, while the clip is in screen coordinates, so the
    // window's origin is added. A client area of 800 by 600 gives a clip of 792 by 595.
    ClientToScreen(m_hWnd, &origin);
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, origin.x);
    EXPECT_EQ(clip.top, origin.y);
    EXPECT_EQ(clip.right, origin.x + client.right - 8);
    EXPECT_EQ(clip.bottom, origin.y + client.bottom - 5);
    EXPECT_FALSE(ClipCursorToWindow(nullptr));
    // The clip belongs to the whole desktop and would otherwise stay on for later tests.
    ClipCursor(nullptr);

    SetCursor(nullptr);
    SetArrowCursor();
    // Windows shares its standard cursors, so loading the arrow again gives the same handle and
    // the two can be compared.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

// Lives outside the test because the handler captures nothing. It keeps its value between runs, so
// the test resets it.
int s_nFocusLost = 0;

TEST_F(Cursor, TheFirstClickWithUnitsArmsTheClipAndLosingFocusReleasesItOnce)
{
    SystemEventMgr::Instance()->RegisterNativeHandler(1, 10050, -1,
                                                      [](int, int, int, const NativeEventArg*) { ++s_nFocusLost; });
    s_nFocusLost = 0;
    CGameObj* world = CGameObj::Instance();
    CCameraCtrl* camera = GetCameraCtrl();

    SendMessageA(m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(world->m_bClipArmed) << "no unit yet";
    EXPECT_FALSE(win32layer::IsCursorClipped());
    // The flag is set by the click even though the system clip is not on yet. That is why the
    // first focus loss below still counts as one.
    EXPECT_TRUE(g_bCursorClipped);
    EXPECT_EQ(camera->m_bEdgeScroll, 1);

    SendMessageA(m_hWnd, WM_KILLFOCUS, 0, 0);
    SendMessageA(m_hWnd, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(s_nFocusLost, 1) << "a second loss without a click fires nothing";
    EXPECT_EQ(camera->m_bEdgeScroll, 0);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));

    AddUnit(7, zeph::Vector3(0, 50, 0));
    // The right button arms the clip as well, now that a unit exists.
    SendMessageA(m_hWnd, WM_RBUTTONDOWN, 0, MAKELPARAM(6, 6));
    EXPECT_TRUE(world->m_bClipArmed);
    EXPECT_TRUE(win32layer::IsCursorClipped());
    EXPECT_EQ(camera->m_bEdgeScroll, 1);

    SendMessageA(m_hWnd, WM_KEYDOWN, 0x5A, 0);  // Z lets the mouse go without telling the scripts
    EXPECT_FALSE(win32layer::IsCursorClipped());
    EXPECT_FALSE(g_bCursorClipped);
    EXPECT_EQ(camera->m_bEdgeScroll, 0);
    EXPECT_EQ(s_nFocusLost, 1);
}

struct DrawnRect {
    float x, y, w, h;
    uint32_t colour;
    int count;
};
DrawnRect s_drawn;

// The drag rectangle as the overlay drew it into the frame's overlay.
void DrawAndCollect(const CCursorController* cursors)
{
    cursors->DrawDragRect();
    for (const Tessaryn::OverlayItem& item : Tessaryn::System::getSingleton().takeOverlay()) {
        EXPECT_EQ(item.kind, Tessaryn::OverlayItem::kRect) << "filled, not outlined";
        // The count grows across calls until a test clears s_drawn, so a count of 0 after several
        // calls proves that none of them drew.
        s_drawn = {item.area.left, item.area.top, item.area.width(), item.area.height(), item.colour, s_drawn.count + 1};
    }
}

TEST_F(Cursor, TheDragRectangleIsDrawnFromItsCorners)
{
    COverlayRender::GetInstance()->Init();
    CCursorController* cursors = GetCursorController();
    struct Case {
        int x0, y0, x1, y1;
        float x, y, w, h;
    } cases[] = {
        {100, 100, 50, 200, 50, 100, 50, 100},
        {100, 200, 50, 100, 100, 200, -50, -100},
        {10, 20, 110, 220, 10, 20, 100, 200},
        {10, 20, 10, 220, 10, 20, 0, 200},
    };
    // Dragging left and down moves the origin to the left edge: from 100 to 50 gives x = 50 and
    // width 50. Dragging left and up keeps the starting corner and gives negative sizes. A width
    // of zero is still drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        s_drawn = {};
        cursors->SetDragTopPos(c.x0, c.y0, c.x0, c.y0);
        cursors->SetDragBottomPos(c.x1, c.y1, 1);
        DrawAndCollect(cursors);
        ASSERT_EQ(s_drawn.count, 1);
        EXPECT_EQ(s_drawn.x, c.x);
        EXPECT_EQ(s_drawn.y, c.y);
        EXPECT_EQ(s_drawn.w, c.w);
        EXPECT_EQ(s_drawn.h, c.h);
        EXPECT_EQ(s_drawn.colour, 0xFF00FF00u);
    }

    // Ending the drag clears it: nothing is drawn, and a later drag starts from fresh corners.
    s_drawn = {};
    // A last argument of 0 ends the drag, and 2 does not start one. When 1 starts it again without
    // a new top corner, the rectangle runs from x = 0 to 40, so the old corner is gone.
    cursors->SetDragBottomPos(300, 300, 0);
    DrawAndCollect(cursors);
    cursors->SetDragBottomPos(40, 30, 2);
    DrawAndCollect(cursors);
    EXPECT_EQ(s_drawn.count, 0);
    cursors->SetDragBottomPos(40, 30, 1);
    DrawAndCollect(cursors);
    EXPECT_EQ(s_drawn.count, 1);
    EXPECT_EQ(s_drawn.x, 0);
    EXPECT_EQ(s_drawn.w, 40);
}

TEST_F(Cursor, TheWorldDeletesTheControllerWithItself)
{
    GetCursorController();
    // The world has to exist before Destroy, since the controller goes when the world does.
    CGameObj::Instance();
    CGameObj::Destroy();
    EXPECT_FALSE(CursorControllerExists());
}

}  // namespace
}  // namespace pickingtest
