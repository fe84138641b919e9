// The host shell: makes a parent window, loads the game module, calls engineInit, runs the
// message loop with one engineTick per frame, and shuts the module down. Exit status 0 only
// when the game came up (WM_USER+2), its pictures (if asked for) were written and it shut down.
// The run ends after the last frame, or sooner when the game closes its own window.
// SIGINT and SIGTERM end the run after the current frame, with the module shut down as usual.
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "HostCapture.h"
#include "HostClock.h"
#include "HostInput.h"
#include "HostOptions.h"
#include "windows.h"
#include "zeph_node.h"
#include "zeph_scene.h"

namespace {

constexpr UINT kGameUpMessage = WM_USER + 2;
constexpr int kFramePauseMs = 10;

using EngineInitFn = HWND (*)(HWND, int, int, int, int, const char*, const char*, bool, bool, bool);
using EngineTickFn = bool (*)();
using EngineShutdownFn = bool (*)();

bool s_bGameUp = false;
int64_t s_nFrame = 0;  // wider than the frame count, so the last frame's increment cannot wrap
volatile sig_atomic_t s_nStopSignal = 0;

// A write through a null pointer, seen by the sanitizers' checks as the fault it is meant to be.
__attribute__((no_sanitize("undefined"), noinline)) void FaultNow()
{
    volatile int* volatile target = nullptr;
    *target = 1;
}

void OnStopSignal(int signal)
{
    s_nStopSignal = signal;
}

void InstallStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

struct SceneCounts {
    int nodes = 0;
    int physics = 0;
};

// The last error the module logged: its reason when the game did not come up. Empty when the
// log holds none.
std::string LastLoggedError(const std::string& logPath)
{
    static const std::string kErrorMark = "(ERR): ";
    std::ifstream log(logPath);
    std::string line, last;
    while (std::getline(log, line))
        if (line.find(kErrorMark) != std::string::npos) last = line;
    const size_t at = last.find(kErrorMark);
    return at == std::string::npos ? std::string() : last.substr(at + kErrorMark.size());
}

// The scene below the root (the root itself not counted).
void CountScene(const zeph::CNode* node, SceneCounts& counts)
{
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const zeph::CNode* child = node->GetChild(i);
        ++counts.nodes;
        if (child->GetClassType() == zeph::NODE_CLASS_PHYSICS) ++counts.physics;
        CountScene(child, counts);
    }
}

LRESULT CALLBACK HostWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kGameUpMessage) {
        if (!s_bGameUp) std::printf("ludrack_host: the game is up (frame %lld)\n", static_cast<long long>(s_nFrame));
        s_bGameUp = true;
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_F11) {
        std::printf("ludrack_host: full-screen key passed on by the game\n");
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HMODULE LoadGameModule()
{
    // Next to the host (or on the library path) first, then where the build put it.
    if (HMODULE module = LoadLibraryA("gameclient.dll")) return module;
#ifdef GC_MODULE_FILE
    return LoadLibraryA(GC_MODULE_FILE);
#else
    return nullptr;
#endif
}

template <class Fn>
Fn Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

// The module joins data paths to the work folder directly, so it gets an absolute folder with
// its trailing separator.
// False with the reason in error.
bool ResolveWorkFolder(const std::string& given, std::string& folder, std::string& error)
{
    struct stat info {};
    if (stat(given.c_str(), &info) != 0) return error = "work folder not found: " + given, false;
    if (!S_ISDIR(info.st_mode)) return error = "the work folder " + given + " is not a folder", false;
    char resolved[PATH_MAX];
    if (!realpath(given.c_str(), resolved)) return error = "work folder not found: " + given, false;
    folder = resolved;
    if (folder.back() != '/') folder += '/';
    return true;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Lines keep the order in which they happened when the output goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "ludrack_host: %s\n%s\n", error.c_str(), HostUsage());
        return 2;
    }
    if (options.help) {
        std::printf("%s\n", HostUsage());
        return 0;
    }
    std::string workFolder;
    if (!ResolveWorkFolder(options.workFolder, workFolder, error)) {
        std::fprintf(stderr, "ludrack_host: %s\n", error.c_str());
        return 2;
    }
    // A relative capture folder is the caller's, not the work folder's.
    std::string captureFolder = options.captureFolder;
    if (!captureFolder.empty()) captureFolder = std::filesystem::absolute(captureFolder).string();
    // The game's relative names (start scripts, version file) are those of its own folder.
    if (chdir(workFolder.c_str()) != 0) {
        std::fprintf(stderr, "ludrack_host: cannot enter the work folder %s\n", workFolder.c_str());
        return 2;
    }

    // From here on a stop signal waits for the frame to end, so the module is always shut down.
    InstallStopSignals();
    // Before the module loads: it reads the clock from its first call on.
    InstallHostClock(options.clockStepMs);
    HMODULE module = LoadGameModule();
    if (!module) {
        std::fprintf(stderr, "ludrack_host: the game module libgameclient.so was not found\n");
        return 3;
    }
    auto engineInit = Export<EngineInitFn>(module, "engineInit");
    auto engineTick = Export<EngineTickFn>(module, "engineTick");
    auto engineShutdown = Export<EngineShutdownFn>(module, "engineShutdown");
    auto messageRoute = Export<MessageRouteFn>(module, "messageRoute");
    if (!engineInit || !engineTick || !engineShutdown) {
        std::fprintf(stderr, "ludrack_host: the game module lacks its entry points\n");
        FreeLibrary(module);
        return 3;
    }

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostWndProc;
    wc.lpszClassName = "LudrackHostFrame";
    RegisterClassExA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "Stellhorn host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                options.width, options.height, nullptr, nullptr, nullptr, nullptr);
    if (!host) {
        std::fprintf(stderr, "ludrack_host: cannot create the host window\n");
        FreeLibrary(module);
        return 4;
    }

    HWND game = engineInit(host, 0, 0, options.width, options.height, "", workFolder.c_str(), options.looseFiles,
                           options.scriptsFromPack, false);
    if (!game) {
        std::fprintf(stderr, "ludrack_host: engineInit failed (see %slog/kvl.log)\n", workFolder.c_str());
        DestroyWindow(host);
        FreeLibrary(module);
        return 5;
    }
    std::printf("ludrack_host: module started in %s (%s files)\n", workFolder.c_str(),
                options.looseFiles ? "loose" : "packed");

    HostInputTarget input{game, host, options.width, options.height, messageRoute};
    int64_t upAt = -1;
    int64_t framesRun = 0;
    bool gameClosed = false;
    for (s_nFrame = 1; s_nFrame <= options.frames && !s_nStopSignal; ++s_nFrame) {
        AdvanceHostClock();
        PumpMessages();
        if (!IsWindow(game)) {
            gameClosed = true;
            std::printf("ludrack_host: the game closed its window (frame %lld)\n", static_cast<long long>(s_nFrame));
            break;
        }
        // Once the game is up the pointer rests in the middle of the game window, as a player's
        // would, so the overhead display names the unit under it; the rest of a player's input
        // follows when asked for.
        if (s_bGameUp) {
            if (upAt < 0) upAt = s_nFrame;
            PlayHostInput(input, s_nFrame - upAt, options.playInput);
        }
        engineTick();
        ++framesRun;
        std::this_thread::sleep_for(std::chrono::milliseconds(kFramePauseMs));
    }
    PumpMessages();
    SceneCounts counts;
    if (const zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode()) CountScene(root, counts);
    std::printf("ludrack_host: scene nodes %d, physics nodes %d\n", counts.nodes, counts.physics);
    bool captured = true;
    if (!captureFolder.empty()) {
        captured = CaptureOverlayPicture(captureFolder);
        captured = CaptureFogPictures(captureFolder) && captured;
    }
    if (options.crashAtEnd) {
        // With everything the run set up still in place, as a crash late in a session finds it.
        std::fflush(nullptr);
        FaultNow();
    }

    const bool shutDown = engineShutdown();
    FreeLibrary(module);
    DestroyWindow(host);
    RemoveHostClock();
    std::printf("ludrack_host: %lld frames, module shut down\n", static_cast<long long>(framesRun));
    if (s_nStopSignal) {
        // The usual status of a program ended by the signal: the parent sees the signal itself.
        const int stop = s_nStopSignal;
        std::fflush(nullptr);
        signal(stop, SIG_DFL);
        raise(stop);
        return 128 + stop;
    }
    if (!s_bGameUp) {
        const std::string reason = LastLoggedError(workFolder + "log/kvl.log");
        const std::string why = gameClosed ? "the game closed before it came up"
                                           : "the game did not come up within " + std::to_string(framesRun) + " frames";
        std::fprintf(stderr, "ludrack_host: %s%s%s (see %slog/kvl.log)\n", why.c_str(), reason.empty() ? "" : ": ",
                     reason.c_str(), workFolder.c_str());
        return 1;
    }
    if (!captured) return 6;
    return shutDown ? 0 : 1;
}
