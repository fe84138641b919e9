// Script globals of the replays: the game mode, the main loop's time scale as the replay speed,
// the replay's times and the list of replay files.
#include <string>

#include "core/FrameTime.h"
#include "Ludrack/map/ReplayMgr.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "script/ScriptBinding.h"

namespace {

// SaveReplays(twelve values): takes the header of a replay and keeps nothing, since no writer of
// replay files stands in the module. The first text has no place in the header.
static int SaveReplays(lua_State* L)
{
    ScriptArgs args(L);
    std::string unplaced;
    ReplayHeader header;
    if (!args.Exactly(12) || !args.String(unplaced) || !args.String(header.text1) || !args.String(header.text2) ||
        !args.String(header.text3) || !args.Int32(header.int1) || !args.Int32(header.int2) ||
        !args.String(header.text4) || !args.Int32(header.int3) || !args.Int32(header.int4) ||
        !args.Int32(header.int5) || !args.Int32(header.int6) || !args.Int32(header.int7))
        return 0;
    return 0;
}

// GetGameMode() → the replay manager's game mode.
static int GetGameMode(lua_State* L)
{
    ScriptResults out(L);
    out.Number(GetReplayMgr()->m_nGameMode);
    return out.Count();
}

// SetReplaySpeed(v): the main loop's time scale; 0 or below stops the game's update.
static int SetReplaySpeed(lua_State* L)
{
    ScriptArgs args(L);
    float scale = 0;
    if (!args.Exactly(1) || !args.Float(scale)) return 0;
    g_fTimeScale = scale;
    return 0;
}

// GetReplaySpeed() → the time scale.
static int GetReplaySpeed(lua_State* L)
{
    ScriptResults out(L);
    out.Number(g_fTimeScale);
    return out.Count();
}

// GetReplayTime() → the total replay time, 0 to 4294967295.
static int GetReplayTime(lua_State* L)
{
    ScriptResults out(L);
    out.UInt32(GetReplayMgr()->m_nReplayTotalTime);
    return out.Count();
}

// GetReplayEspTime() → the time of the oldest recorded entry, or the total time without one.
static int GetReplayEspTime(lua_State* L)
{
    const CReplayMgr* replays = GetReplayMgr();
    ScriptResults out(L);
    out.UInt32(replays->m_dequeRecorded.empty() ? replays->m_nReplayTotalTime
                                                : replays->m_dequeRecorded.front().m_uTime);
    return out.Count();
}

// GetGameVideoInfo(): one script event per replay file (or the folder's error event).
static int GetGameVideoInfo(lua_State*)
{
    GetReplayMgr()->ListReplays();
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(SaveReplays),
    SCRIPT_ENTRY(GetGameMode),
    SCRIPT_ENTRY(SetReplaySpeed),
    SCRIPT_ENTRY(GetReplaySpeed),
    SCRIPT_ENTRY(GetReplayTime),
    SCRIPT_ENTRY(GetReplayEspTime),
    SCRIPT_ENTRY(GetGameVideoInfo),
};

}  // namespace

ScriptFuncTable ScriptFuncReplayEntries() { return kEntries; }
