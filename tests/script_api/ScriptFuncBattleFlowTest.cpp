// The scripts' globals of the battle clock and flow, and the two file globals (a further script
// file, an ini file read into a table), driven from real Lua against the real world object.
#include <filesystem>
#include <string>
#include <vector>

#include "Ludrack/skills/ContinueEffectMgr.h"
#include "Ludrack/world/GameObj.h"
#include "core/LooseFiles.h"
#include "Ludrack/shell/MainTick.h"
#include "ScriptApiFixture.h"
#include "core/ModuleGlobals.h"
#include "types/EngineString.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "core/ScriptControl.h"
#include "fog/WarfogMgr.h"
#include "support/TestFiles.h"
#include "windows.h"
#include "zeph_effect.h"

namespace {

// Runs Lua snippets against the live world singleton and checks both what the scripts get back and
// which fields changed. Run executes a snippet; Eval gives its results as one string, the count
// first and then the values, joined by colons. The fixture ties the millisecond clock to s_now,
// empties a folder named after the test and points file loading at it. The world is created in
// SetUp and destroyed in TearDown, so fields a test sets don't carry over. Files tests write their
// inputs first, then call the globals and count log lines.
DWORD s_now = 0;

using gctest::WriteFile;

class ScriptBattleFlow : public ScriptApiFixture {
protected:
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        s_now = 100000;
        // The lambda captures nothing, so the value it returns has to live at namespace scope. It
        // reads s_now on each call, which lets a test move time by plain assignment.
        Win32SetTestClock([] { return s_now; });
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per test keeps files written by one from satisfying another. The closing
        // slash lets relative names be appended directly.
        m_strWork = std::string(GC_BINARY_DIR) + "/script_api_work/" + info->name() + "/";
        // Files left by an earlier run would make a missing-file case pass or fail wrongly.
        // Removing a folder that doesn't exist is no error, so the first run works too.
        std::filesystem::remove_all(m_strWork);
        std::filesystem::create_directories(m_strWork);
        CGameObj::Instance();  // made up front, as in the running module
        g_bLooseFiles = true;  // ini files straight from the work folder
        SetWorkFolder(String(m_strWork.c_str()));
    }

    void TearDown() override
    {
        // A test may have built the manager around this fixture's Lua state, so the global is
        // reset before the base class is torn down.
        g_pScriptControl = nullptr;
        SetWorkFolder(String());
        CGameObj::Destroy();
        g_nPublishedFrameRate = 0;
        Win32ClearTestClock();
        ScriptApiFixture::TearDown();
    }

    static CGameObj* World() { return CGameObj::Instance(); }

    static int Occurrences(const std::string& text, const std::string& part)
    {
        int count = 0;
        // The search restarts one character after each hit, so overlapping matches count: "aa"
        // occurs twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    // Script files are named relative to the folder the game runs in.
    struct InWorkFolder {
        // The initializer saves the old folder before the body switches, so the order here
        // matters. The destructor restores it even when a failed ASSERT returns from the test
        // early.
        explicit InWorkFolder(const std::string& folder) : m_previous(std::filesystem::current_path())
        {
            std::filesystem::current_path(folder);
        }
        ~InWorkFolder() { std::filesystem::current_path(m_previous); }
        std::filesystem::path m_previous;
    };

    std::string m_strWork;  // ends in "/"
};

TEST_F(ScriptBattleFlow, ClockReads)
{
    g_nPublishedFrameRate = 57;
    // 3723 seconds is 1 h 2 min 3 s, which the clock text shows later as 1:2:3. A frame lasts 50
    // ms: 3723000 / 50 = 74460.
    World()->m_uBattleClock = 3723 * 1000;  // frame 74460
    // The third value is an empty string, hence the closing colon: setting the clock field alone
    // doesn't produce the text.
    EXPECT_EQ(Eval("GetFPS(), GetRTSFrame(), GetGameTime()"), "n=3:57:74460:");

    // The world update writes the clock text once there are units, and not while paused.
    ref_ptr<CPlayer> unit(new CPlayer());
    unit->SetID(1);
    CPlayerMgr::GetInstance()->AddPlayer(1, unit.get());
    World()->UpdateWorld();
    EXPECT_EQ(Eval("GetGameTime()"), "n=1:1:2:3");
    // The update has stamped the start with the test clock's current value.
    EXPECT_EQ(World()->m_uClockStart, 100000u);
    ASSERT_TRUE(Run("SetGameTimePause(0)"));
    // The text still shows 1:2:3 after this change because the pause keeps the update from
    // rewriting it. Once resumed, 5000 ms gives 0:0:5 and frame 5000 / 50 = 100.
    World()->m_uBattleClock = 5000;
    World()->UpdateWorld();
    EXPECT_EQ(Eval("GetGameTime()"), "n=1:1:2:3");
    ASSERT_TRUE(Run("SetGameTimePause(1)"));
    World()->UpdateWorld();
    EXPECT_EQ(Eval("GetGameTime(), GetRTSFrame()"), "n=2:0:0:5:100");
    // This class's TearDown doesn't touch the player manager, so the unit is removed here.
    CPlayerMgr::GetInstance()->DelAllPlayers();
}

TEST_F(ScriptBattleFlow, ServerTickIsTheTickPlusHalfTheRoundTrip)
{
    struct Case {
        uint32_t sent;
        DWORD now;
        const char* call;
        uint32_t expected;
    };
    // First row: the round trip is 100000 - 99960 = 40, half is 20, and 1000 + 20 = 1020. In the
    // second, unsigned subtraction across the wrap also gives 0x28 = 40. In the third, 2^32 + 1
    // keeps its low 32 bits, 1, so the result is 21. The last three are refused for a missing,
    // non-numeric or extra argument.
    const Case cases[] = {
        {99960, 100000, "SetServerTick(1000)", 1020},
        {0xFFFFFFF0u, 0x18, "SetServerTick(1000)", 1020},  // the millisecond clock wrapped
        {99960, 100000, "SetServerTick(4294967297)", 21},   // truncated to 32 bits
        {99960, 100000, "SetServerTick()", 7},
        {99960, 100000, "SetServerTick('x')", 7},
        {99960, 100000, "SetServerTick(1000, 1)", 7},
    };
    for (const Case& c : cases) {
        // 7 is a marker no accepted row can produce, so finding it afterwards means the call left
        // the tick alone.
        World()->m_uServerTick = 7;
        World()->m_uTickSendTime = c.sent;
        s_now = c.now;
        ASSERT_TRUE(Run(c.call)) << m_strError;
        EXPECT_EQ(World()->m_uServerTick, c.expected) << c.call;
    }
    const std::vector<std::string> output = win32layer::DebugOutput();
    ASSERT_FALSE(output.empty());
    // The line shows the truncated argument 1 of the third row, not the resulting tick 21. That it
    // is still the last line shows that the refused calls after it wrote none.
    EXPECT_EQ(output.back(), "SetServerTick:1\n");
}

TEST_F(ScriptBattleFlow, PauseStartedTimeAndClear)
{
    World()->m_uClockStart = 4000;
    s_now = 5000;
    ASSERT_TRUE(Run("SetGameTimePause(0)"));
    EXPECT_TRUE(World()->m_bClockPaused);
    // The stamp has two meanings. While paused it holds the time the pause began, here 5000; after
    // resuming it holds the pause's length, 5300 - 5000 = 300.
    EXPECT_EQ(World()->m_uPauseStamp, 5000u);
    s_now = 5300;
    // The clock has to be running after all three calls, so the closing (0, 0) must not pause it
    // although its first argument is 0.
    ASSERT_TRUE(Run("SetGameTimePause(2)\nSetGameTimePause()\nSetGameTimePause(0, 0)"));
    EXPECT_FALSE(World()->m_bClockPaused);
    EXPECT_EQ(World()->m_uPauseStamp, 300u);  // the length of the pause
    ASSERT_TRUE(Run("SetGameTimePause('x')"));  // not a number: reads as 0 and pauses
    EXPECT_TRUE(World()->m_bClockPaused);
    EXPECT_EQ(World()->m_uPauseStamp, 5300u);

    // The fraction is cut off, giving 61000. The two calls after it would overwrite that value if
    // a string or a second argument were accepted.
    ASSERT_TRUE(Run("SetHaveStartedGameTime(61000.9)\nSetHaveStartedGameTime('x')\nSetHaveStartedGameTime(1, 2)"));
    EXPECT_EQ(World()->m_nStartedGameTime, 61000);
    ASSERT_TRUE(Run("ClearGameTime()"));
    EXPECT_EQ(World()->m_uClockStart, 0u);
    EXPECT_EQ(World()->m_uPauseStamp, 0u);
    EXPECT_EQ(World()->m_nStartedGameTime, 0);
}

TEST_F(ScriptBattleFlow, UmpireFlagTakesOnlyZeroOrOne)
{
    struct Case {
        const char* call;
        int expected;  // from 1
    };
    // Each row starts from 1, so a result of 0 proves a write, and a result of 1 proves that the
    // argument wasn't taken as 0. The string '0' passes because it reads as a number, while 'x'
    // must not fall back to 0.
    const Case cases[] = {
        {"SetUmpireFlag(0)", 0},     {"SetUmpireFlag(1.9)", 1}, {"SetUmpireFlag(2)", 1},
        {"SetUmpireFlag(-1)", 1},    {"SetUmpireFlag('0')", 0}, {"SetUmpireFlag('x')", 1},
        {"SetUmpireFlag(0, 0)", 1},  {"SetUmpireFlag()", 1},
    };
    for (const Case& c : cases) {
        World()->m_nUmpireFlag = 1;
        ASSERT_TRUE(Run(c.call)) << m_strError;
        EXPECT_EQ(World()->m_nUmpireFlag, c.expected) << c.call;
    }
}

TEST_F(ScriptBattleFlow, LeavingTheFightClearsItsSourcesAndEffects)
{
    struct Case {
        const char* call;
        bool fighting;
        // A yes/no value: 1 when the call must empty both managers, 0 when both must keep their
        // entry.
        int clears;
    };
    const Case cases[] = {
        {"SetGameFightingFlag(1)", true, 0},
        {"SetGameFightingFlag(1, 'extra arguments are ignored')", true, 0},
        {"SetGameFightingFlag(0.5)", false, 1},  // truncated to 0
        {"SetGameFightingFlag(0)", false, 1},
        {"SetGameFightingFlag('x')", true, 0},   // refused: nothing changes
        {"SetGameFightingFlag()", true, 0},
        {"GameEndAndClearData()", false, 1},
    };
    ref_ptr<zeph::CEffect> source(new zeph::CEffect("vision.eff"));
    ref_ptr<CPlayer> marked(new CPlayer());
    CPlayerMgr::GetInstance()->AddPlayer(5, marked.get());
    for (const Case& c : cases) {
        World()->m_bFighting = true;
        // Rows that clear nothing leave their source behind, so it is dropped before a fresh one
        // is set. The mark needs no such step: effects are counted per unit, and adding to unit 5
        // again leaves the count at 1.
        CWarfogMgr::GetInstance()->Clear();
        CWarfogMgr::GetInstance()->SetEffectVisionSource(source.get(), 1, 1000, 5.0f);  // one vision source
        GetContinueEffectMgr()->AddEffect(5, 2, 1000, 0, true);                        // one marked unit
        ASSERT_TRUE(Run(c.call)) << m_strError;
        EXPECT_EQ(World()->m_bFighting, c.fighting) << c.call;
        EXPECT_EQ(CWarfogMgr::GetInstance()->EffectSourceCount() == 0 ? 1 : 0, c.clears) << c.call;
        EXPECT_EQ(GetContinueEffectMgr()->UnitCount(), c.clears ? 0u : 1u) << c.call;
    }
    GetContinueEffectMgr()->Clear();
    CPlayerMgr::GetInstance()->DelPlayer(5);
}

TEST_F(ScriptBattleFlow, ExecuteScriptPackRunsTheFileUnderTheErrorHandler)
{
    // The "..." would show up in the record as "part:" and the values, so the plain "part"
    // expected below proves that the file receives no arguments.
    WriteFile(m_strWork + "scripts/part.lua", "rec('part', ...)\nfrom_part = 5\n");
    WriteFile(m_strWork + "scripts/broken.lua", "rec('broken')\nerror('stop here')\nrec('unreached')\n");
    InWorkFolder here(m_strWork);

    ASSERT_TRUE(Run("ExecuteScriptPack('scripts/part.lua')"));  // no manager yet: nothing runs
    EXPECT_EQ(Calls(), "");

    g_pScriptControl = new ScriptControl(L);
    // Four backslashes in the C++ source reach Lua as two, which Lua's own escape turns into one.
    ASSERT_TRUE(Run("results = show(ExecuteScriptPack('scripts/part.lua', 'extra arguments are ignored'))\n"
                    "ExecuteScriptPack('scripts\\\\broken.lua')\n"  // a backslash is a separator
                    "ExecuteScriptPack('scripts/absent.lua')\n"
                    "ExecuteScriptPack({})\n"
                    "rec('after')\n"))
        << m_strError;
    // The error ends broken.lua before 'unreached', yet the calling script goes on through the
    // absent file and the table argument to 'after'.
    EXPECT_EQ(Calls(), "part broken after");
    // The call returns nothing, hence n=0 inside the results. A global set by the file is visible
    // to the caller, since both share one Lua state.
    EXPECT_EQ(Eval("results, from_part"), "n=2:n=0:5");
    const std::string log = LogText();
    EXPECT_NE(log.find("stop here"), std::string::npos) << log;
    EXPECT_EQ(Occurrences(log, "cannot read script file scripts/absent.lua"), 1) << log;
}

TEST_F(ScriptBattleFlow, FileGlobalsRefuseOnlyNamesThatLeaveTheWorkFolder)
{
    // Each target exists where its name reaches, so only the path check stops a name.
    const std::string outsideIni = gctest::WriteBesideFolder(m_strWork, "outside.ini", "[s]\nk=out\n");
    // The returned names are relative to the work folder; m_strWork + outsideLua below spells the
    // same file as a full path.
    const std::string outsideLua = gctest::WriteBesideFolder(m_strWork, "outside.lua", "rec('escaped')\n");
    WriteFile(m_strWork + "data/inside.ini", "[s]\nk=in\n");
    WriteFile(m_strWork + "inside.lua", "rec('inside')\n");
    const auto backslashed = [](std::string name) {
        for (char& c : name)
            if (c == '/') c = '\\';
        return name;
    };
    InWorkFolder here(m_strWork);
    g_pScriptControl = new ScriptControl(L);
    // Ini names are taken below data/game/.
    const std::string iniOut[] = {"../../" + outsideIni, backslashed("../../" + outsideIni)};
    // Climbing is allowed while the name ends inside the work folder. From data/game/, the first
    // name goes up one level to data/inside.ini; the second enters ini and goes up two, reaching
    // the same file.
    const std::string iniIn[] = {"../inside.ini", "ini/../../inside.ini", "..\\inside.ini"};
    for (bool loose : {true, false}) {
        CGameObj::Instance();  // made up front, as in the running module
        g_bLooseFiles = loose;
        // Lua's [[ ]] quotes take backslashes literally, so the backslashed names arrive
        // unchanged.
        for (const std::string& name : iniOut)
            EXPECT_EQ(Eval("LoadIniFile_cpp([[" + name + "]])"), "n=0") << name << " loose " << loose;
        for (const std::string& name : iniIn)
            EXPECT_EQ(Eval("LoadIniFile_cpp([[" + name + "]]).s.k"), "n=1:in") << name << " loose " << loose;
    }
    for (const std::string& name : {outsideLua, backslashed(outsideLua), m_strWork + outsideLua})
        ASSERT_TRUE(Run("ExecuteScriptPack([[" + name + "]])")) << m_strError;
    EXPECT_EQ(Calls(), "");
    // A full path is accepted too, as long as it ends inside the work folder.
    for (const std::string& name : {std::string("scripts/../inside.lua"), m_strWork + "inside.lua"})
        ASSERT_TRUE(Run("ExecuteScriptPack([[" + name + "]])")) << m_strError;
    EXPECT_EQ(Calls(), "inside inside");
    const std::string log = LogText();
    // Two outside names, each tried in both loose modes, give 4 refusals.
    EXPECT_EQ(Occurrences(log, "LoadIniFile refused file name"), 4) << log;
    EXPECT_EQ(Occurrences(log, "ExecuteScriptPack refused file name"), 3) << log;
    // A refused name stops before any file search, so it must not also be reported as missing.
    EXPECT_EQ(Occurrences(log, "not found"), 0) << log;
}

TEST_F(ScriptBattleFlow, LoadIniFileGivesSectionsOfStringValues)
{
    // The file holds a backslash followed by n, which the loader turns into a real line break. It
    // also drops the line without a key, lets the second x win, and trims the spaces around "=".
    WriteFile(m_strWork + "data/game/ini/test.ini",
              "[first]\n"
              "x=1\n"
              "text=line\\nnext\n"
              "=no key\n"
              "x=2\n"
              "[second]\n"
              "y = 3\n");
    WriteFile(m_strWork + "data/game/ini/twice.ini", "[s]\na=1\n[s]\nb=2\n");
    ASSERT_TRUE(Run("t = LoadIniFile_cpp('ini/test.ini')\ntwice = LoadIniFile_cpp('ini/twice.ini')")) << m_strError;
    EXPECT_EQ(Eval("t.first.x, t.first.text == 'line\\nnext', t.first[''], t.second.y, type(t.second.y)"),
              "n=5:2:true:nil:3:string");
    EXPECT_EQ(Eval("twice.s.a, twice.s.b"), "n=2:nil:2");  // the later section replaces the earlier

    // Present but empty is not missing: an empty table, and a header alone is an empty section.
    WriteFile(m_strWork + "data/game/ini/empty.ini", "");
    // This header has no line end after it, while headers.ini uses CRLF and a blank line; both
    // must still yield their sections.
    WriteFile(m_strWork + "data/game/ini/header.ini", "[only]");
    WriteFile(m_strWork + "data/game/ini/headers.ini", "[a]\r\n\r\n[b]\n");
    EXPECT_EQ(Eval("type(LoadIniFile_cpp('ini/empty.ini')), next(LoadIniFile_cpp('ini/empty.ini'))"), "n=2:table:nil");
    EXPECT_EQ(Eval("type(LoadIniFile_cpp('ini/header.ini').only), next(LoadIniFile_cpp('ini/header.ini').only)"),
              "n=2:table:nil");
    EXPECT_EQ(Eval("type(LoadIniFile_cpp('ini/headers.ini').a), type(LoadIniFile_cpp('ini/headers.ini').b)"),
              "n=2:table:table");

    // A missing file returns no value at all, not a nil, so the count is 0.
    EXPECT_EQ(Eval("LoadIniFile_cpp('ini/none.ini')"), "n=0");
    CGameObj::Instance();  // made up front, as in the running module
    g_bLooseFiles = false;  // no pack either: the disk is tried quietly, then one line
    EXPECT_EQ(Eval("LoadIniFile_cpp('ini/none.ini')"), "n=0");
    CGameObj::Instance();  // made up front, as in the running module
    g_bLooseFiles = true;
    const std::string log = LogText();
    EXPECT_EQ(Occurrences(log, "LoadIniFile file not found " + m_strWork + "data/game/ini/none.ini"), 1) << log;
    // With loose files off, the message names the file as the script gave it; with them on, it
    // gives the full disk path. Neither text contains the other, so each is counted once.
    EXPECT_EQ(Occurrences(log, "LoadIniFile file not found ini/none.ini"), 1) << log;
    // ExecuteScriptPack quietly ignores a table, but this global raises a Lua error for an
    // argument that isn't a string.
    for (const char* call : {"LoadIniFile_cpp({})", "LoadIniFile_cpp()"}) {
        EXPECT_FALSE(Run(call)) << call;  // a Lua error, not a crash
        EXPECT_NE(m_strError.find("string expected"), std::string::npos) << m_strError;
    }
}

}  // namespace
