/*
 * Runs Lua script files in a given state and keeps the text of the last failure. A run pushes an
 * error handler, reads and compiles the file, calls it with no arguments or results, then puts the
 * stack back and removes the handler. Read, compile and run failures all end in one place that
 * stores and prints the message.
 */
#include "ScriptManager.h"

#include <lua.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "zeph_system.h"

namespace {

const int kTraceLevels = 12;

// Error handler: the message followed by the calling script lines.
int ScriptErrorHandler(lua_State* L)
{
    // Numbers pass this test too. Either branch leaves one value at slot 1, so the final concat
    // joins exactly the message and the traceback.
    if (!lua_isstring(L, 1)) {
        lua_settop(L, 0);
        lua_pushstring(L, "(error object is not a string)");
    } else {
        lua_settop(L, 1);
    }
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    luaL_addstring(&buffer, "\nstack traceback:");
    lua_Debug ar;
    // Level 0 is this handler itself, so the trace starts at 1.
    for (int level = 1; level <= kTraceLevels && lua_getstack(L, level, &ar); ++level) {
        if (!lua_getinfo(L, "Sln", &ar)) break;
        char line[320];
        std::snprintf(line, sizeof line, "\n\t%s:%d: in %s '%s'", ar.short_src, ar.currentline,
                      (ar.namewhat && *ar.namewhat) ? ar.namewhat : "function", ar.name ? ar.name : "?");
        luaL_addstring(&buffer, line);
    }
    luaL_pushresult(&buffer);
    lua_concat(L, 2);
    return 1;
}

}  // namespace

bool ReadScriptFileText(const std::string& filename, const std::string& /*resourceGroup*/, std::string& text)
{
    std::string path = filename;
    // Done before the test for a leading slash, so "\a.lua" also counts as absolute.
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // A relative name is one of the work folder's, as the GUI's files are.
    if (!path.empty() && path.front() != '/') path = zeph::WorkPath(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    // An empty file is no failure: it gives empty text and true.
    if (in.bad()) return false;
    text = content.str();
    return true;
}

ScriptManager::ScriptManager(lua_State* L) : m_pLuaState(L) {}

ScriptManager::~ScriptManager() = default;

int ScriptManager::initErrorHandlerFunc()
{
    // 0 tells lua_pcall to run without a handler.
    if (!m_pLuaState || !lua_checkstack(m_pLuaState, 1)) return 0;
    lua_pushcfunction(m_pLuaState, ScriptErrorHandler);
    m_nErrFuncIndex = lua_gettop(m_pLuaState);
    return m_nErrFuncIndex;
}

void ScriptManager::cleanupErrorHandlerFunc()
{
    lua_State* L = m_pLuaState;
    const int index = m_nErrFuncIndex;
    m_nErrFuncIndex = 0;
    if (!L || index <= 0 || index > lua_gettop(L)) return;
    if (lua_tocfunction(L, index) == ScriptErrorHandler) lua_remove(L, index);
}

bool ScriptManager::executeScriptFile(const std::string& filename, const std::string& resourceGroup)
{
    if (!m_pLuaState) {
        fail("no Lua state for script file " + filename);
        return false;
    }
    const int errFunc = initErrorHandlerFunc();
    // The top is taken with the handler already pushed. With 3 values before, the handler sits at
    // 4 and top is 4; an error message at 5 is dropped, and cleanup then removes slot 4.
    const bool ok = executeScriptFile_impl(filename, resourceGroup, errFunc, lua_gettop(m_pLuaState));
    cleanupErrorHandlerFunc();
    return ok;
}

bool ScriptManager::executeScriptFile_impl(const std::string& filename, const std::string& resourceGroup,
                                           int errFuncIndex, int top)
{
    lua_State* L = m_pLuaState;
    if (!L) {
        fail("no Lua state for script file " + filename);
        return false;
    }
    const int current = lua_gettop(L);
    if (top < 0 || top > current) top = current;
    if (errFuncIndex < 0 || errFuncIndex > current) errFuncIndex = 0;

    std::string text;
    if (!ReadScriptFileText(filename, resourceGroup, text)) {
        fail("cannot read script file " + filename);
        return false;
    }
    if (!lua_checkstack(L, 2)) {
        fail("no Lua stack left to run " + filename);
        return false;
    }
    // The "@" makes Lua report the chunk as a file name in messages and tracebacks.
    const std::string chunkName = "@" + filename;
    int status = luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str());
    // A compile error skips the call and so carries no traceback.
    if (status == 0) status = lua_pcall(L, 0, 0, errFuncIndex);
    if (status != 0) {
        const char* message = lua_tostring(L, -1);
        // The message must be copied before lua_settop pops it, since Lua may then free the
        // string.
        fail(message ? message : "script error without a message in " + filename);
        lua_settop(L, top);
        return false;
    }
    lua_settop(L, top);
    m_strLastError.clear();
    return true;
}

void ScriptManager::fail(std::string text)
{
    m_strLastError = std::move(text);
    std::fprintf(stderr, "script: %s\n", m_strLastError.c_str());
}
