#pragma once
// The mouse's game behaviour: animated cursor files loaded once and applied through the game
// window, the cursor clip, the drag-selection rectangle, and every frame the highlight of the
// unit under the cursor (outline, selection circle, cursor shape, script events). Main thread
// only.
#include <cstdint>
#include <map>

#include "types/EngineString.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "windows.h"

// Cursor files the hover and the targeting apply.
constexpr const char* kSkillCursorFile = "data/cursor/Skill.ani";
constexpr const char* kNormalCursorFile = "data\\cursor\\Normal_New.ani";
constexpr const char* kTargetCursorFile = "data\\cursor\\target.ani";
// Colour of the drag rectangle (ARGB).
constexpr uint32_t kDragRectColour = 0xFF00FF00;

class CCursorController {
public:
    CCursorController() = default;
    ~CCursorController();
    CCursorController(const CCursorController&) = delete;
    CCursorController& operator=(const CCursorController&) = delete;

    // Sets the skill-cursor flag (1 only for exactly kSkillCursorFile), loads the file once
    // from the work folder (a failure is remembered as well) and, when it loaded, remembers it
    // and posts it to the game window. A null name is refused.
    void SetCursorFile(const char* fileName);
    // The remembered cursor file again (window focus, click).
    void ReapplyCursor();
    // Every cached cursor destroyed, the cache emptied.
    void DestroyCursors();
    // The window procedure's record of the cursor it applied.
    void SetCursorHandle(HCURSOR cursor) { m_hCursor = cursor; }
    HCURSOR GetCursorHandle() const { return m_hCursor; }
    const String& GetCursorFile() const { return m_strCursorFile; }

    // Drag rectangle: the top corner starts a drag with both corners; the bottom corner moves
    // the second one, and state 0 ends the drag and clears all corners.
    void SetDragTopPos(int x0, int y0, int x1, int y1);
    void SetDragBottomPos(int x1, int y1, int state);
    int GetDragState() const { return m_nDragState; }
    // From the render callback: the rectangle while a drag is on.
    void DrawDragRect() const;

    void SetHeroEdgeMode(int mode) { m_nHeroEdgeMode = mode; }
    int GetHeroEdgeMode() const { return m_nHeroEdgeMode; }
    // Stores the mode, then outlines the registry's units by it: 0 takes every outline off, 1
    // gives each shown hero the faint outline; any other mode changes no outline.
    void SwitchHeroEdges(int mode);
    void SetControlUnitId(uint64_t id) { m_nControlUnitId = id; }
    uint64_t GetControlUnitId() const { return m_nControlUnitId; }

    // Once per frame while the terrain is ready: highlights the unit under the mouse.
    void UpdateHover();
    uint64_t GetHoveredUnitId() const { return ::GetHoveredUnitId(); }

private:
    void SetHovered(uint64_t id);
    // Takes the highlight off the unit and tells the scripts; setCursor first restores the
    // normal cursor when the skill cursor is not shown.
    void ReleaseUnit(class CPlayer* unit, bool restoreCursor);

    int m_nDragState = 0;
    int m_nX0 = 0, m_nY0 = 0, m_nX1 = 0, m_nY1 = 0;
    int m_nHeroEdgeMode = 0;
    HCURSOR m_hCursor = nullptr;
    String m_strCursorFile;
    uint64_t m_nControlUnitId = 0;
    std::map<String, HCURSOR, StringByteLess> m_mapCursors;
};

// The controller, created on first use.
CCursorController* GetCursorController();
// Whether it exists, without creating it.
bool CursorControllerExists();
// Deletes it (the world object's destructor).
void DestroyCursorController();

// The system arrow (the mouse released).
void SetArrowCursor();
// Confines the mouse to the window's client area, 8 pixels short on the right and 5 at the
// bottom. A null window is refused.
bool ClipCursorToWindow(HWND window);
// Once per frame: one outline-flash step of every unit the last render drew.
void UpdateEdgeFlashes();
// Installs the cursor's steps into the world's per-frame and render calls.
