#pragma once
// A player's first seconds at the game, for a headless run: once the game is up the host plays a
// fixed sequence of mouse and keyboard input into the game window, frame by frame, as a player
// sitting at it would give: the pointer comes to rest in the middle, the window takes the focus,
// the pointer moves, the buttons click and double-click, the wheel turns, keys go down and up
// with their characters, and some of it reaches the game through the host's own message route.
// The same frames get the same input on every run.
#include "windows.h"

using MessageRouteFn = int (*)(UINT, WPARAM, LPARAM);

struct HostInputTarget {
    HWND game = nullptr;
    HWND host = nullptr;
    int width = 0;
    int height = 0;
    MessageRouteFn route = nullptr;  // the module's messageRoute, when it has one
};

// Gives the input of the frame that many frames after the game came up (0 the first): only the
// pointer's rest in the middle unless the whole sequence is asked for.
void PlayHostInput(const HostInputTarget& target, long long framesSinceUp, bool wholeSequence);
