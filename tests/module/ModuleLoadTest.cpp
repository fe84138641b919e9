// The built module as the host sees it: a shared library that shows only its six entry points,
// and that can be loaded, started, shut down, unloaded and loaded again in one process, with a
// working wire schema after every start. Only the exports are used here: nothing of the module's
// inner code is linked into this executable.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <string>

#include "ScriptManager.h"
#include "support/TestFiles.h"
#include "ModuleHostWindow.h"
#include "windows.h"
#include "zeph.h"

namespace {

using moduletest::PumpMessages;

HMODULE LoadModule() { return LoadLibraryA(GC_BINARY_DIR "/src/libgameclient.so"); }

double LuaNumber(const char* global)
{
    zeph::CSystem* system = zeph::GetSystem();
    lua_State* L = system && system->GetScriptManager() ? system->GetScriptManager()->getLuaState() : nullptr;
    if (!L) return -1;
    // The scripts' own test message (9999) is encoded and decoded through the wire schema and
    // comes back to them as event 5003.
    if (luaL_dostring(L, "SendProtoBufMsg({INFO = {'hi'}}, 9999)") != 0) return -1;
    lua_getglobal(L, global);
    const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
    lua_pop(L, 1);
    return value;
}

}  // namespace

TEST(ModuleLoad, ExportsOnlyItsSixEntryPoints)
{
    HMODULE module = LoadModule();
    ASSERT_NE(module, nullptr);
    for (const char* name : {"engineInit", "engineTick", "engineShutdown", "gameInit", "messageRoute", "setNavigator"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    // Inner functions and variables, by their plain and their mangled names.
    for (const char* name : {"g_pLuaState", "g_bInputRouting", "_Z10EngineInitP6HWND__iiiiPKcS2_bbb",
                             "_ZN14SystemEventMgr8InstanceEv", "_ZN10CPlayerMgr11GetInstanceEv"})
        EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
    FreeLibrary(module);
}

TEST(ModuleLoad, LoadStartShutDownUnloadAndAgain)
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
    ASSERT_FALSE(folder.empty());
    gctest::WriteFile(folder + "data/game/ini/GameSetUp.ini", "[GameDefinition]\nGraphicDetail=1\n");
    gctest::WriteFile(folder + "data/game/ini/system.ini", "[Camera]\nMin=1500\nMax=1800\n");
    gctest::WriteFile(folder + "Config.xml", "<GuiConfig/>\n");
    gctest::WriteFile(folder + "main_nopack.lua",
                      "function OnTestMessage(m) TestMessages = (TestMessages or 0) + 1 end\n"
                      "RegisterSystemEvent(5003, 9999, 'OnTestMessage')\n");
    gctest::WriteFile(folder + "mainUI.lua", "\n");

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = moduletest::CountingHostProc;
    wc.lpszClassName = "ModuleLoadHost";
    RegisterClassExA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "Stellhorn test host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);

    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        HMODULE module = LoadModule();
        ASSERT_NE(module, nullptr);
        const moduletest::ModuleEntryPoints entry = moduletest::EntryPointsOf(module);
        ASSERT_TRUE(entry.Complete());

        ASSERT_TRUE(moduletest::StartForThreeFrames(entry, host, folder));
        EXPECT_EQ(moduletest::g_nGameUp, 1);
        EXPECT_EQ(LuaNumber("TestMessages"), 1);
        EXPECT_TRUE(entry.shutdown());
        PumpMessages();
        FreeLibrary(module);
    }
    DestroyWindow(host);
    PumpMessages();
    UnregisterClassA("ModuleLoadHost", nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
