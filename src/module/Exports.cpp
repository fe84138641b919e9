// The module's six entry points, called by the host on its own thread.
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/GameWnd.h"
#include "Ludrack/shell/MainTick.h"

// C linkage keeps the names unmangled, so the host can look them up as written, and default
// visibility exports them even when the build hides symbols.
#define GC_EXPORT extern "C" __attribute__((visibility("default")))

// C linkage carries no parameter types, so a change to the order or types here goes unnoticed at
// link time; the host's declaration must change with it.
GC_EXPORT HWND engineInit(HWND parent, int x, int y, int width, int height, const char* engineText,
                          const char* workFolder, bool looseFiles, bool scriptsFromPack, bool reserved)
{
    return EngineInit(parent, x, y, width, height, engineText, workFolder, looseFiles, scriptsFromPack, reserved);
}

GC_EXPORT bool engineTick() { return EngineTick(); }

GC_EXPORT bool engineShutdown() { return EngineShutdown(); }

GC_EXPORT void gameInit(const char* account, const char* key, const char* serverAddress)
{
    GameInit(account, key, serverAddress);
}

GC_EXPORT int messageRoute(UINT message, WPARAM wParam, LPARAM lParam)
{
    return MessageRoute(message, wParam, lParam);
}

GC_EXPORT void setNavigator(const char* text) { SetNavigator(text); }
