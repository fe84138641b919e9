// Ten loads and unloads of the built module, each with a start and a shutdown: after the first
// load has filled what stays for the process, an unloaded module leaves no heap in use, no
// descriptor and no thread behind it (its globals are gone with it, so what they held is lost).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/ProcessFigures.h"
#include "support/TestFiles.h"
#include "ModuleHostWindow.h"
#include "windows.h"
#include "zeph_log.h"

namespace {

using moduletest::EngineCallFn;
using moduletest::EngineInitFn;
using moduletest::PumpMessages;

constexpr int kLoads = 10;
constexpr int kSettlingLoads = 2;
// Each load registers the module's static destructors with the C library, which keeps a few
// hundred bytes of each load for them after the unload: that is not the module's to free.
constexpr size_t kHeapSlack = 8 * 1024;

}  // namespace

TEST(ModuleCycles, TenLoadsAndUnloadsLeaveNothingBehind)
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
    ASSERT_FALSE(folder.empty());
    gctest::WriteFile(folder + "data/game/ini/GameSetUp.ini", "[GameDefinition]\nGraphicDetail=1\n");
    gctest::WriteFile(folder + "data/game/ini/system.ini", "[Camera]\nMin=1500\nMax=1800\n");
    gctest::WriteFile(folder + "Config.xml", "<GuiConfig/>\n");
    gctest::WriteFile(folder + "main_nopack.lua", "\n");
    gctest::WriteFile(folder + "mainUI.lua", "\n");

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = moduletest::CountingHostProc;
    wc.lpszClassName = "ModuleCyclesHost";
    RegisterClassExA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "cycles host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);

    gctest::ProcessFigures settled;
    for (int load = 1; load <= kLoads; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        HMODULE module = LoadLibraryA(GC_BINARY_DIR "/src/libgameclient.so");
        ASSERT_NE(module, nullptr);
        auto init = reinterpret_cast<EngineInitFn>(GetProcAddress(module, "engineInit"));
        auto tick = reinterpret_cast<EngineCallFn>(GetProcAddress(module, "engineTick"));
        auto shutdown = reinterpret_cast<EngineCallFn>(GetProcAddress(module, "engineShutdown"));
        ASSERT_TRUE(init && tick && shutdown);
        moduletest::g_nGameUp = 0;
        ASSERT_NE(init(host, 0, 0, 640, 480, "", folder.c_str(), true, false, false), nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            PumpMessages();
            tick();
        }
        PumpMessages();
        EXPECT_EQ(moduletest::g_nGameUp, 1);
        EXPECT_TRUE(shutdown());
        PumpMessages();
        FreeLibrary(module);
        // The engine layer stays loaded: its kept log lines are a ring of its own bound.
        zeph::ClearEngineLog();
        if (load == kSettlingLoads) settled = gctest::ProcessFigures();
    }
    const gctest::ProcessFigures last;
    std::printf("module cycles: heap in use after load %d: %zu bytes, after load %d: %zu bytes\n", kSettlingLoads,
                settled.heap, kLoads, last.heap);
    // The sanitizers' allocator counts the bytes handed out; the C library's figure also moves
    // with its own free lists, so the plain build only reports it.
    if (gctest::kExactHeapFigure) {
        EXPECT_LE(last.heap, settled.heap + kHeapSlack);
    }
    EXPECT_EQ(last.descriptors, settled.descriptors);
    EXPECT_EQ(last.threads, settled.threads);

    DestroyWindow(host);
    PumpMessages();
    UnregisterClassA("ModuleCyclesHost", nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
