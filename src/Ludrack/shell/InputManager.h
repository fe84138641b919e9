#pragma once
// Turns the game window's messages into GUI input; what the GUI does not take reaches the
// scripts as event 1002 (keys) or 1003 (mouse). Main thread only.
#include <cstdint>

#include "windows.h"

class InputManager {
public:
    InputManager() = default;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;
    virtual ~InputManager() = default;

    // One message; the result carries no information.
    void HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    bool IsActive() const { return m_bActive; }
    bool IsMouseInside() const { return m_bMouseInside; }
    // Back to the state of a fresh instance.
    void Reset()
    {
        m_bActive = true;
        m_bMouseInside = false;
    }

    // The GUI key code of a virtual key (0 for keys without one); lParam gives the extended
    // flag and the scan code.
    static int KeyCodeFromVirtualKey(WPARAM virtualKey, LPARAM lParam);
    // The modifier bit of a GUI key code, 0 for other keys.
    static uint32_t ModifierBit(int keyCode);

private:
    void HandleKey(LPARAM lParam, UINT message, WPARAM virtualKey);
    void HandleChar(WPARAM wParam);
    void HandleButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool down);
    uint32_t KeyCharacter(WPARAM virtualKey);

    bool m_bActive = true;
    bool m_bMouseInside = false;
};

// The one instance, made on first use and kept until the module is unloaded.
InputManager* GetInputManager();

// Module-wide input state, for the script queries and tests.
uint32_t GetInputModifierMask();
bool IsInputMouseButtonDown(int button);  // 0 left, 1 right, 2 middle
// Back to the state of a fresh load.
void ResetInputState();
