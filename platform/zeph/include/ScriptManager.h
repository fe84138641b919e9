#pragma once
// Runs script files on one Lua state under an error handler that adds a stack trace.
#include <string>

struct lua_State;

// Reads a script file's text. The one place that knows where script files come from: today
// the disk (backslashes taken as separators), later the engine's packs.
bool ReadScriptFileText(const std::string& filename, const std::string& resourceGroup, std::string& text);

class ScriptManager {
public:
    explicit ScriptManager(lua_State* L);
    virtual ~ScriptManager();
    ScriptManager(const ScriptManager&) = delete;
    ScriptManager& operator=(const ScriptManager&) = delete;

    lua_State* getLuaState() const { return m_pLuaState; }

    // Pushes the error handler and returns its stack index (0 without a state).
    int initErrorHandlerFunc();
    // Removes the handler that initErrorHandlerFunc pushed, wherever it now sits.
    void cleanupErrorHandlerFunc();

    // Runs the file between initErrorHandlerFunc and cleanupErrorHandlerFunc.
    virtual bool executeScriptFile(const std::string& filename, const std::string& resourceGroup);
    // Loads and runs the file with the handler at errFuncIndex (0: none); the stack is set back
    // to top afterwards. False when the file cannot be read, does not compile or raises an error.
    virtual bool executeScriptFile_impl(const std::string& filename, const std::string& resourceGroup,
                                        int errFuncIndex, int top);

    // The text of the most recent failure, empty when the last run succeeded.
    const std::string& getLastError() const { return m_strLastError; }

private:
    void fail(std::string text);

    lua_State* m_pLuaState;
    int m_nErrFuncIndex = 0;
    std::string m_strLastError;
};
