// Script names that stay bound for the scripts that still call them but do nothing: editor and
// small-map commands of earlier versions, and the cursor-icon and GUI reload calls. Most share
// the one empty function; the others read their arguments and change nothing.
#include "Ludrack/world/GameObj.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "script/ScriptBinding.h"

namespace {

// Reads count strings and stops at the first that is not one; nothing else.
void ReadStrings(lua_State* L, int count)
{
    ScriptArgs args(L);
    std::string text;
    for (int i = 0; i < count && args.String(text); ++i) {
    }
}

static int ReloadWidget(lua_State* L)
{
    ReadStrings(L, 2);
    return 0;
}

static int DebugInfo(lua_State* L)
{
    ReadStrings(L, 2);
    return 0;
}

static int ReloadTessaryn(lua_State* L)
{
    ReadStrings(L, 1);
    return 0;
}

static int ShowCursorIcon(lua_State* L)
{
    ReadStrings(L, 1);
    return 0;
}

// DebugMsg and LogMsg.
static int DebugMsg(lua_State* L)
{
    ReadStrings(L, 1);
    return 0;
}

// HideCursorIcon and InitialiszeModeNormal: the world object is made if it is not yet.
static int HideCursorIcon(lua_State*)
{
    CGameObj::Instance();
    return 0;
}

// Gives the scripts nothing: a count of results without values behind it would hand the
// caller whatever lies on its stack.
static int GetEditorMgrObj(lua_State*) { return 0; }

const ScriptFuncEntry kEntries[] = {
    {"AddStaticObstacle", ScriptEmptyFunction},
    {"DelStaticObstacle", ScriptEmptyFunction},
    {"CreateWarFog", ScriptEmptyFunction},
    {"RefreshStaticWarFog", ScriptEmptyFunction},
    {"fullScreen", ScriptEmptyFunction},
    {"ChangeGameScreenSize", ScriptEmptyFunction},
    {"ShowEffectToScreen", ScriptEmptyFunction},
    {"ScreenShot", ScriptEmptyFunction},
    {"DelPhyNode", ScriptEmptyFunction},
    {"CreatePlayerPhyNode", ScriptEmptyFunction},
    {"PathPlayerConnectEffect", ScriptEmptyFunction},
    {"RemovePathPlayerConnectEffect", ScriptEmptyFunction},
    {"SetPathPlayerSelectedEffect", ScriptEmptyFunction},
    {"ResetEffectData", ScriptEmptyFunction},
    {"EditorModeSendMsg", ScriptEmptyFunction},
    {"InsGameObjOnTimer", ScriptEmptyFunction},
    {"AdjustGridHeight", ScriptEmptyFunction},
    {"SetRangeAdjustBox", ScriptEmptyFunction},
    {"SetAdjustPos", ScriptEmptyFunction},
    {"SetAdjustFlag", ScriptEmptyFunction},
    {"SaveHeightMap", ScriptEmptyFunction},
    {"AddTree", ScriptEmptyFunction},
    {"ExportUIXML", ScriptEmptyFunction},
    {"LoadEditorMap", ScriptEmptyFunction},
    {"CreateSmallMap_cpp", ScriptEmptyFunction},
    {"DestroySmallMap_cpp", ScriptEmptyFunction},
    {"ShowSmallMap_cpp", ScriptEmptyFunction},
    {"HideSmallMap_cpp", ScriptEmptyFunction},
    {"SmallMapBegin_cpp", ScriptEmptyFunction},
    {"SoundMgrSetAllVisible", ScriptEmptyFunction},
    {"StopMoveNode", ScriptEmptyFunction},
    {"AddMoveNode", ScriptEmptyFunction},
    {"SetEffProbeMask", ScriptEmptyFunction},
    SCRIPT_ENTRY(ReloadWidget),
    SCRIPT_ENTRY(DebugInfo),
    SCRIPT_ENTRY(ReloadTessaryn),
    SCRIPT_ENTRY(ShowCursorIcon),
    SCRIPT_ENTRY(DebugMsg),
    {"LogMsg", DebugMsg},
    SCRIPT_ENTRY(HideCursorIcon),
    {"InitialiszeModeNormal", HideCursorIcon},
    SCRIPT_ENTRY(GetEditorMgrObj),
};

}  // namespace

ScriptFuncTable ScriptFuncInertEntries() { return kEntries; }
