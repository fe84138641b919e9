// Shell requests, message boxes, debugger output and window flashing: recorded, never acted on.
#include <cstdio>
#include <deque>
#include <mutex>

#include "win32_shell.h"

namespace {

// Guards the four records below. Only g_debug is capped; the others grow until ClearShellRecords.
std::mutex g_lock;
std::vector<win32layer::ShellRequest> g_shell;
std::vector<win32layer::MessageBoxRequest> g_boxes;
std::deque<std::string> g_debug;
std::vector<win32layer::FlashRequest> g_flashes;
constexpr size_t kDebugKept = 256;

// Building a std::string from a null pointer is undefined, so null becomes an empty text.
std::string Text(LPCSTR text) { return text ? text : ""; }

// The texts may come from scripts or data: control characters must not forge log lines.
std::string Printable(const std::string& text)
{
    std::string out = text;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and turn into
    // '?', breaking UTF-8 text.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return out;
}

}  // namespace

HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               INT showCommand)
{
    win32layer::ShellRequest request{hwnd, Text(verb), Text(file), Text(parameters), Text(directory), showCommand};
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Kept as given, even with an empty file; only the log line goes through Printable.
        g_shell.push_back(request);
    }
    std::fprintf(stderr, "ShellExecuteA: verb \"%s\" file \"%s\" parameters \"%s\" folder \"%s\" (not launched)\n",
                 Printable(request.verb).c_str(), Printable(request.file).c_str(),
                 Printable(request.parameters).c_str(), Printable(request.directory).c_str());
    if (request.file.empty())
        return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_FNF));
    // ShellExecute reports success with a value above 32, and 33 is the smallest such.
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(33));
}

int WINAPI MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type)
{
    win32layer::MessageBoxRequest request{hwnd, Text(text), Text(caption), type};
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_boxes.push_back(request);
    }
    std::fprintf(stderr, "MessageBoxA: [%s] %s\n", Printable(request.caption).c_str(),
                 Printable(request.text).c_str());
    // No box is shown and nobody is waited for: the answer is IDOK whatever buttons type asks for.
    return IDOK;
}

void WINAPI OutputDebugStringA(LPCSTR text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_debug.push_back(Text(text));
    // Adding first and trimming after keeps the newest 256: the 257th text pushes out the first.
    if (g_debug.size() > kDebugKept)
        g_debug.pop_front();
}

BOOL WINAPI FlashWindowEx(const FLASHWINFO* info)
{
    // IsWindow runs before g_lock is taken, so this lock is not held while the window is looked
    // up.
    if (!info || !IsWindow(info->hwnd))
        return FALSE;
    std::lock_guard<std::mutex> guard(g_lock);
    g_flashes.push_back({info->hwnd, info->dwFlags, info->uCount, info->dwTimeout});
    return FALSE;  // the window was not flashing before
}

namespace win32layer {

// Returns a copy made under the lock, so the caller can read it while other threads go on
// recording.
std::vector<ShellRequest> ShellRequests()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_shell;
}

std::vector<MessageBoxRequest> MessageBoxRequests()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_boxes;
}

std::vector<std::string> DebugOutput()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Oldest text first.
    return {g_debug.begin(), g_debug.end()};
}

std::vector<FlashRequest> FlashRequests()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_flashes;
}

void ClearShellRecords()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_shell.clear();
    g_boxes.clear();
    g_debug.clear();
    g_flashes.clear();
}

}  // namespace win32layer
