#pragma once
// How a script global takes a password: the interpreter's string goes straight into a
// SecretText, with no std::string in between (lobby/SecretText.h tells the whole road).
#include "lobby/SecretText.h"
#include "script/ScriptBinding.h"

// The string test of ScriptArgs::String on the next argument, then its text into out; false,
// with out unchanged, ends the call as any failed read does.
bool ReadSecretArg(ScriptArgs& args, SecretText& out);
