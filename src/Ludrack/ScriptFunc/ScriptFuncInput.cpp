// Script globals of input, cursor, camera and UI: the mouse and keyboard, picking under the
// cursor, the drag rectangle, the cursor file, the camera controller and camera 0, screen texts,
// overlay rectangles, the overhead layout and whole GUI layouts.
#include <array>
#include <cctype>
#include <list>
#include <string>
#include <vector>

#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/ViewWindow.h"
#include "Ludrack/view/Picking.h"
#include "units/UnitRelations.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/Log.h"
#include "types/EngineString.h"
#include "types/Colour.h"
#include "script/ScriptBinding.h"
#include "tessaryn_gui.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "Ludrack/view/OverlayRender.h"
#include "units/PlayerMgr.h"
#include "units/UnitInfoKeys.h"
#include "windows.h"
#include "zeph.h"
#include "zeph_path.h"

namespace {

// ---- Input and cursor -------------------------------------------------------------------

// RectDrawSetTopPos(x1, y1, x2, y2): both corners; the rectangle is drawn from now on.
static int RectDrawSetTopPos(lua_State* L)
{
    ScriptArgs args(L);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!args.Exactly(4) || !args.Int32(x1) || !args.Int32(y1) || !args.Int32(x2) || !args.Int32(y2)) return 0;
    GetCursorController()->SetDragTopPos(x1, y1, x2, y2);
    return 0;
}

// RectDrawSetBottomPos(x2, y2, draw): draw 0 clears the whole rectangle.
static int RectDrawSetBottomPos(lua_State* L)
{
    ScriptArgs args(L);
    int32_t x2 = 0, y2 = 0, draw = 0;
    if (!args.Exactly(3) || !args.Int32(x2) || !args.Int32(y2) || !args.Int32(draw)) return 0;
    GetCursorController()->SetDragBottomPos(x2, y2, draw);
    return 0;
}

// GetMouseRectPlayerID(ids, count): the selection becomes the listed non-zero ids. It is
// emptied before any test, so a wrong call leaves no selection.
static int GetMouseRectPlayerID(lua_State* L)
{
    std::list<uint64_t>& selected = CGameObj::Instance()->m_listSelectedUnits;
    selected.clear();
    ScriptArgs args(L);
    if (!args.Exactly(2) || !args.IsNumber(2) || luaex_type(L, 1) != LUA_TTABLE) return 0;
    ForEachScriptUnitId(L, 1, ScriptToInt64(args.ReadNumber(2)), [&selected](uint64_t id) {
        if (id != 0) selected.push_back(id);
    });
    return 0;
}

// SetCursorNew(file, index): the index is read and not used.
static int SetCursorNew(lua_State* L)
{
    ScriptArgs args(L);
    std::string file;
    double index = 0;
    if (!args.Exactly(2) || !args.String(file) || !args.Number(index)) return 0;
    GetCursorController()->SetCursorFile(file.c_str());
    return 0;
}

static int ResizeCursor(lua_State*)
{
    ClipCursorToWindow(g_hGameWnd);
    return 0;
}

// GetSystemMetrics() -> width, height of the game window.
static int GetSystemMetrics(lua_State* L)
{
    ScriptResults out(L);
    out.Number(g_nClientWidth);
    out.Number(g_nClientHeight);
    return out.Count();
}

// GetMousePosition() -> the last cursor position in the game window.
static int GetMousePosition(lua_State* L)
{
    ScriptResults out(L);
    out.Number(g_nMouseX);
    out.Number(g_nMouseY);
    return out.Count();
}

// IsModifierDown(code) -> 1 or 0: 1 Shift, 16 Ctrl, 256 Alt; other codes test key code 0.
static int IsModifierDown(lua_State* L)
{
    ScriptArgs args(L);
    int32_t code = 0;
    if (!args.Int32(code)) return 0;
    const int key = code == 1 ? VK_SHIFT : code == 16 ? VK_CONTROL : code == 256 ? VK_MENU : 0;
    ScriptResults out(L);
    out.Flag(GetKeyState(key) < 0);
    return out.Count();
}

// GetMouseClickButton(vk) -> 1 while that key or button is down, else 0.
static int GetMouseClickButton(lua_State* L)
{
    ScriptArgs args(L);
    int32_t key = 0;
    if (!args.Exactly(1) || !args.Int32(key)) return 0;
    ScriptResults out(L);
    out.Flag(GetAsyncKeyState(key) < 0);
    return out.Count();
}

// Whether the local player may be told which unit lies under the cursor: a hidden unit stays
// unnamed unless the player is the umpire, the unit is friendly or it has been detected.
bool MayNameUnit(uint64_t id)
{
    if (id == 0) return true;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(id);
    if (!unit || unit->GetInfoInt(kStealthKey) != 1) return true;
    return CGameObj::Instance()->m_nUmpireFlag == 1 || IsFriendlyToLocal(id) || unit->GetInfoInt(kDetectedKey) != 0;
}

// MouseScreenToPos(x, y [, mode]) -> unit id (0 for none), ground x, y, z.
static int MouseScreenToPos(lua_State* L)
{
    ScriptArgs args(L);
    if (args.Count() != 2 && args.Count() != 3) return 0;
    int32_t x = 0, y = 0, mode = 0;
    if (!args.Int32(x) || !args.Int32(y)) return 0;
    if (args.HasOptional(3) && !args.Int32(mode)) return 0;
    uint64_t id = 0;
    zeph::Vector3 point;
    PickUnderScreenPoint(x, y, id, point, 0, mode);
    if (!MayNameUnit(id)) id = 0;
    ScriptResults out(L);
    out.Number(static_cast<double>(id));
    out.Number(point.x);
    out.Number(point.y);
    out.Number(point.z);
    return out.Count();
}

// MouseScreenToGroundPos(x, y) -> the ground point under the screen point, (0, 0, 0) for none.
static int MouseScreenToGroundPos(lua_State* L)
{
    ScriptArgs args(L);
    int32_t x = 0, y = 0;
    if (!args.Exactly(2) || !args.Int32(x) || !args.Int32(y)) return 0;
    uint64_t ignored = 0;
    zeph::Vector3 point;
    PickUnderScreenPoint(x, y, ignored, point, 1, kPickOtherCamps);
    ScriptResults out(L);
    out.Number(point.x);
    out.Number(point.y);
    out.Number(point.z);
    return out.Count();
}

// SetInputMethod(on): 1 gives the game window its saved input-method context back; anything
// else detaches the window's context and keeps it for later.
static int SetInputMethod(lua_State* L)
{
    ScriptArgs args(L);
    int32_t on = 0;
    if (!args.Exactly(1) || !args.Int32(on)) return 0;
    CGameObj* world = CGameObj::Instance();
    if (on == 1) {
        ImmAssociateContext(g_hGameWnd, world->m_hInputContext);
    } else if (HIMC detached = ImmAssociateContext(g_hGameWnd, nullptr)) {
        world->m_hInputContext = detached;
    }
    return 0;
}

// ---- Camera -----------------------------------------------------------------------------

static int GetCamera(lua_State* L)
{
    ScriptResults out(L);
    out.Object(zeph::GetCamera(0), "CCamera");
    return out.Count();
}

static int GetCameraEyeNode(lua_State* L)
{
    zeph::CCamera* camera = zeph::GetCamera(0);
    ScriptResults out(L);
    out.Object(camera ? camera->GetEyeNode() : nullptr, "CNode");
    return out.Count();
}

static int GetCameraAtNode(lua_State* L)
{
    zeph::CCamera* camera = zeph::GetCamera(0);
    ScriptResults out(L);
    out.Object(camera ? camera->GetAtNode() : nullptr, "CNode");
    return out.Count();
}

// CheckPosIsInFrustum(x, y, z) -> whether camera 0 sees the point.
static int CheckPosIsInFrustum(lua_State* L)
{
    ScriptArgs args(L);
    zeph::Vector3 point;
    if (!args.Exactly(3) || !args.Float(point.x) || !args.Float(point.y) || !args.Float(point.z)) return 0;
    const zeph::CCamera* camera = zeph::GetCamera(0);
    ScriptResults out(L);
    out.Boolean(camera && camera->GetFrustum().isVisible(point));
    return out.Count();
}

static int PluginCameraSetPause(lua_State* L)
{
    ScriptArgs args(L);
    int32_t value = 0;
    if (!args.Int32(value)) return 0;
    GetCameraCtrl()->SetPause(value);
    return 0;
}

// SetCameraFollowNode(node): follows a scene node; nil stops following. Any other value (a
// GUID block, the world object) is refused: the controller keeps a counted node reference.
static int SetCameraFollowNode(lua_State* L)
{
    ScriptArgs args(L);
    zeph::CNode* node = nullptr;
    if (!args.Node(node, true)) {
        LogPrintf(0, 1, "SetCameraFollowNode: argument is not a scene node");
        return 0;
    }
    GetCameraCtrl()->SetFollowNode(node);
    return 0;
}

// The margins LimitCameraMove adds to the terrain's half extents: minimum x, minimum y,
// maximum x, maximum y.
std::array<int32_t, 4> s_aCameraMargins = {32, 38, -17, -4};

// LimitCameraMoveSetParam(m1, m2, m3, m4): each margin is stored once it has passed its test.
static int LimitCameraMoveSetParam(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(4)) return 0;
    for (int32_t& margin : s_aCameraMargins) {
        int32_t value = 0;
        if (!args.Int32(value)) return 0;
        margin = value;
    }
    return 0;
}

// LimitCameraMove(): the camera may move over the terrain, widened or narrowed by the margins.
static int LimitCameraMove(lua_State*)
{
    const zeph::CHeightMap* heights = GetCurrentHeightMap();
    if (!heights) {
        LogPrintf(0, 1, "LimitCameraMove_L g_pTerrain == NULL");
        return 0;
    }
    if (!CameraCtrlExists()) return 0;
    const float halfW = heights->GetSpanX() / 2;
    const float halfH = heights->GetSpanY() / 2;
    const auto& m = s_aCameraMargins;
    GetCameraCtrl()->SetMoveBounds(zeph::Vector3(m[0] - halfW, m[1] - halfH, -1000000.0f),
                                   zeph::Vector3(m[2] + halfW, m[3] + halfH, 1000000.0f));
    return 0;
}

// ---- UI and overhead display ------------------------------------------------------------

// AddImageString(kind, text, x, y, a5, a6): a screen text line; the last two values go to the
// display as given.
static int AddImageString(lua_State* L)
{
    ScriptArgs args(L);
    int32_t kind = 0, x = 0, y = 0, fifth = 0, sixth = 0;
    std::string text;
    if (!args.Exactly(6) || !args.Int32(kind) || !args.String(text) || !args.Int32(x) || !args.Int32(y) ||
        !args.Int32(fifth) || !args.Int32(sixth))
        return 0;
    CHeadTopMgr::GetInstance()->AddImageString(kind, x, y, text, fifth, sixth);
    return 0;
}

// AddImageStringInPlayer(style, text, unitId): a floating text above the unit.
static int AddImageStringInPlayer(lua_State* L)
{
    ScriptArgs args(L);
    int32_t style = 0;
    std::string text;
    uint64_t unitId = 0;
    if (!args.Exactly(3) || !args.Int32(style) || !args.String(text) || !args.UnitId(unitId)) return 0;
    CHeadTopMgr::GetInstance()->AddImageStringInPlayer(style, unitId, String(text.c_str(), static_cast<int>(text.size())));
    return 0;
}

static int ShowBlood(lua_State* L)
{
    ScriptArgs args(L);
    bool on = false;
    if (!args.Exactly(1) || !args.Flag(on)) return 0;
    CGameObj::Instance()->m_bShowBlood = on;
    return 0;
}

// SetGameTitleShow(value) -> true when the title switch took the value (truncated to 64 bits);
// false for a negative value or a non-number.
static int SetGameTitleShow(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(1)) return 0;
    int64_t value = -1;
    const bool number = args.Int64(value);
    ScriptResults out(L);
    out.Boolean(number && CHeadTopMgr::GetInstance()->SetTitleSwitch(value));
    return out.Count();
}

// SetBloodParam(eleven numbers): the overhead layout values in order; surplus arguments are
// ignored, a non-number stores nothing.
static int SetBloodParam(lua_State* L)
{
    ScriptArgs args(L);
    std::array<int, CHeadTopMgr::kLayoutValues> values{};
    for (int& v : values)
        if (!args.Int32(v)) return 0;
    CHeadTopMgr::GetInstance()->SetLayoutValues(values);
    return 0;
}

// DrawRect(x, y, w, h, red, green, blue, alpha, flag): a rectangle in the overlay.
static int DrawRect(lua_State* L)
{
    ScriptArgs args(L);
    int32_t x = 0, y = 0, width = 0, height = 0;
    float red = 0, green = 0, blue = 0, alpha = 0;
    bool flag = false;
    if (!args.Exactly(9) || !args.Int32(x) || !args.Int32(y) || !args.Int32(width) || !args.Int32(height) ||
        !args.Float(red) || !args.Float(green) || !args.Float(blue) || !args.Float(alpha) || !args.Boolean(flag))
        return 0;
    COverlayRender::GetInstance()->DrawRect(x, y, width, height, ColourToARGB(red, green, blue, alpha), flag);
    return 0;
}

// Whether the last three characters are the extension, in any case.
bool EndsWithNoCase(const std::string& path, const char* extension)
{
    const size_t n = std::char_traits<char>::length(extension);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != extension[i]) return false;
    return true;
}

// LoadUI(files, context): the top value is kept in the registry as the layouts' reference; then,
// when the file table is on top, its scripts run at once and its layouts load afterwards, in
// traversal order.
static int LoadUI(lua_State* L)
{
    if (luaex_type(L, 1) != LUA_TTABLE) return 0;
    const int reference = luaex_ref(L, LUA_REGISTRYINDEX);
    if (luaex_type(L, -1) != LUA_TTABLE) return 0;
    const int table = luaex_gettop(L);
    std::vector<std::string> layouts;
    luaex_pushnil(L);
    while (luaex_next(L, table)) {
        if (luaex_type(L, -1) == LUA_TSTRING) {
            const std::string path = luaex_tostring(L, -1, "");
            const bool script = EndsWithNoCase(path, "lua");
            const bool layout = EndsWithNoCase(path, "xml");
            // A script cannot run or load a file from elsewhere on the machine.
            std::string inside;
            if ((script || layout) && !zeph::NameInsideFolder(GetWorkFolder().c_str(), path, inside)) {
                LogPrintf(0, 1, "LoadUI: %s leaves the work folder", path.c_str());
            } else if (script) {
                Tessaryn::System::getSingleton().executeAppScriptFile(inside, "");
            } else if (layout) {
                layouts.push_back(inside);
            }
        }
        luaex_pop(L, 1);
    }
    for (const std::string& path : layouts) Tessaryn::WindowManager::getSingleton().loadAppWindow(path, "", "", reference);
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(RectDrawSetTopPos),
    SCRIPT_ENTRY(RectDrawSetBottomPos),
    SCRIPT_ENTRY(GetMouseRectPlayerID),
    SCRIPT_ENTRY(SetCursorNew),
    SCRIPT_ENTRY(GetSystemMetrics),
    SCRIPT_ENTRY(GetMousePosition),
    SCRIPT_ENTRY(IsModifierDown),
    SCRIPT_ENTRY(MouseScreenToPos),
    SCRIPT_ENTRY(MouseScreenToGroundPos),
    SCRIPT_ENTRY(SetInputMethod),
    SCRIPT_ENTRY(GetMouseClickButton),
    SCRIPT_ENTRY(ResizeCursor),
    SCRIPT_ENTRY(LimitCameraMove),
    SCRIPT_ENTRY(LimitCameraMoveSetParam),
    SCRIPT_ENTRY(CheckPosIsInFrustum),
    SCRIPT_ENTRY(GetCamera),
    SCRIPT_ENTRY(GetCameraEyeNode),
    SCRIPT_ENTRY(GetCameraAtNode),
    SCRIPT_ENTRY(PluginCameraSetPause),
    SCRIPT_ENTRY(SetCameraFollowNode),
    SCRIPT_ENTRY(AddImageString),
    SCRIPT_ENTRY(AddImageStringInPlayer),
    SCRIPT_ENTRY(ShowBlood),
    SCRIPT_ENTRY(DrawRect),
    SCRIPT_ENTRY(LoadUI),
    SCRIPT_ENTRY(SetGameTitleShow),
    SCRIPT_ENTRY(SetBloodParam),
};

}  // namespace

ScriptFuncTable ScriptFuncInputEntries() { return kEntries; }
