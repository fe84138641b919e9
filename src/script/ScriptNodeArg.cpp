#include "script/ScriptNodeArg.h"

#include "zeph_node.h"

bool ReadScriptNode(ScriptArgs& args, zeph::CNode*& out)
{
    // The class test comes first: only then does the value hold an engine object at all.
    if (!luaex_isusertype(args.State(), args.Next(), "CNode", 0, nullptr)) return false;
    CReferenced* counted = nullptr;
    if (!args.CountedObject(counted)) return false;
    out = dynamic_cast<zeph::CNode*>(counted);
    return out != nullptr;
}

bool ReadScriptEffect(ScriptArgs& args, zeph::CNode*& out)
{
    return ReadScriptNode(args, out) && out->GetClassType() == zeph::NODE_CLASS_EFFECT;
}
