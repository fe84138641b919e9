/*
 * Owns the GUI's windows and finds them by name or by point. Creation order doubles as stacking
 * order, and the name map holds bare pointers into the owning list, so both must change together.
 */
#include "tessaryn_window.h"

#include "zeph_log.h"

namespace Tessaryn {

bool Window::contains(float x, float y) const
{
    // Right and bottom edges are outside: x 10 with width 20 covers 10 up to but not including 30,
    // so touching windows never share a point.
    return x >= m_fX && y >= m_fY && x < m_fX + m_fWidth && y < m_fY + m_fHeight;
}

WindowManager& WindowManager::getSingleton()
{
    static WindowManager manager;
    return manager;
}

Window* WindowManager::createWindow(const std::string& name, float x, float y, float width, float height)
{
    if (name.empty() || getWindow(name)) {
        zeph::EngineLog("GUI window refused: name '%s' empty or in use", name.c_str());
        return nullptr;
    }
    // The negated test refuses NaN too. A size of 0 is allowed, but such a window contains no
    // point.
    if (!(width >= 0) || !(height >= 0)) {
        zeph::EngineLog("GUI window refused: '%s' has a negative size", name.c_str());
        return nullptr;
    }
    m_vWindows.push_back(std::make_unique<Window>(name, x, y, width, height));
    m_mByName[name] = m_vWindows.back().get();
    return m_vWindows.back().get();
}

Window* WindowManager::getWindow(const std::string& name) const
{
    const auto found = m_mByName.find(name);
    return found == m_mByName.end() ? nullptr : found->second;
}

void WindowManager::destroyAllWindows()
{
    m_mByName.clear();
    m_vWindows.clear();
}

Window* WindowManager::getWindowAt(float x, float y) const
{
    // Searched from the newest backwards, so the window created last wins where several overlap.
    for (auto it = m_vWindows.rbegin(); it != m_vWindows.rend(); ++it)
        if ((*it)->isVisible() && (*it)->contains(x, y)) return it->get();
    return nullptr;
}

}  // namespace Tessaryn
