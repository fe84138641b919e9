/*
 * Holds the state shared by the layer's calls and the helpers that search it. Callers take the
 * lock in the state first and then use the functions ending in Locked, whose returned pointers and
 * references lead straight into its containers. Message queues appear on first use and are dropped
 * when their thread ends. The text and path helpers need no lock; path lookup accepts Windows
 * separators and ignores case where the exact name is absent.
 */
#include "layer_state.h"

#include "win32_thread.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace win32layer::detail {

State& GetState()
{
    // Never destroyed: threads that outlive main may still post.
    static State* state = new State;
    return *state;
}

uintptr_t NewHandleLocked(State& s)
{
    // Handles count upwards instead of being reused, so a stale handle does not come to mean a
    // newer object.
    s.nextHandle += 4;
    return s.nextHandle;
}

Window* FindWindowLocked(State& s, HWND hwnd)
{
    auto it = s.windows.find(FromHwnd(hwnd));
    return it == s.windows.end() ? nullptr : &it->second;
}

// Accepts either an atom packed into the pointer or a name. Names are lowercased before the
// lookup, so the map's keys must be lowercase too.
WindowClass* FindClassLocked(State& s, LPCSTR nameOrAtom)
{
    if (!nameOrAtom)
        return nullptr;
    if (IS_INTRESOURCE(nameOrAtom)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom));
        for (auto& [key, cls] : s.classes)
            if (cls.atom == atom)
                return &cls;
        return nullptr;
    }
    auto it = s.classes.find(Lower(nameOrAtom));
    return it == s.classes.end() ? nullptr : &it->second;
}

namespace {
// Drops the queue of a thread that ends, so that a later thread given the same id starts clean.
struct QueueReleaser {
    DWORD thread = 0;
    ~QueueReleaser()
    {
        if (!thread)
            return;
        State& s = GetState();
        // Runs at thread exit and takes the lock itself, so a thread must not still hold it when
        // it ends.
        std::lock_guard<std::mutex> guard(s.lock);
        s.queues.erase(thread);
    }
};
thread_local QueueReleaser t_queueReleaser;
}  // namespace

ThreadQueue& QueueLocked(State& s, DWORD thread)
{
    // Only a thread asking for its own queue arms the release. Posting to another thread may
    // create that queue, but must not tie it to the poster's lifetime.
    if (thread == CallerThread() && t_queueReleaser.thread == 0)
        t_queueReleaser.thread = thread;
    return s.queues[thread];
}

// Removes the window's messages and timers from every queue, not just the caller's.
void DropWindowTrafficLocked(State& s, HWND hwnd)
{
    for (auto& [thread, queue] : s.queues) {
        std::erase_if(queue.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
        std::erase_if(queue.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
    }
}

// The same numbering as GetCurrentThreadId and CreateThread, so that thread posts match.
DWORD CallerThread() { return GetCurrentThreadId(); }

// Only ASCII letters change, so the result does not depend on the locale and UTF-8 bytes pass
// through.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

int CopyText(const std::string& text, LPSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    // One byte is kept for the terminator, which the result leaves out: "Hello" with maxCount 4
    // stores "Hel" and returns 3.
    size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

namespace {
bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string MatchInFolder(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}
}  // namespace

std::string ResolveFilePath(const std::string& path)
{
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    if (p.empty())
        return {};
    // An exact match wins before any folder is searched.
    if (Exists(p))
        return p;
    std::string current = p[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t slash = p.find('/', pos);
        std::string part = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? p.size() + 1 : slash + 1;
        if (part.empty())
            continue;
        std::string candidate = current + part;
        // Only a part missing under its exact spelling is searched for, and the folder's own
        // spelling replaces it: "data/A.CUR" can become "Data/a.cur".
        if (part != "." && part != ".." && !Exists(candidate)) {
            std::string match = MatchInFolder(current, part);
            if (match.empty())
                return {};
            candidate = current + match;
        }
        current = candidate;
        if (pos <= p.size())
            current += '/';
    }
    return Exists(current) ? current : std::string();
}

}  // namespace win32layer::detail
