#include "Ludrack/ScriptFunc/ScriptSecretArg.h"

#include "luaex.h"

bool ReadSecretArg(ScriptArgs& args, SecretText& out)
{
    const int index = args.Next();
    if (!args.IsString(index)) return false;
    // The interpreter's own text (a number is turned into one in place, as for any string read).
    out.Assign(luaex_tostring(args.State(), index, ""));
    args.MoveTo(index + 1);
    return true;
}
