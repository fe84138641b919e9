/*
 * Looks up a loaded module's exports, starts it in a host window and dispatches queued messages
 * around its ticks, so that the window procedure can count notices in g_nGameUp.
 */
#include "ModuleHostWindow.h"

namespace moduletest {

int g_nGameUp = 0;

LRESULT CALLBACK CountingHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 2) {
        ++g_nGameUp;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

ModuleEntryPoints EntryPointsOf(HMODULE module)
{
    ModuleEntryPoints entry;
    entry.init = reinterpret_cast<EngineInitFn>(GetProcAddress(module, "engineInit"));
    entry.tick = reinterpret_cast<EngineCallFn>(GetProcAddress(module, "engineTick"));
    entry.shutdown = reinterpret_cast<EngineCallFn>(GetProcAddress(module, "engineShutdown"));
    return entry;
}

bool StartForThreeFrames(const ModuleEntryPoints& entry, HWND host, const std::string& folder)
{
    g_nGameUp = 0;
    if (!entry.init(host, 0, 0, 640, 480, "", folder.c_str(), true, false, false)) return false;
    for (int frame = 0; frame < 3; ++frame) {
        PumpMessages();
        entry.tick();
    }
    // One more pump after the last tick dispatches what that tick posted, so g_nGameUp is current
    // when the caller reads it.
    PumpMessages();
    return true;
}

}  // namespace moduletest
