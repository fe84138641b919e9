// Script globals of the scene's lighting: the timed light fades that the world advances each
// frame.
#include "Ludrack/GameObj.h"
#include "script/ScriptBinding.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"

namespace {

// ChangeSkyLight(a, r, g, b, ms): fades the ambient colour to (r, g, b, a) over ms milliseconds.
static int ChangeSkyLight(lua_State* L)
{
    ScriptArgs args(L);
    float a = 0, r = 0, g = 0, b = 0;
    double ms = 0;
    if (!args.Exactly(5) || !args.Float(a) || !args.Float(r) || !args.Float(g) || !args.Float(b) || !args.Number(ms))
        return 0;
    CGameObj::Instance()->ChangeSkyLight(a, r, g, b, ms);
    return 0;
}

// ChangeDirLight(a, r, g, b, dx, dy, dz, ms): fades the directional light's colour to
// (r, g, b, a) over ms milliseconds, lighting along (dx, dy, dz).
static int ChangeDirLight(lua_State* L)
{
    ScriptArgs args(L);
    float a = 0, r = 0, g = 0, b = 0, dx = 0, dy = 0, dz = 0;
    double ms = 0;
    if (!args.Exactly(8) || !args.Float(a) || !args.Float(r) || !args.Float(g) || !args.Float(b) ||
        !args.Float(dx) || !args.Float(dy) || !args.Float(dz) || !args.Number(ms))
        return 0;
    CGameObj::Instance()->ChangeDirLight(a, r, g, b, dx, dy, dz, ms);
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(ChangeSkyLight),
    SCRIPT_ENTRY(ChangeDirLight),
};

}  // namespace

ScriptFuncTable ScriptFuncGraphicsEntries() { return kEntries; }
