/*
 * Runs the GUI's central state: configuration and layout loading, script runs, input, events and
 * the overlay of each frame. XML files go through System::readFile and ReadGuiXml, and their
 * entries become fonts, windows and imagesets in the respective managers. Injected input is tested
 * against the windows, recorded, and answered with whether the GUI consumed it. renderFrame
 * empties the overlay and fires the render event, during which handlers can draw buffers into it.
 * reset returns the singletons to an empty state.
 */
#include "tessaryn_gui.h"
#include "zeph_number.h"

#include <rapidxml/rapidxml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "zeph_log.h"
#include "zeph_pack.h"
#include "zeph_path.h"
#include "zeph_system.h"
#include "zeph_xml.h"
#include "tessaryn_xml_file.h"

#include "ScriptManager.h"

namespace Tessaryn {
namespace {

// The runner is a replaceable function, and this one forwards to the script manager; System starts
// with it and reset puts it back.
ScriptFileRunner DefaultRunner()
{
    return [](ScriptManager* manager, const std::string& file, const std::string& group) {
        return manager->executeScriptFile(file, group);
    };
}

// Null, meaning a missing attribute, counts as a failed parse, so callers can pass Attr results
// directly.
bool ParseNumber(const char* text, float& out)
{
    return text && zeph::ParseFiniteFloat(text, out);
}

// Accepts exactly 1, true, 0 and false, in lower case. The text must not be null, so callers test
// for the attribute first.
bool ParseFlag(const char* text, bool& out)
{
    if (!std::strcmp(text, "1") || !std::strcmp(text, "true")) {
        out = true;
        return true;
    }
    if (!std::strcmp(text, "0") || !std::strcmp(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

// Deeper XML nesting than any configuration needs.
constexpr int kMaxXmlDepth = 64;

const char* Attr(rapidxml::xml_node<>* node, const char* name) { return XmlAttr(node, name); }

void LoadImageset(rapidxml::xml_node<>* node)
{
    const char* file = Attr(node, "file");
    if (!file || !*file) {
        zeph::EngineLog("GUI config: imageset entry without a file skipped");
        return;
    }
    ImagesetManager::getSingleton().createImageset(file);
}

void LoadFont(rapidxml::xml_node<>* node)
{
    const char* name = Attr(node, "name");
    float size = 0;
    if (!name || !ParseNumber(Attr(node, "size"), size)) {
        zeph::EngineLog("GUI config: font entry without a name or a valid size skipped");
        return;
    }
    // An empty or repeated name and a size of 0 or less pass the check above but are refused by
    // createFont.
    FontManager::getSingleton().createFont(name, size);
}

// Position and size are required, while visible and keys are optional and default to true and
// false. A malformed optional flag still drops the whole entry. The prefix is put before the name,
// so one layout can be loaded several times under different prefixes.
Window* LoadWindow(rapidxml::xml_node<>* node, const std::string& prefix = "")
{
    const char* name = Attr(node, "name");
    float area[4];
    const char* keys[4] = {"x", "y", "width", "height"};
    bool ok = name != nullptr;
    // Stops at the first bad number; area is read only when all four were filled.
    for (int i = 0; ok && i < 4; ++i) ok = ParseNumber(Attr(node, keys[i]), area[i]);
    bool visible = true, acceptsKeys = false;
    if (ok && Attr(node, "visible")) ok = ParseFlag(Attr(node, "visible"), visible);
    if (ok && Attr(node, "keys")) ok = ParseFlag(Attr(node, "keys"), acceptsKeys);
    if (!ok) {
        zeph::EngineLog("GUI config: window entry '%s' with a missing or malformed attribute skipped",
                        name ? name : "");
        return nullptr;
    }
    Window* w = WindowManager::getSingleton().createWindow(prefix + name, area[0], area[1], area[2], area[3]);
    if (!w) return nullptr;
    w->setVisible(visible);
    w->setAcceptsKeys(acceptsKeys);
    return w;
}

}  // namespace

// The text belongs to the parsed document and must not be used after it is gone.
const char* XmlAttr(rapidxml::xml_node<>* node, const char* name)
{
    rapidxml::xml_attribute<>* a = node->first_attribute(name);
    return a ? a->value() : nullptr;
}

rapidxml::xml_node<>* ReadGuiXml(const std::string& file, const char* rootName, const char* what,
                                 std::vector<char>& buffer, rapidxml::xml_document<>& doc)
{
    std::string text;
    if (!System::getSingleton().readFile(file, text)) {
        zeph::EngineLog("%s not found: %s", what, file.c_str());
        return nullptr;
    }
    // rapidxml nodes point into the text they were parsed from, which is why the caller supplies
    // the buffer and the document.
    if (!zeph::ParseXmlText(text.data(), text.size(), kMaxXmlDepth, what, file, buffer, doc)) return nullptr;
    rapidxml::xml_node<>* root = doc.first_node(rootName);
    if (!root) zeph::EngineLog("%s refused: %s has no %s element", what, file.c_str(), rootName);
    return root;
}

const char* const RenderingSurface::EventRenderStarted = "RenderStarted";

int RenderingSurface::subscribeEvent(const std::string& name, Subscriber subscriber)
{
    // An empty function is refused with 0, since calling it in fireEvent would throw.
    if (!subscriber) return 0;
    const int id = m_nNextId++;
    m_vSubscriptions.push_back({id, name, std::move(subscriber)});
    return id;
}

bool RenderingSurface::unsubscribeEvent(int connection)
{
    for (auto it = m_vSubscriptions.begin(); it != m_vSubscriptions.end(); ++it) {
        if (it->id == connection) {
            m_vSubscriptions.erase(it);
            return true;
        }
    }
    return false;
}

int RenderingSurface::fireEvent(const std::string& name, const EventArgs& args)
{
    // A handler may subscribe or unsubscribe while the event runs.
    const std::vector<Subscription> current = m_vSubscriptions;
    int called = 0;
    for (const Subscription& s : current) {
        if (s.name != name) continue;
        s.subscriber(args);
        ++called;
    }
    return called;
}

System& System::getSingleton()
{
    static System system;
    // The static initialiser runs once, so later calls do not overwrite a runner that was set in
    // between.
    static const bool runnerSet = (system.m_pRunner = DefaultRunner(), true);
    (void)runnerSet;
    return system;
}

// Takes the whole file either from the pack or from the work folder, never trying one after the
// other. text is changed only on success.
bool System::readFile(const std::string& file, std::string& text) const
{
    if (m_bReadFromPack) {
        ref_ptr<FileMemStream> data = zeph::readFromPack(m_strPackName.c_str(), file.c_str());
        if (!data) return false;
        text.assign(data->Data(), static_cast<size_t>(data->Size()));
        return true;
    }
    // GUI files are named by the configuration, layouts and scripts: none is opened outside the
    // work folder.
    std::string name;
    // Only the name this check hands back is opened below, not the one that was passed in.
    if (!zeph::NameInsideWorkFolder(file, name)) {
        zeph::EngineLog("GUI file refused: %s leaves the work folder", file.c_str());
        return false;
    }
    std::ifstream in(zeph::WorkPath(name), std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Entries are handled in file order, so of two windows with one name the first stays, and later
// windows lie above earlier ones for the mouse. A bad entry is skipped without failing the load;
// false means that the file or its root element could not be read.
bool System::loadConfig(const std::string& file)
{
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    rapidxml::xml_node<>* root = ReadGuiXml(file, "GuiConfig", "GUI config", buffer, doc);
    if (!root) return false;
    for (rapidxml::xml_node<>* n = root->first_node(); n; n = n->next_sibling()) {
        if (!std::strcmp(n->name(), "Font"))
            LoadFont(n);
        else if (!std::strcmp(n->name(), "Window"))
            LoadWindow(n);
        else if (!std::strcmp(n->name(), "Imageset"))
            LoadImageset(n);
    }
    return true;
}

// Creates a window for each Window element directly under the root and returns the first one made.
// Entries that fail are skipped, so the result is null only if none succeeded.
Window* WindowManager::loadAppWindow(const std::string& file, const std::string& prefix,
                                     const std::string& /*resourceGroup*/, int userRef)
{
    LayoutLoad load{file, userRef, 0};
    Window* first = nullptr;
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    if (rapidxml::xml_node<>* root = ReadGuiXml(file, "GUILayout", "GUI layout", buffer, doc)) {
        for (rapidxml::xml_node<>* n = root->first_node("Window"); n; n = n->next_sibling("Window")) {
            Window* w = LoadWindow(n, prefix);
            if (!w) continue;
            if (!first) first = w;
            ++load.windows;
        }
        if (!first) zeph::EngineLog("GUI layout %s made no window", file.c_str());
    }
    // Failed loads are recorded too, with a window count of 0.
    m_vLayoutLoads.Add(load);
    return first;
}

// Returns false both when the script fails and when it could not be started; the recorded ran flag
// tells the two apart.
bool System::executeAppScriptFile(const std::string& file, const std::string& resourceGroup)
{
    ScriptRun run{file, resourceGroup, false, false};
    if (m_pScriptManager && m_pRunner) {
        run.ran = true;
        run.ok = m_pRunner(m_pScriptManager, file, resourceGroup);
    } else {
        zeph::EngineLog("GUI script %s not run: no script manager", file.c_str());
    }
    // Added after the run, so a script started from within this one is recorded before it.
    m_vScriptRuns.Add(run);
    return run.ok;
}

// Hands the consumed flag back so that the inject methods can log and answer in one step.
bool System::record(const char* op, bool consumed, double a, double b, double c, double d)
{
    m_vInjected.Add({op, {a, b, c, d}, consumed});
    return consumed;
}

bool System::mouseOverWindow() const
{
    return WindowManager::getSingleton().getWindowAt(m_fMouseX, m_fMouseY) != nullptr;
}

Window* System::getFocusWindow() const
{
    // Focus is kept as a name and looked up each time, so a destroyed window yields null instead
    // of a stale pointer.
    return m_strFocus.empty() ? nullptr : WindowManager::getSingleton().getWindow(m_strFocus);
}

// Keys belong to the GUI only while the focus window exists, is visible and accepts keys;
// otherwise they are left to the caller.
bool System::keysConsumed() const
{
    const Window* w = getFocusWindow();
    return w && w->isVisible() && w->acceptsKeys();
}

bool System::injectMousePosition(float x, float y)
{
    // The position is stored first because the hit test reads it, as do later button and wheel
    // calls that bring no position of their own.
    m_fMouseX = x;
    m_fMouseY = y;
    return record("MousePosition", mouseOverWindow(), x, y);
}

bool System::injectMouseButtonDown(int button)
{
    // An unknown button is recorded as not consumed and touches neither the button array nor the
    // focus.
    if (button < 0 || button >= MouseButtonCount) return record("MouseButtonDown", false, button);
    m_bButtons[button] = true;
    Window* w = WindowManager::getSingleton().getWindowAt(m_fMouseX, m_fMouseY);
    // A press outside every visible window clears the focus, so the keys that follow are no longer
    // consumed.
    m_strFocus = w ? w->getName() : std::string();
    return record("MouseButtonDown", w != nullptr, button);
}

bool System::injectMouseButtonUp(int button)
{
    if (button < 0 || button >= MouseButtonCount) return record("MouseButtonUp", false, button);
    m_bButtons[button] = false;
    return record("MouseButtonUp", mouseOverWindow(), button);
}

bool System::injectMouseWheelChange(float delta) { return record("MouseWheelChange", mouseOverWindow(), delta); }

bool System::injectKeyDown(uint32_t modifiers, int kind, int keyCode, uint32_t character)
{
    return record("KeyDown", keysConsumed(), modifiers, kind, keyCode, character);
}

bool System::injectKeyUp(uint32_t modifiers, int kind, int keyCode, uint32_t character)
{
    return record("KeyUp", keysConsumed(), modifiers, kind, keyCode, character);
}

bool System::injectChar(uint32_t character) { return record("Char", keysConsumed(), character); }

bool System::injectImeLangChanged(uintptr_t wParam, intptr_t lParam)
{
    return record("ImeLangChanged", false, static_cast<double>(wParam), static_cast<double>(lParam));
}

bool System::injectTimePulse(float seconds)
{
    // A NaN or infinite pulse would spoil the running total for good; the negated comparison
    // catches NaN and negative values, isfinite the rest.
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        zeph::EngineLog("GUI time pulse refused: %g s", seconds);
        return false;
    }
    m_dElapsed += seconds;
    return true;
}

void System::setDisplaySize(float width, float height)
{
    m_fDisplayWidth = width;
    m_fDisplayHeight = height;
}

// Returns how many handlers ran. The overlay stays readable until the next frame starts.
int System::renderFrame()
{
    m_vOverlay.clear();
    m_nDroppedOverlay = 0;
    return m_MainSurface.fireEvent(RenderingSurface::EventRenderStarted, EventArgs());
}

void System::addOverlayItem(const OverlayItem& item)
{
    // Items beyond the limit are counted and dropped, so those added first are the ones kept.
    if (m_vOverlay.size() >= kMaxOverlayItems) {
        ++m_nDroppedOverlay;
        return;
    }
    m_vOverlay.push_back(item);
}

void System::reset()
{
    WindowManager::getSingleton().destroyAllWindows();
    FontManager::getSingleton().destroyAllFonts();
    ImagesetManager::getSingleton().destroyAllImagesets();
    Renderer::getSingleton().destroyAllGeometryBuffers();
    // Overlay items hold bare pointers to images of the imagesets just destroyed, so they have to
    // go as well.
    m_vOverlay.clear();
    m_nDroppedOverlay = 0;
    m_MainSurface.removeAllEvents();
    m_pScriptManager = nullptr;
    // getSingleton sets the runner only once, so it must be restored here.
    m_pRunner = DefaultRunner();
    m_vScriptRuns.Clear();
    m_bReadFromPack = false;
    m_strPackName.clear();
    m_fMouseX = m_fMouseY = 0;
    for (bool& b : m_bButtons) b = false;
    m_strFocus.clear();
    m_dElapsed = 0;
    m_vInjected.Clear();
    m_fDisplayWidth = m_fDisplayHeight = 0;
}

}  // namespace Tessaryn
