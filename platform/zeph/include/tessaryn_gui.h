#pragma once
// The GUI system: its configuration, application scripts, input injection, the time pulse and
// the main rendering surface's events.
//
// Configuration file (loadConfig), an XML document:
//   <GuiConfig>
//     <Font name="DejaVuSans-20" size="20"/>
//     <Imageset file="imagesets/NewBlood.imageset"/>
//     <Window name="Chat" x="0" y="500" width="300" height="100" visible="1" keys="1"/>
//   </GuiConfig>
// Numbers are decimal; "visible" (default 1) and "keys" (default 0) take 0/1 or false/true.
// An entry with a missing or malformed attribute is skipped with a log line; other elements
// are ignored. GUI files are read from disk under the work folder, or from the pack named by
// setReadPackName while setReadFromPack(true) is in force.
//
// Input: mouse input is consumed when a visible GUI window lies under the mouse position; a
// button press gives the focus to the window under the mouse (none outside every window); key
// and character input is consumed while the focused window is visible and accepts keys.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tessaryn_font.h"
#include "tessaryn_geometry.h"
#include "tessaryn_image.h"
#include "tessaryn_window.h"
#include "zeph_records.h"

class ScriptManager;

namespace Tessaryn {

struct EventArgs {
    mutable bool handled = false;
};
using Subscriber = std::function<bool(const EventArgs&)>;

class RenderingSurface {
public:
    static const char* const EventRenderStarted;

    // A connection id (above 0) to unsubscribe with.
    int subscribeEvent(const std::string& name, Subscriber subscriber);
    bool unsubscribeEvent(int connection);
    // Calls the event's subscribers in subscription order; returns how many were called.
    int fireEvent(const std::string& name, const EventArgs& args);
    void removeAllEvents() { m_vSubscriptions.clear(); }

private:
    struct Subscription {
        int id;
        std::string name;
        Subscriber subscriber;
    };
    std::vector<Subscription> m_vSubscriptions;
    int m_nNextId = 1;
};

enum MouseButton { LeftButton = 0, RightButton = 1, MiddleButton = 2, MouseButtonCount = 3 };

// One injected input, as a test reads it back.
struct InjectedInput {
    std::string op;      // the inject operation's name without "inject"
    double values[4];    // its arguments in order, unused ones 0
    bool consumed;
};

// A script file run: through the script manager's runner, or only recorded without one.
struct ScriptRun {
    std::string file;
    std::string resourceGroup;
    bool ran;
    bool ok;
};
using ScriptFileRunner = bool (*)(ScriptManager* manager, const std::string& file, const std::string& group);

class System {
public:
    static System& getSingleton();

    bool loadConfig(const std::string& file);
    // Runs the script through the script manager of system_init. Without a manager or a
    // runner the run is recorded as not run and the result is false.
    bool executeAppScriptFile(const std::string& file, const std::string& resourceGroup = "");
    // The latest runs only (a bounded record), oldest first.
    const std::deque<ScriptRun>& getScriptRuns() const { return m_vScriptRuns.Items(); }
    void setScriptManager(ScriptManager* manager) { m_pScriptManager = manager; }
    ScriptManager* getScriptManager() const { return m_pScriptManager; }
    void setScriptFileRunner(ScriptFileRunner runner) { m_pRunner = runner; }

    void setReadFromPack(bool on) { m_bReadFromPack = on; }
    bool getReadFromPack() const { return m_bReadFromPack; }
    void setReadPackName(const std::string& name) { m_strPackName = name; }
    const std::string& getReadPackName() const { return m_strPackName; }
    // A GUI file's text through the current source (disk or pack); false when missing, and (with
    // a log line) when the name leaves the work folder.
    bool readFile(const std::string& file, std::string& text) const;

    // Mouse position in screen pixels.
    bool injectMousePosition(float x, float y);
    bool injectMouseButtonDown(int button);
    bool injectMouseButtonUp(int button);
    // One notch of the wheel is 1.0.
    bool injectMouseWheelChange(float delta);
    // modifiers: the held modifier bits; kind: 1 press, 4 auto-repeat, 2 release.
    bool injectKeyDown(uint32_t modifiers, int kind, int keyCode, uint32_t character);
    bool injectKeyUp(uint32_t modifiers, int kind, int keyCode, uint32_t character);
    bool injectChar(uint32_t character);
    bool injectImeLangChanged(uintptr_t wParam, intptr_t lParam);
    // Seconds since the last pulse; a negative or non-finite value is refused.
    bool injectTimePulse(float seconds);
    double getElapsedTime() const { return m_dElapsed; }

    float getMouseX() const { return m_fMouseX; }
    float getMouseY() const { return m_fMouseY; }
    Window* getFocusWindow() const;
    // The latest injected inputs only (a bounded record), oldest first.
    const std::deque<InjectedInput>& getInjectedInputs() const { return m_vInjected.Items(); }
    void clearInjectedInputs() { m_vInjected.Clear(); }

    RenderingSurface& getMainSurface() { return m_MainSurface; }
    // The size of the main render window in pixels.
    void setDisplaySize(float width, float height);
    float getDisplayWidth() const { return m_fDisplayWidth; }
    float getDisplayHeight() const { return m_fDisplayHeight; }
    // Draws the GUI for one frame: empties the frame's overlay and fires EventRenderStarted on
    // the main surface, whose handlers draw geometry buffers into the overlay.
    int renderFrame();
    // The overlay of the frame being rendered. Past kMaxOverlayItems in one frame further items
    // are dropped and counted, so a script drawing in a loop cannot grow it without end.
    static constexpr size_t kMaxOverlayItems = 65536;
    void addOverlayItem(const OverlayItem& item);
    std::vector<OverlayItem> takeOverlay() { return std::move(m_vOverlay); }
    const std::vector<OverlayItem>& getOverlay() const { return m_vOverlay; }
    // Hands the frame's overlay over in exchange for a spare vector, whose storage the next
    // frame reuses.
    void swapOverlay(std::vector<OverlayItem>& spare) { m_vOverlay.swap(spare); }
    size_t getDroppedOverlayItems() const { return m_nDroppedOverlay; }

    // Back to the start-up state: no windows, fonts, subscriptions, records or pack reading.
    void reset();

private:
    System() = default;
    bool record(const char* op, bool consumed, double a = 0, double b = 0, double c = 0, double d = 0);
    bool mouseOverWindow() const;
    bool keysConsumed() const;

    ScriptManager* m_pScriptManager = nullptr;
    ScriptFileRunner m_pRunner = nullptr;
    zeph::RecentRecords<ScriptRun> m_vScriptRuns;
    bool m_bReadFromPack = false;
    std::string m_strPackName;
    float m_fMouseX = 0, m_fMouseY = 0;
    bool m_bButtons[MouseButtonCount] = {false, false, false};
    std::string m_strFocus;
    double m_dElapsed = 0;
    zeph::RecentRecords<InjectedInput> m_vInjected;
    RenderingSurface m_MainSurface;
    float m_fDisplayWidth = 0, m_fDisplayHeight = 0;
    std::vector<OverlayItem> m_vOverlay;
    size_t m_nDroppedOverlay = 0;
};

}  // namespace Tessaryn
