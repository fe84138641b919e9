// Script globals of the overhead display and the 2D overlay: layout values, debug labels and
// the title switch, floating numbers above units, screen text lines and overlay rectangles.
#include <array>

#include "script/ScriptBinding.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "Ludrack/HeadTopMgr.h"
#include "Ludrack/OverlayRender.h"

namespace {

// SetBloodParam(eleven numbers): the overhead layout values 1 to 11, truncated to integers.
static int SetBloodParam(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(CHeadTopMgr::kLayoutValues)) return 0;
    std::array<int, CHeadTopMgr::kLayoutValues> values{};
    for (int& v : values)
        if (!args.Int32(v)) return 0;
    CHeadTopMgr::GetInstance()->SetLayoutValues(values);
    return 0;
}

// SetIDShow(mode): 0 no debug label, 1 unit id, 2 role type, 3 attribute 2031.
static int SetIDShow(lua_State* L)
{
    ScriptArgs args(L);
    int32_t mode = 0;
    if (!args.Exactly(1) || !args.Int32(mode)) return 0;
    CHeadTopMgr::GetInstance()->SetDebugLabelMode(mode);
    return 0;
}

// SetGameTitleShow(value) -> false for a negative value, which changes nothing.
static int SetGameTitleShow(lua_State* L)
{
    ScriptArgs args(L);
    int32_t value = 0;
    if (!args.Exactly(1) || !args.Int32(value)) return 0;
    ScriptResults out(L);
    out.Boolean(CHeadTopMgr::GetInstance()->SetTitleSwitch(value));
    return out.Count();
}

// AddImageStringInPlayer(type, unitId, text): a floating number above the unit.
static int AddImageStringInPlayer(lua_State* L)
{
    ScriptArgs args(L);
    int32_t type = 0;
    uint64_t unitId = 0;
    std::string text;
    if (!args.Exactly(3) || !args.Int32(type) || !args.UnitId(unitId) || !args.String(text)) return 0;
    CHeadTopMgr::GetInstance()->AddImageStringInPlayer(type, unitId, String(text.c_str(), static_cast<int>(text.size())));
    return 0;
}

// AddImageString(kind, text, x, y, durationMs, alignment): a screen text line.
static int AddImageString(lua_State* L)
{
    ScriptArgs args(L);
    int32_t kind = 0, x = 0, y = 0, duration = 0, alignment = 0;
    std::string text;
    if (!args.Exactly(6) || !args.Int32(kind) || !args.String(text) || !args.Int32(x) || !args.Int32(y) ||
        !args.Int32(duration) || !args.Int32(alignment))
        return 0;
    CHeadTopMgr::GetInstance()->AddImageString(kind, x, y, text, duration, alignment);
    return 0;
}

// DrawRect(x, y, width, height, colour, flag): a rectangle in the overlay, in client pixels.
static int DrawRect(lua_State* L)
{
    ScriptArgs args(L);
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t colour = 0;
    bool flag = false;
    if (!args.Exactly(6) || !args.Int32(x) || !args.Int32(y) || !args.Int32(width) || !args.Int32(height) ||
        !args.UInt32(colour) || !args.Flag(flag))
        return 0;
    COverlayRender::GetInstance()->DrawRect(x, y, width, height, colour, flag);
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(SetBloodParam),
    SCRIPT_ENTRY(SetIDShow),
    SCRIPT_ENTRY(SetGameTitleShow),
    SCRIPT_ENTRY(AddImageStringInPlayer),
    SCRIPT_ENTRY(AddImageString),
    SCRIPT_ENTRY(DrawRect),
};

}  // namespace

ScriptFuncTable ScriptFuncOverheadEntries() { return kEntries; }
