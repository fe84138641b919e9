/*
 * Drives the GUI layer in two ways: through configuration, layout and imageset files written to
 * the work folder, and through injected input. File tests load what they wrote and then look at
 * the font, window and imageset managers or the engine log. Input tests create windows directly
 * and compare the returned values with the focus and the recorded inputs. The XML nesting check is
 * also run on text in memory, without the engine, and compared with what rapidxml accepts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZephFixture.h"
#include "support/CommaLocale.h"
#include "zeph_xml.h"

using namespace Tessaryn;
using zephtest::WriteFile;
using zephtest::WriteZip;

namespace {
class GuiTest : public zephtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StartEngine();
    }
    // Bound when the fixture is constructed, before SetUp starts the engine, so the singleton has
    // to exist by then and stay the same object across the start.
    System& gui = System::getSingleton();
};

// Mixes valid entries with ones to be skipped: a font without a size, a window whose x is not a
// number, and an unknown element. The declaration follows the opening parenthesis directly,
// because XML allows nothing in front of it.
const char* kConfig = R"(<?xml version="1.0"?>
<GuiConfig>
  <!-- fonts and windows -->
  <Font name="DejaVuSans-20" size="20"/>
  <Font name="NoSize"/>
  <Window name="Chat" x="0" y="500" width="300" height="100" keys="1"/>
  <Window name="Minimap" x="600" y="400" width="200" height="200"/>
  <Window name="Hidden" x="0" y="0" width="800" height="600" visible="0"/>
  <Window name="Bad" x="ten" y="0" width="1" height="1"/>
  <Unknown/>
</GuiConfig>)";
}  // namespace

TEST_F(GuiTest, ConfigDefinesFontsAndWindowsAndSkipsBadEntries)
{
    WriteFile(m_strWork + "Config.xml", kConfig);
    ASSERT_TRUE(gui.loadConfig("Config.xml"));
    FontManager& fonts = FontManager::getSingleton();
    ASSERT_TRUE(fonts.isDefined("DejaVuSans-20"));
    EXPECT_FALSE(fonts.isDefined("NoSize"));
    WindowManager& windows = WindowManager::getSingleton();
    // Chat, Minimap and Hidden; an invisible window still counts, the bad one does not.
    EXPECT_EQ(windows.getWindowCount(), 3);
    ASSERT_NE(windows.getWindow("Chat"), nullptr);
    EXPECT_TRUE(windows.getWindow("Chat")->acceptsKeys());
    EXPECT_FALSE(windows.getWindow("Hidden")->isVisible());
    EXPECT_EQ(windows.getWindow("Bad"), nullptr);
    // A skipped entry leaves a trace in the log with its name.
    EXPECT_TRUE(zeph::EngineLogContains("'Bad'"));

    // Fixed metrics: the size per line.
    const Font* f = fonts.getFont("DejaVuSans-20");
    // Size 20 at scale 0.5 gives 10.
    EXPECT_FLOAT_EQ(f->getLineSpacing(0.5f), 10.0f);
}

TEST_F(GuiTest, ConfigNumbersReadTheSameUnderACommaDecimalLocale)
{
    gctest::CommaDecimalLocale locale(m_strWork);
    // Without such a locale the test could not show anything, so it is skipped rather than passed.
    if (!locale.Active()) GTEST_SKIP() << "no comma-decimal locale can be made here";
    WriteFile(m_strWork + "Config.xml",
              "<GuiConfig><Window name=\"Chat\" x=\"0.5\" y=\"1e2\" width=\"300.25\" height=\"+10\"/></GuiConfig>");
    ASSERT_TRUE(gui.loadConfig("Config.xml"));
    const Window* chat = WindowManager::getSingleton().getWindow("Chat");
    ASSERT_NE(chat, nullptr);
    // A conversion that follows the locale would stop at the point and read 0.
    EXPECT_FLOAT_EQ(chat->getX(), 0.5f);
    EXPECT_FLOAT_EQ(chat->getY(), 100.0f);
    EXPECT_FLOAT_EQ(chat->getWidth(), 300.25f);
    EXPECT_FLOAT_EQ(chat->getHeight(), 10.0f);
}

// Imageset files named by the configuration are opened only inside the work folder, however
// they are written.
TEST_F(GuiTest, ImagesetFilesOfTheConfigStayInsideTheWorkFolder)
{
    // Gives the sets different names but the same single image, so the name alone tells which file
    // was opened.
    const auto imageset = [](const char* name) {
        return std::string("<Imageset name=\"") + name + "\" imagefile=\"x.png\">"
               "<Image name=\"i\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></Imageset>";
    };
    const std::string outside = gctest::WriteBesideFolder(m_strWork, "outside.imageset", imageset("Outside"));
    WriteFile(m_strWork + "sets/in.imageset", imageset("In"));
    WriteFile(m_strWork + "sets/abs.imageset", imageset("Absolute"));
    // Two spellings lead outside, one relative and one behind the work folder's path, and two end
    // inside, one of them with \"..\" in the middle. What decides is where the path leads, not
    // whether it contains \"..\" or the folder's name.
    const std::string names[] = {outside, m_strWork + outside, "sets/../sets/in.imageset", m_strWork + "sets/abs.imageset"};
    std::string config = "<GuiConfig>";
    for (const std::string& name : names) config += "<Imageset file=\"" + name + "\"/>";
    WriteFile(m_strWork + "Config.xml", config + "</GuiConfig>");
    // A refused imageset file does not fail the configuration; the remaining entries are still
    // read.
    ASSERT_TRUE(gui.loadConfig("Config.xml"));
    ImagesetManager& sets = ImagesetManager::getSingleton();
    EXPECT_FALSE(sets.isDefined("Outside"));
    EXPECT_TRUE(sets.isDefined("In"));
    EXPECT_TRUE(sets.isDefined("Absolute"));
    EXPECT_TRUE(zeph::EngineLogContains("GUI file refused: " + outside));
}

TEST_F(GuiTest, BrokenConfigFilesAreRefused)
{
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"not well-formed", "<GuiConfig><Font name='a' size='1'></GuiConfig>"},
        {"wrong root", "<Other/>"},
        {"empty", ""},
        {"nested too deeply", std::string(100000, '<')},
    };
    for (const Case& c : cases) {
        WriteFile(m_strWork + "Config.xml", c.text);
        // Every row reuses the same file name, so each text has to be judged anew.
        EXPECT_FALSE(gui.loadConfig("Config.xml")) << c.what;
    }
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<a>";
    WriteFile(m_strWork + "Config.xml", "<GuiConfig>" + deep + "</GuiConfig>");
    EXPECT_FALSE(gui.loadConfig("Config.xml"));
    EXPECT_FALSE(gui.loadConfig("Missing.xml"));
    // None of the refused files may leave a window behind.
    EXPECT_EQ(WindowManager::getSingleton().getWindowCount(), 0);
}

TEST_F(GuiTest, OnlyRealElementsCountTowardTheNestingLimit)
{
    // 200 real levels with matching end tags, so the text is well-formed and depth is the reason
    // to refuse it.
    std::string deep;
    std::string close;
    for (int i = 0; i < 200; ++i) {
        deep += "<a>";
        close += "</a>";
    }
    // End-tag and self-closing look-alikes hidden where the parser sees no markup.
    std::string lookalikes;
    // 300 look-alikes are more than the 200 real levels: if each lowered the count by one, they
    // would cancel the nesting completely.
    std::string selfCloses;
    for (int i = 0; i < 300; ++i) {
        lookalikes += "</x>";
        selfCloses += "/> ";
    }
    const std::string hidden[] = {
        "<!--" + lookalikes + "-->",
        "<![CDATA[" + lookalikes + "]]>",
        "<?pi " + lookalikes + "?>",
        "<Font name='" + lookalikes + "' size=\"" + selfCloses + "\"/>",
        "text " + selfCloses,
    };
    for (const std::string& h : hidden) {
        // The look-alikes come before the real nesting, where a wrongly lowered count would do the
        // most harm.
        WriteFile(m_strWork + "Config.xml", "<GuiConfig>" + h + deep + close + "</GuiConfig>");
        EXPECT_FALSE(gui.loadConfig("Config.xml")) << h.substr(0, 12);
    }
    // Opening look-alikes in the same places do not count either: 60 real levels pass.
    std::string opens;
    for (int i = 0; i < 300; ++i) opens += "<y>";
    std::string nested;
    // Each level also carries two tags inside its attribute value; counting them would triple the
    // depth.
    for (int i = 0; i < 60; ++i) nested += "<a x='<b><c>'>";
    for (int i = 0; i < 60; ++i) nested += "</a>";
    // Built by a lambda called on the spot so that the vector can be const. The check receives the
    // characters without a terminating zero.
    const std::vector<char> text = [&] {
        const std::string t = "<?xml version='1.0'?><GuiConfig><!--" + opens + "--><![CDATA[" + opens + "]]><?pi " +
                              opens + "?>" + nested + "<e/></GuiConfig>";
        return std::vector<char>(t.begin(), t.end());
    }();
    // GuiConfig and the 60 levels already make 61, so the text fits a limit of 64 but not one of
    // 60.
    EXPECT_EQ(zeph::CheckXmlNesting(text, 64), zeph::XmlNesting::Fits);
    EXPECT_EQ(zeph::CheckXmlNesting(text, 60), zeph::XmlNesting::TooDeep);
}

// A layout may nest 64 deep; neither a declaration nor a quote inside a tag name may hide
// deeper nesting from the check.
TEST_F(GuiTest, ALayoutNestedTooDeeplyMakesNoWindow)
{
    // Builds a layout exactly depth levels deep: GUILayout is the first level and the loop adds
    // depth - 1 more. The window comes first, so it would be created if the file were accepted.
    // The quote goes into the outermost added tag name and once more behind the innermost opening
    // tag; a check that took it for the start of a value would skip everything between the two and
    // miss the nesting.
    const auto layout = [](const std::string& before, int depth, const char* quote = "") {
        std::string open = "<GUILayout><Window name=\"W\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>";
        std::string close = "</GUILayout>";
        for (int i = 1; i < depth; ++i) {
            const bool outer = i == 1;
            open += outer ? std::string("<x") + quote + ">" : std::string("<x>");
            // End tags are put in front, so they close in the reverse order of opening.
            close = (outer ? std::string("</x") + quote + ">" : std::string("</x>")) + close;
        }
        return before + open + quote + close;
    };
    struct Case {
        std::string text;
        bool makesWindow;
    } cases[] = {
        {layout("", 64), true},
        {layout("", 71), false},
        {layout("<!DOCTYPE[>", 71), false},
        {layout("", 71, "\""), false},
    };
    WindowManager& windows = WindowManager::getSingleton();
    for (const Case& c : cases) {
        // Each row's window has the same name and names are unique, so one left over from the
        // previous row would spoil the next result.
        windows.destroyAllWindows();
        WriteFile(m_strWork + "ui/deep.layout", c.text);
        // A non-null result means that the layout produced a window.
        EXPECT_EQ(windows.loadAppWindow("ui/deep.layout", "", "", 0) != nullptr, c.makesWindow) << c.text.substr(0, 80);
    }
}

// The check reads as the parser reads: a declaration (the parser skips "<!DOCTYPE[>" to the
// first ">", while the brackets would hide 700 KB of nesting from a bracket count) is refused
// outright, and text the parser cannot read is refused rather than counted some other way.
TEST(XmlNestingCheck, ReadsTheTextAsTheParserDoes)
{
    using zeph::XmlNesting;
    const auto repeat = [](const char* piece, size_t times) {
        std::string s;
        for (size_t i = 0; i < times; ++i) s += piece;
        return s;
    };
    struct Case {
        std::string text;
        // The deepest level still allowed: eight nested elements fit a limit of 8, nine do not.
        int limit;
        XmlNesting verdict;
    } cases[] = {
        {"<!DOCTYPE[>" + repeat("<a>", 240000), 64, XmlNesting::Declaration},
        {"<!DOCTYPE g [<!ENTITY e '>'>]><r/>", 64, XmlNesting::Declaration},
        {"<r><!DOCTYPE x></r>", 64, XmlNesting::Declaration},
        {"<!-- <!DOCTYPE x> --><r/>", 64, XmlNesting::Fits},
        {repeat("<a>", 8) + repeat("</a>", 8), 8, XmlNesting::Fits},
        {repeat("<a>", 9) + repeat("</a>", 9), 8, XmlNesting::TooDeep},
        // A quote is part of a tag name to the parser, never the start of a value.
        {"<r\">" + repeat("<a>", 9) + "\"" + repeat("</a>", 9) + "</r\">", 8, XmlNesting::TooDeep},
        {"<r></a\">" + repeat("<a>", 9) + "\"" + repeat("</a>", 9), 8, XmlNesting::TooDeep},
        {"<r x='<a><a>' y = \"/>\"/>", 1, XmlNesting::Fits},
        {"\xEF\xBB\xBF<r>&lt;a&gt;</r>", 1, XmlNesting::Fits},
        {"<r>", 8, XmlNesting::Malformed},
        {"text<r/>", 8, XmlNesting::Malformed},
        {"<r/ >", 8, XmlNesting::Malformed},
        {"<r x=1/>", 8, XmlNesting::Malformed},
        {"<r><!-- open", 8, XmlNesting::Malformed},
        {std::string("<r>\0</r>", 8), 8, XmlNesting::Malformed},
    };
    for (const Case& c : cases) {
        // A separate copy for each row, because the parser later writes into it.
        std::vector<char> text(c.text.begin(), c.text.end());
        EXPECT_EQ(zeph::CheckXmlNesting(text, c.limit), c.verdict) << c.text.substr(0, 40);
        // The other two verdicts refuse text that the parser may well accept, so there is nothing
        // to compare for them.
        if (c.verdict != XmlNesting::Fits && c.verdict != XmlNesting::Malformed) continue;
        // What the check reads as malformed is exactly what the parser cannot read.
        text.push_back('\0');
        // rapidxml parses in place and needs a terminating zero, which is why it runs only after
        // the check has seen the plain text.
        rapidxml::xml_document<> doc;
        bool parsed = true;
        try {
            doc.parse<0>(text.data());
        } catch (const rapidxml::parse_error&) {
            parsed = false;
        }
        // The row with a zero byte inside belongs here too: its explicit length of 8 keeps the
        // text behind the zero, while the parser stops at it with the element still open.
        EXPECT_EQ(parsed, c.verdict == XmlNesting::Fits) << c.text.substr(0, 40);
    }
}

TEST_F(GuiTest, RecordsOfInputScriptRunsAndResourceRequestsStayBounded)
{
    // A long session injects input every frame and asks for many files: the layer may keep
    // only its latest records, never all of them.
    const int many = 100000;
    for (int i = 0; i < many; ++i) gui.injectChar(static_cast<uint32_t>(i));
    for (int i = 0; i < 2000; ++i) gui.executeAppScriptFile("s" + std::to_string(i) + ".lua");
    // These requests still have to be recorded, up to the same bound as the other records.
    for (int i = 0; i < 2000; ++i) zeph::loadResFile(("none/" + std::to_string(i)).c_str(), 0);
    const auto& inputs = gui.getInjectedInputs();
    const auto& runs = gui.getScriptRuns();
    const std::vector<zeph::ResourceRequest> requests = zeph::GetResourceRequests();
    ASSERT_FALSE(inputs.empty());
    ASSERT_FALSE(runs.empty());
    ASSERT_FALSE(requests.empty());
    EXPECT_LE(inputs.size(), 1000u);
    EXPECT_LE(runs.size(), 1000u);
    EXPECT_LE(requests.size(), 1000u);
    // The first value of a character record is the character itself, here the loop counter; the
    // last two records prove that the newest entries are kept and in order.
    EXPECT_EQ(inputs.back().values[0], many - 1);  // the latest are the ones kept, in order
    EXPECT_EQ(inputs[inputs.size() - 2].values[0], many - 2);
    EXPECT_EQ(runs.back().file, "s1999.lua");
    EXPECT_EQ(requests.back().name, "none/1999");
}

TEST_F(GuiTest, FilesComeFromThePackWhenAskedTo)
{
    ASSERT_TRUE(WriteZip(m_strWork + "data/gamedata.q7p",
                         {{"config.xml", "<GuiConfig><Window name='FromPack' x='0' y='0' width='1' height='1'/></GuiConfig>"}}));
    // An empty loose file with the requested name: only reading the pack can produce the window.
    WriteFile(m_strWork + "Config.xml", "<GuiConfig/>");
    gui.setReadFromPack(true);
    // The name is given without the extension that the file on disk has.
    gui.setReadPackName("data/gamedata");
    // Asks for Config.xml while the pack's entry is config.xml, so the difference in case must not
    // matter.
    ASSERT_TRUE(gui.loadConfig("Config.xml"));
    EXPECT_NE(WindowManager::getSingleton().getWindow("FromPack"), nullptr);
}

TEST_F(GuiTest, MouseInputIsConsumedOverVisibleWindowsOnly)
{
    WindowManager& windows = WindowManager::getSingleton();
    // Covers x from 100 up to 300 and y from 100 up to 200, with the upper ends excluded.
    windows.createWindow("Panel", 100, 100, 200, 100);
    windows.createWindow("Hidden", 0, 0, 50, 50)->setVisible(false);
    EXPECT_EQ(windows.createWindow("Panel", 0, 0, 1, 1), nullptr) << "names are unique";

    struct Case {
        float x, y;
        bool consumed;
    };
    const Case cases[] = {
        {150, 150, true}, {100, 100, true}, {299.5f, 199.5f, true},  // inside, edges included at top left
        {300, 150, false}, {150, 200, false},                       // right and bottom edges are outside
        {10, 10, false},                                             // over the hidden window
        {500, 500, false},
    };
    for (const Case& c : cases) {
        // The position has to come first: buttons and the wheel carry no coordinates and are
        // judged by the last one injected.
        EXPECT_EQ(gui.injectMousePosition(c.x, c.y), c.consumed) << c.x << "," << c.y;
        EXPECT_EQ(gui.injectMouseButtonDown(LeftButton), c.consumed);
        EXPECT_EQ(gui.injectMouseButtonUp(LeftButton), c.consumed);
        EXPECT_EQ(gui.injectMouseWheelChange(1.0f), c.consumed);
    }
    EXPECT_FALSE(gui.injectMouseButtonDown(7)) << "no such button";
    windows.getWindow("Panel")->setVisible(false);
    // The same point was consumed while the window was visible.
    EXPECT_FALSE(gui.injectMousePosition(150, 150));

    const auto& log = gui.getInjectedInputs();
    ASSERT_FALSE(log.empty());
    // The oldest record is the position of the first row, so the log keeps the order of injection.
    EXPECT_EQ(log.front().op, "MousePosition");
    EXPECT_EQ(log.front().values[0], 150);
    EXPECT_TRUE(log.front().consumed);
}

TEST_F(GuiTest, KeysGoToTheFocusedWindowWhenItTakesKeys)
{
    WindowManager& windows = WindowManager::getSingleton();
    windows.createWindow("Edit", 0, 0, 100, 20)->setAcceptsKeys(true);
    windows.createWindow("Label", 0, 100, 100, 20);

    // A refused key is recorded as well, which matters for the index used at the end.
    EXPECT_FALSE(gui.injectKeyDown(0, 1, 0x21, 'a')) << "no focus yet";
    gui.injectMousePosition(10, 10);
    // The click sets the focus; moving the mouse there is only what decides which window gets it.
    gui.injectMouseButtonDown(LeftButton);
    EXPECT_EQ(gui.getFocusWindow(), windows.getWindow("Edit"));
    EXPECT_TRUE(gui.injectKeyDown(8, 1, 0x21, 'A'));
    // A character outside ASCII, which must be accepted like any other.
    EXPECT_TRUE(gui.injectChar(0x4E2D));
    EXPECT_TRUE(gui.injectKeyUp(0, 2, 0x21, 'a'));
    windows.getWindow("Edit")->setVisible(false);
    EXPECT_FALSE(gui.injectChar('a')) << "a hidden window takes no keys";
    windows.getWindow("Edit")->setVisible(true);

    // Lies inside the label, which covers y from 100 up to 120.
    gui.injectMousePosition(10, 110);
    gui.injectMouseButtonDown(LeftButton);
    EXPECT_FALSE(gui.injectKeyDown(0, 1, 0x21, 'a')) << "the label takes no keys";
    gui.injectMousePosition(500, 500);
    gui.injectMouseButtonDown(LeftButton);
    EXPECT_EQ(gui.getFocusWindow(), nullptr) << "a click outside every window drops the focus";
    EXPECT_FALSE(gui.injectImeLangChanged(1, 2));

    // The fourth record: the refused key, the position and the click come before it. Its values
    // follow the order of the call's arguments.
    const InjectedInput& keyDown = gui.getInjectedInputs()[3];
    EXPECT_EQ(keyDown.op, "KeyDown");
    EXPECT_EQ(keyDown.values[0], 8);
    EXPECT_EQ(keyDown.values[2], 0x21);
    EXPECT_EQ(keyDown.values[3], 'A');
}

TEST_F(GuiTest, TimePulseAddsSecondsAndRefusesBadValues)
{
    EXPECT_TRUE(gui.injectTimePulse(0.016f));
    EXPECT_TRUE(gui.injectTimePulse(0.0f));
    EXPECT_FALSE(gui.injectTimePulse(-1.0f));
    // NaN is false in every ordered comparison, so a plain test for less than zero would let it
    // through.
    EXPECT_FALSE(gui.injectTimePulse(NAN));
    EXPECT_FALSE(gui.injectTimePulse(INFINITY));
    // Only the first pulse adds time; had a refused value been added, the sum would be negative,
    // NaN or infinite. The tolerance covers the rounding of 0.016f.
    EXPECT_NEAR(gui.getElapsedTime(), 0.016, 1e-6);
}

namespace {
// Global because the runner is a plain function and has no object to store its calls in.
std::vector<std::string> g_ran;
// Notes each call, then succeeds only if a manager was passed on and the file is not the one
// chosen to fail, so both outcomes can be seen.
bool RecordingRunner(ScriptManager* manager, const std::string& file, const std::string& group)
{
    g_ran.push_back(file + "|" + group);
    return manager != nullptr && file != "fails.lua";
}
}  // namespace

TEST_F(GuiTest, AppScriptsRunThroughTheScriptManagerOrAreRecorded)
{
    EXPECT_FALSE(gui.executeAppScriptFile("mainUI.lua")) << "started without a script manager";
    // The attempt is recorded even though nothing could run; ran tells the two cases apart.
    ASSERT_EQ(gui.getScriptRuns().size(), 1u);
    EXPECT_FALSE(gui.getScriptRuns()[0].ran);

    g_ran.clear();
    // Only its address is used, as a non-null manager. The runner compares the pointer with null
    // and does not look behind it.
    int stand_in = 0;
    gui.setScriptManager(reinterpret_cast<ScriptManager*>(&stand_in));
    gui.setScriptFileRunner(&RecordingRunner);
    // An empty group must reach the runner as an empty string, recorded as \"mainUI.lua|\".
    EXPECT_TRUE(gui.executeAppScriptFile("mainUI.lua", ""));
    EXPECT_FALSE(gui.executeAppScriptFile("fails.lua", "group"));
    EXPECT_EQ(g_ran, (std::vector<std::string>{"mainUI.lua|", "fails.lua|group"}));
    // The attempt made without a manager is still the first entry, so the two real runs are at 1
    // and 2.
    ASSERT_EQ(gui.getScriptRuns().size(), 3u);
    EXPECT_TRUE(gui.getScriptRuns()[1].ran && gui.getScriptRuns()[1].ok);
    // A script that was started but failed counts as ran without being ok.
    EXPECT_TRUE(gui.getScriptRuns()[2].ran && !gui.getScriptRuns()[2].ok);

    zeph::system_uninit();  // the GUI forgets windows, records and the manager
    EXPECT_TRUE(gui.getScriptRuns().empty());
    // The manager pointer leads to a local variable of this test, so it must not stay behind in
    // the singleton.
    EXPECT_EQ(gui.getScriptManager(), nullptr);
}
