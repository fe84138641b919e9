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

}  // namespace moduletest
