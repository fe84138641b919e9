// The screen: its size and the display modes the layer offers.
#include <algorithm>

#include "layer_state.h"

using namespace win32layer::detail;

// Answers only for the screen's width and height; other indexes give 0.
int WINAPI GetSystemMetrics(int index)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    switch (index) {
    case SM_CXSCREEN: return s.screenWidth;
    case SM_CYSCREEN: return s.screenHeight;
    default: return 0;
    }
}

BOOL WINAPI EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNum, DEVMODEA* mode)
{
    if (!mode || deviceName)
        return FALSE;  // only the current display exists
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    win32layer::DisplayMode m;
    // The current mode is built from the screen size, so it follows SetScreenSize and need not be
    // in the mode list. Other numbers index the list from 0, and FALSE past its end tells an
    // enumerating caller to stop.
    if (modeNum == ENUM_CURRENT_SETTINGS)
        m = {static_cast<DWORD>(s.screenWidth), static_cast<DWORD>(s.screenHeight), 32, 60};
    else if (modeNum < s.displayModes.size())
        m = s.displayModes[modeNum];
    else
        return FALSE;
    *mode = DEVMODEA{};
    mode->dmSize = sizeof(DEVMODEA);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmPelsWidth = m.width;
    mode->dmPelsHeight = m.height;
    mode->dmBitsPerPel = m.bitsPerPixel;
    mode->dmDisplayFrequency = m.frequency;
    return TRUE;
}

namespace win32layer {

void SetScreenSize(int width, int height)
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // At least one pixel each way, so that right - 1 and bottom - 1 stay on the screen when the
    // mouse is clamped.
    s.screenWidth = std::max(width, 1);
    s.screenHeight = std::max(height, 1);
}

void SetDisplayModes(const std::vector<DisplayMode>& modes)
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Replaces the whole list; its order becomes the mode numbering.
    s.displayModes = modes;
}

}  // namespace win32layer
