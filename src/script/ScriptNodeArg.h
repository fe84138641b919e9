#pragma once
// Scene nodes passed by scripts. A node argument is a "CNode" value or a value of a class derived
// from it ("CEffect", "CRole", "CPlayer"); the node is the counted object the value holds. Any
// other value (a plain block such as a room GUID, a "CGameObj" value, a number) fails the test, so
// that no function ever takes foreign memory for a node.
#include "script/ScriptBinding.h"

namespace zeph {
class CNode;
}

// The next argument as a node, read like the other typed reads of ScriptArgs: false ends the call.
bool ReadScriptNode(ScriptArgs& args, zeph::CNode*& out);
// The same for an effect: a node whose class type is the effect type (16).
bool ReadScriptEffect(ScriptArgs& args, zeph::CNode*& out);
