#pragma once
// State of the window, message and input part of the layer. One lock guards all of it; no
// window procedure or callback is ever called while it is held.
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "win32_input.h"

#include "win32_time.h"

namespace win32layer::detail {

struct WindowClass {
    std::string name;      // as registered
    std::string menuName;
    WNDCLASSEXA info;      // its name pointers refer to the strings above
    ATOM atom;
    int windows = 0;
};

struct Window {
    std::string className;
    WNDPROC proc = nullptr;
    HWND parent = nullptr;  // set for child windows: the window is top-level when null
    HWND owner = nullptr;
    RECT rect{};            // parent's client coordinates, or the screen for top-level windows
    RECT restoreRect{};
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    DWORD thread = 0;
    bool topmost = false;
    bool destroying = false;
    int lastShow = -1;
    HIMC ime = nullptr;
    UINT imeVirtualKey = 0;
    DWORD process = 0;  // the owner process a test gave it; 0: this process
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    DWORD last;
};

struct ThreadQueue {
    std::deque<MSG> posted;
    std::vector<Timer> timers;
};

constexpr size_t kQueueLimit = 10000;

struct State {
    std::mutex lock;
    uintptr_t nextHandle = 0x10000;
    ATOM nextAtom = 0xC000;
    std::map<std::string, WindowClass> classes;  // by lower-case name
    std::map<uintptr_t, Window> windows;
    std::vector<HWND> zOrder;                    // top-level windows, top first
    std::map<DWORD, ThreadQueue> queues;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    std::map<uintptr_t, COLORREF> brushes;
    int screenWidth = 1920;
    int screenHeight = 1080;
    std::vector<DisplayMode> displayModes{{1920, 1080, 32, 60}, {1600, 900, 32, 60}, {1280, 720, 32, 60},
                                          {1024, 768, 32, 60}, {800, 600, 32, 60}};
    // input
    POINT cursor{0, 0};
    bool clipped = false;
    RECT clip{};
    BYTE keys[256]{};
    std::map<UINT, WCHAR> deadKeys;
    WCHAR pendingAccent = 0;
    std::map<uintptr_t, std::string> fileCursors;
    std::map<WORD, uintptr_t> systemCursors;
    HCURSOR currentCursor = nullptr;
};

State& GetState();
uintptr_t NewHandleLocked(State& s);
Window* FindWindowLocked(State& s, HWND hwnd);
WindowClass* FindClassLocked(State& s, LPCSTR nameOrAtom);
ThreadQueue& QueueLocked(State& s, DWORD thread);  // created on first use
void DropWindowTrafficLocked(State& s, HWND hwnd);  // queued messages and timers
DWORD CallerThread();
std::string Lower(std::string text);
int CopyText(const std::string& text, LPSTR buffer, int maxCount);
// A file path with backslashes taken as separators and each part matched without regard to
// case when the exact name is absent. Empty when nothing matches.
std::string ResolveFilePath(const std::string& path);

inline HWND ToHwnd(uintptr_t value) { return reinterpret_cast<HWND>(value); }
inline uintptr_t FromHwnd(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

}  // namespace win32layer::detail
