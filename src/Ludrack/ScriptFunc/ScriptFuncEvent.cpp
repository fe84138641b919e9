// Script globals of the event channel and the timers, the battle clock and flow, and the two
// file functions (a further script file, an ini file read into a table).
#include <cstdio>
#include <memory>
#include <string>

#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/ScriptFunc/ScriptFile.h"
#include "Ludrack/skills/SkillRangeMgr.h"
#include "Ludrack/world/GameObj.h"
#include "core/LoadIniFile.h"
#include "core/FrameTime.h"
#include "script/ScriptBinding.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "types/EngineString.h"
#include "core/ModuleGlobals.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "core/TimeoutEvent.h"
#include "types/Referenced.h"
#include "core/ScriptControl.h"
#include "windows.h"
#include "zeph_path.h"

namespace {


// RegisterSystemEvent(eventId, function) or (eventId, subId, function).
static int RegisterSystemEvent(lua_State* L)
{
    ScriptArgs args(L);
    int32_t eventId = 0;
    int32_t subId = kEverySubId;
    std::string function;
    if (args.Exactly(2)) {
        if (!args.Int32(eventId) || !args.String(function)) return 0;
    } else if (args.Exactly(3)) {
        if (!args.Int32(eventId) || !args.Int32(subId) || !args.String(function)) return 0;
    } else {
        return 0;
    }
    SystemEventMgr::Instance()->RegisterHandler(eventId, subId, function);
    return 0;
}

// UnRegisterSystemEvent(eventId): every handler of the event, under every sub id.
static int UnRegisterSystemEvent(lua_State* L)
{
    ScriptArgs args(L);
    int32_t eventId = 0;
    if (!args.Exactly(1) || !args.Int32(eventId)) return 0;
    SystemEventMgr::Instance()->UnregisterEvent(eventId);
    return 0;
}

// CallEvent(category, eventId, …): fires at once with the further numbers and strings.
static int CallEvent(lua_State* L)
{
    ScriptArgs args(L);
    int32_t category = 0;
    int32_t eventId = 0;
    if (!args.AtLeast(2) || !args.Int32(category) || !args.Int32(eventId)) return 0;
    SystemEventMgr* channel = SystemEventMgr::Instance();
    channel->ClearEventArgs();
    const int count = args.Count();
    for (int index = 3; index <= count; ++index) {
        const int type = luaex_type(L, index);
        if (type == LUA_TNUMBER) {
            channel->PushArgDouble(args.ReadNumber(index));
        } else if (type == LUA_TSTRING) {
            channel->PushArgString(args.ReadString(index));
        }
    }
    channel->FireEvent(category, eventId, kEverySubId);
    return 0;
}

// RegisterTimeoutEvent(interval, repeat, function, …) → the timer id.
static int RegisterTimeoutEvent(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.AtLeast(3)) return 0;
    // The id is taken now, so a refused timer still moves the counter on.
    auto timer = std::make_unique<TimeoutEvent>();
    // Saturated, not wrapped: an interval beyond the int range must not turn negative and fire now.
    timer->SetInterval(args.ReadNumber(1));
    timer->m_bRepeat = ScriptToFlag(args.ReadNumber(2));  // true reads as 0: one-shot
    timer->m_strFunctionName = args.ReadString(3);
    const int count = args.Count();
    for (int index = 4; index <= count; ++index) {
        args.MoveTo(index);
        double number = 0.0;
        std::string text;
        CReferenced* object = nullptr;
        if (args.IsNumber(index)) {
            args.Number(number);
            timer->AddNumberArg(number);
        } else if (args.IsString(index)) {
            args.String(text);
            timer->AddStringArg(text);
        } else if (args.IsUserData(index)) {
            // Only a counted object can be held by the timer; any other value is kept as nil.
            args.CountedObject(object);
            timer->AddObjectArg(object);
        } else {
            return 0;  // nothing is registered; the timer is freed with what it holds
        }
    }
    timer->Arm();
    const int id = timer->m_nId;
    SystemEventMgr::Instance()->AddTimeoutEvent(timer.release());
    ScriptResults out(L);
    out.Number(id);
    return out.Count();
}

// CancelTimeoutEvent(id): the next tick removes the timer without calling it.
static int CancelTimeoutEvent(lua_State* L)
{
    ScriptArgs args(L);
    int32_t id = 0;
    if (!args.Int32(id)) return 0;
    SystemEventMgr::Instance()->CancelTimeoutEvent(id);
    return 0;
}

// TimeGet() → the millisecond clock as a signed 32-bit value (negative after 2^31 ms).
static int TimeGet(lua_State* L)
{
    ScriptResults out(L);
    out.Number(static_cast<int32_t>(timeGetTime()));
    return out.Count();
}

// GetFPS() → the frames drawn in the last whole second.
static int GetFPS(lua_State* L)
{
    ScriptResults out(L);
    out.Number(g_nPublishedFrameRate);
    return out.Count();
}

// GetRTSFrame() → the lock-step frame number (the battle clock counts 50 ms per frame).
static int GetRTSFrame(lua_State* L)
{
    ScriptResults out(L);
    out.Number(static_cast<double>(CGameObj::Instance()->m_uBattleClock) * 0.02);
    return out.Count();
}

// GetGameTime() → the clock text "h:m:s" the world update keeps.
static int GetGameTime(lua_State* L)
{
    ScriptResults out(L);
    out.String(CGameObj::Instance()->GetClockText());
    return out.Count();
}

// SetServerTick(tick): the server's time now, estimated as the tick plus half the round trip
// since the last tick was sent. Unsigned arithmetic, so a clock wrap gives the same estimate.
static int SetServerTick(lua_State* L)
{
    ScriptArgs args(L);
    uint32_t tick = 0;
    if (!args.Exactly(1) || !args.UInt32(tick)) return 0;
    CGameObj* world = CGameObj::Instance();
    const uint32_t now = timeGetTime();
    world->m_uServerTick = tick + (now - world->m_uTickSendTime) / 2;
    char text[256];
    std::snprintf(text, sizeof text, "SetServerTick:%u\n", tick);
    OutputDebugStringA(text);
    return 0;
}

// SetHaveStartedGameTime(ms): how long the battle had run before this client joined it.
static int SetHaveStartedGameTime(lua_State* L)
{
    ScriptArgs args(L);
    int32_t ms = 0;
    if (!args.Exactly(1) || !args.Int32(ms)) return 0;
    CGameObj::Instance()->m_nStartedGameTime = ms;
    return 0;
}

// SetGameTimePause(on): non-zero resumes and keeps the pause's length, zero pauses now.
static int SetGameTimePause(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(1)) return 0;
    const bool resume = args.ReadNumber(1) != 0.0;  // no type test: anything else reads as 0
    CGameObj* world = CGameObj::Instance();
    const uint32_t now = timeGetTime();
    if (resume) {
        world->m_bClockPaused = false;
        world->m_uPauseStamp = now - world->m_uPauseStamp;
    } else {
        world->m_bClockPaused = true;
        world->m_uPauseStamp = now;
    }
    return 0;
}

// ClearGameTime(): the clock start, the pause time and the started time back to 0.
static int ClearGameTime(lua_State* /*L*/)
{
    CGameObj* world = CGameObj::Instance();
    world->m_uClockStart = 0;
    world->m_uPauseStamp = 0;
    world->m_nStartedGameTime = 0;
    return 0;
}

// SetUmpireFlag(n): 0 or 1; an umpire sees both camps. Other values leave the flag as it is.
static int SetUmpireFlag(lua_State* L)
{
    ScriptArgs args(L);
    int32_t flag = 0;
    if (!args.Exactly(1) || !args.Int32(flag)) return 0;
    if (flag == 0 || flag == 1) CGameObj::Instance()->m_nUmpireFlag = flag;
    return 0;
}

// SetGameFightingFlag(n): leaving the fight first clears its vision sources and lasting effects.
static int SetGameFightingFlag(lua_State* L)
{
    ScriptArgs args(L);
    bool fighting = false;
    if (!args.Flag(fighting)) return 0;
    CGameObj* world = CGameObj::Instance();
    if (!fighting) world->ClearFightState();
    world->m_bFighting = fighting;
    return 0;
}

// GameEndAndClearData(): the fight's vision sources and lasting effects go; the fight is over.
static int GameEndAndClearData(lua_State* /*L*/)
{
    CGameObj::Instance()->ClearFightState();
    return 0;
}

// BackToPlatformClearData(): leaving a battle for the lobby drops what the battle left behind:
// the move targets, the clip arming, the parked battle frames, the mouse clip, the targeting
// indicator and the camera's followed node.
static int BackToPlatformClearData(lua_State* /*L*/)
{
    CGameObj* world = CGameObj::Instance();
    world->m_mapMoveTarget.clear();
    world->m_bClipArmed = false;
    world->ClearParkedFrames();
    ClipCursor(nullptr);
    CSkillRangeMgr::GetInstance()->ReleaseIndicator();
    GetCameraCtrl()->SetFollowNode(nullptr);
    return 0;
}

// ExecuteScriptPack(file): runs a further script file the way the start scripts run. A name
// that leaves the work folder is refused: scripts must not reach files outside it.
static int ExecuteScriptPack(lua_State* L)
{
    ScriptArgs args(L);
    std::string file;
    if (!args.String(file)) return 0;
    std::string inside;
    if (!zeph::NameInsideFolder(GetWorkFolder().c_str(), file, inside)) {
        LogPrintf(LOG_SCRIPT, LOG_ERR, "ExecuteScriptPack refused file name %s", file.c_str());
        return 0;
    }
    RunScriptFile(inside.c_str());
    return 0;
}

// LoadIniFile_cpp(name) → {section = {key = value}}, every value a string in which each backslash
// followed by n became a line break. A later key or section of the same name wins.
static int LoadIniFile_cpp(lua_State* L)
{
    const char* name = luaex_checkstring(L, 1);  // raises for a non-string
    bool logged = false;
    ref_ptr<FileMemStream> stream = LoadIniFile(String(name), &logged);
    if (!stream) {
        if (!logged) LogPrintf(LOG_RES, LOG_ERR, "LoadIniFile file not found %s", name);
        return 0;
    }
    IniFile ini;
    ini.Parse(stream.get());
    luaex_newtable(L);
    for (int section = 0; section < ini.GetSectionCount(); ++section) {
        const IniField* field = ini.GetSection(section);
        luaex_pushstring(L, field->GetName().c_str());
        luaex_newtable(L);
        for (int item = 0; item < field->GetItemCount(); ++item) {
            const String key = field->GetItemKey(item);
            if (key.IsEmpty()) continue;
            String value = field->GetItemValue(item);
            value.ReplaceAll("\\n", "\n");
            luaex_pushstring(L, key.c_str());
            luaex_pushstring(L, value.c_str());
            luaex_rawset(L, -3);
        }
        luaex_rawset(L, -3);
    }
    ScriptResults out(L);
    out.Pushed(1);
    return out.Count();
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(RegisterSystemEvent),
    SCRIPT_ENTRY(UnRegisterSystemEvent),
    SCRIPT_ENTRY(CallEvent),
    SCRIPT_ENTRY(RegisterTimeoutEvent),
    SCRIPT_ENTRY(CancelTimeoutEvent),
    SCRIPT_ENTRY(TimeGet),
    SCRIPT_ENTRY(GetFPS),
    SCRIPT_ENTRY(GetRTSFrame),
    SCRIPT_ENTRY(GetGameTime),
    SCRIPT_ENTRY(SetServerTick),
    SCRIPT_ENTRY(SetHaveStartedGameTime),
    SCRIPT_ENTRY(SetGameTimePause),
    SCRIPT_ENTRY(ClearGameTime),
    SCRIPT_ENTRY(SetUmpireFlag),
    SCRIPT_ENTRY(SetGameFightingFlag),
    SCRIPT_ENTRY(GameEndAndClearData),
    SCRIPT_ENTRY(BackToPlatformClearData),
    SCRIPT_ENTRY(ExecuteScriptPack),
    SCRIPT_ENTRY(LoadIniFile_cpp),
};

}  // namespace

ScriptFuncTable ScriptFuncEventEntries() { return kEntries; }
