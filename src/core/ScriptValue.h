#pragma once
// One value kept now for a later call of a script function: the pending arguments of the event
// channel, a timer's arguments and a command callback's arguments.
#include <cstdint>
#include <string>
#include <vector>

#include "types/Referenced.h"

struct lua_State;

struct ScriptValue {
    enum Kind { KIND_INT = 0, KIND_NUMBER = 1, KIND_STRING = 2, KIND_GLOBAL = 3, KIND_OBJECT = 4 };

    static ScriptValue Int(int32_t value);
    static ScriptValue Number(double value);
    static ScriptValue String(const std::string& text);
    // The name of a script global, read when the value is pushed.
    static ScriptValue Global(const std::string& name);
    // Holds one counted reference; a null object pushes nil.
    static ScriptValue Object(CReferenced* object);

    // Releases the held value and leaves the number 0.
    void Reset();
    // Pushes exactly one value; the caller has made room on the stack.
    void Push(lua_State* L) const;

    Kind m_nKind = KIND_NUMBER;
    int32_t m_nValue = 0;     // KIND_INT
    double m_dValue = 0.0;    // KIND_NUMBER
    std::string m_strValue;   // KIND_STRING, KIND_GLOBAL
    ref_ptr<CReferenced> m_pObject;  // KIND_OBJECT
};

void PushScriptValues(lua_State* L, const std::vector<ScriptValue>& values);

// A raw read, so a metatable a script put on the globals cannot raise an error outside a
// protected call.
void PushScriptGlobal(lua_State* L, const std::string& name);
