#pragma once
// The game window as the parts below the shell see it: its handle and its host's, its client
// size, the mouse position in it and the cursors posted to it. The shell's window writes them (creation,
// WM_SIZE, WM_MOUSEMOVE, shutdown) and takes the posted cursors; the camera, the cursor, the
// picking, the overlay, the targeting and the scripts read them. Main thread only.
#include "windows.h"

extern HWND g_hGameWnd;
extern HWND g_hHostWnd;
extern int g_nClientWidth;
extern int g_nClientHeight;
extern int g_nMouseX;
extern int g_nMouseY;

// The cursor a module part wants shown: posted to the game window as WM_SETCURSOR with the
// handle in lParam. Only handles posted this way are applied: the same message from anywhere
// else carries a hit-test code, not a handle.
bool PostGameCursor(HCURSOR cursor);
// The window's side: true, and one pending post counted off, for a handle PostGameCursor posted.
bool TakePostedCursor(HCURSOR cursor);
// Back to a fresh load: no post pending.
void ForgetPostedCursors();
