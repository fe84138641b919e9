#include "Ludrack/view/ViewWindow.h"

#include <map>

namespace {

// Cursor handles posted by the module and not yet received, with how many posts are pending.
std::map<HCURSOR, int> s_postedCursors;

}  // namespace

HWND g_hGameWnd = nullptr;
HWND g_hHostWnd = nullptr;
int g_nClientWidth = 0;
int g_nClientHeight = 0;
int g_nMouseX = 0;
int g_nMouseY = 0;

bool PostGameCursor(HCURSOR cursor)
{
    if (!cursor || !g_hGameWnd) return false;
    if (!PostMessageA(g_hGameWnd, WM_SETCURSOR, 0, reinterpret_cast<LPARAM>(cursor))) return false;
    ++s_postedCursors[cursor];
    return true;
}

bool TakePostedCursor(HCURSOR cursor)
{
    auto it = s_postedCursors.find(cursor);
    if (it == s_postedCursors.end()) return false;
    if (--it->second == 0) s_postedCursors.erase(it);
    return true;
}

void ForgetPostedCursors() { s_postedCursors.clear(); }
