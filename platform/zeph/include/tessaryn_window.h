#pragma once
// GUI windows: named rectangles in screen pixels. A visible window under the mouse takes the
// mouse input; the window clicked last holds the keyboard focus.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "zeph_records.h"

namespace Tessaryn {

class Window {
public:
    Window(std::string name, float x, float y, float width, float height)
        : m_strName(std::move(name)), m_fX(x), m_fY(y), m_fWidth(width), m_fHeight(height)
    {
    }

    const std::string& getName() const { return m_strName; }
    float getX() const { return m_fX; }
    float getY() const { return m_fY; }
    float getWidth() const { return m_fWidth; }
    float getHeight() const { return m_fHeight; }
    void setVisible(bool visible) { m_bVisible = visible; }
    bool isVisible() const { return m_bVisible; }
    // Whether key and character input reach this window while it has the focus.
    void setAcceptsKeys(bool on) { m_bAcceptsKeys = on; }
    bool acceptsKeys() const { return m_bAcceptsKeys; }
    // Left and top edges inside, right and bottom edges outside.
    bool contains(float x, float y) const;

private:
    std::string m_strName;
    float m_fX, m_fY, m_fWidth, m_fHeight;
    bool m_bVisible = true;
    bool m_bAcceptsKeys = false;
};

class WindowManager {
public:
    static WindowManager& getSingleton();

    // Null (and a log line) for an empty or already used name, or a negative size.
    Window* createWindow(const std::string& name, float x, float y, float width, float height);
    Window* getWindow(const std::string& name) const;
    void destroyAllWindows();
    // The visible window on top at the point (the one created last), or null.
    Window* getWindowAt(float x, float y) const;
    int getWindowCount() const { return static_cast<int>(m_vWindows.size()); }

    // A window layout: an XML file read through the GUI's file source, root <GUILayout>, whose
    // <Window> entries (as in the configuration) are created with the prefix before each name.
    // userRef is the script's reference handed to the layout's handlers. The first window
    // created, or null (with a log line) when the file is missing or malformed or made none.
    struct LayoutLoad {
        std::string file;
        int userRef;
        int windows;  // windows created
    };
    Window* loadAppWindow(const std::string& file, const std::string& prefix, const std::string& resourceGroup,
                          int userRef);
    // The latest loads only, oldest first.
    const std::deque<LayoutLoad>& getLayoutLoads() const { return m_vLayoutLoads.Items(); }
    void clearLayoutLoads() { m_vLayoutLoads.Clear(); }

private:
    std::vector<std::unique_ptr<Window>> m_vWindows;  // in creation order, for the topmost
    // The same windows by name: a file of many windows is read in linear time.
    std::unordered_map<std::string, Window*> m_mByName;
    zeph::RecentRecords<LayoutLoad> m_vLayoutLoads;
};

}  // namespace Tessaryn
