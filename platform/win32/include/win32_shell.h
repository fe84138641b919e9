#pragma once
// Shell and user-facing calls. Nothing is launched or shown: each request is kept in a record
// that tests read, and ShellExecuteA and MessageBoxA print one line to stderr.
#include <string>
#include <vector>
#include "win32_window.h"

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONERROR 0x00000010L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define SE_ERR_FNF 2

// Returns a value above 32 (success) for any file, SE_ERR_FNF for a null or empty one.
HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               INT showCommand);
int WINAPI MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type);  // answers IDOK
void WINAPI OutputDebugStringA(LPCSTR text);  // kept, not printed

#define FLASHW_STOP 0
#define FLASHW_CAPTION 0x00000001
#define FLASHW_TRAY 0x00000002
#define FLASHW_ALL (FLASHW_CAPTION | FLASHW_TRAY)
#define FLASHW_TIMER 0x00000004
#define FLASHW_TIMERNOFG 0x0000000C
struct FLASHWINFO {
    UINT cbSize;
    HWND hwnd;
    DWORD dwFlags;
    UINT uCount;
    DWORD dwTimeout;
};
BOOL WINAPI FlashWindowEx(const FLASHWINFO* info);

namespace win32layer {
struct ShellRequest {
    HWND hwnd;
    std::string verb;  // empty for a null verb, as for the other texts
    std::string file;
    std::string parameters;
    std::string directory;
    int showCommand;
};
struct MessageBoxRequest {
    HWND hwnd;
    std::string text;
    std::string caption;
    UINT type;
};
struct FlashRequest {
    HWND hwnd;
    DWORD flags;
    UINT count;
    DWORD timeout;
};
std::vector<ShellRequest> ShellRequests();
std::vector<MessageBoxRequest> MessageBoxRequests();
std::vector<std::string> DebugOutput();  // the most recent 256 texts
std::vector<FlashRequest> FlashRequests();
void ClearShellRecords();
}  // namespace win32layer
