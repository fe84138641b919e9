#include "core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/ByteOrder.h"
#include "core/FileSystem.h"
#include "core/LogOut.h"
#include "core/VFile.h"
#include "core/WallClock.h"
#include "core/UdpStack.h"
#include "windows.h"

namespace {

typedef void (*LogSinkFunc)(int module, int level, const char* text);

const char* const kModuleNames[LOG_MODULE_COUNT] = {
    "MAIN", "GRAPHIC", "ROLE", "ANIMATION", "SCRIPT", "NETWORK", "PHYX", "PLUGIN", "RES", "GUI", "SOUND",
};
const char* const kLevelNames[LOG_LEVEL_COUNT] = {"FATAL", "ERR", "WARN", "DEBUG", "INFO"};

constexpr size_t kFormatBufferSize = 4096;
constexpr size_t kRecordSize = 2048;
constexpr size_t kRecordHeader = 12;
constexpr size_t kRecordLineMax = kRecordSize - kRecordHeader;  // 2036

struct TimeVal {
    int64_t tv_sec;   // since 1970
    int64_t tv_usec;  // milliseconds x 1000
};

// Constant-initialised, so a line logged before (or after) the log state's lifetime is dropped.
std::atomic<LogSinkFunc> g_sink{nullptr};
std::atomic<uint16_t> g_serverPort{2323};

// The log's module-lifetime objects. One lock covers each whole line, so lines from the
// main thread and the worker threads never interleave and the module settings' counts
// (plain integers) are only touched under it.
struct LogState {
    CRITICAL_SECTION lock;
    VFile file;
    bool fileOpen = false;
    UdpStack sender;
    bool serverConnected = false;
    bool socketsStarted = false;
    ref_ptr<zeph::CLogOut> outputs[LOG_MODULE_COUNT];

    LogState() { InitializeCriticalSection(&lock); }
    ~LogState()
    {
        g_sink.store(nullptr);
        DeleteCriticalSection(&lock);
    }
};

LogState g_log;

struct LogLock {
    LogLock() { EnterCriticalSection(&g_log.lock); }
    ~LogLock() { LeaveCriticalSection(&g_log.lock); }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;
};

void GetTimeVal(TimeVal& tv)
{
    const int64_t ms = WallClockMs();
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
}

void WriteToFile(const std::string& line)
{
    size_t done = 0;
    while (done < line.size()) {
        const size_t n = g_log.file.Write(line.data() + done, line.size() - done);
        if (n == 0)
            break;  // a failed write ends this line only
        done += n;
    }
    // Each line goes to disk at once, so a process that is killed leaves its last lines,
    // above all the error that came before the end. The shell sends only error and fatal
    // lines to the file, so this costs one write per such line.
    if (FILE* file = g_log.file.GetFile())
        std::fflush(file);
}

void SendToServer(int module, int level, const std::string& line)
{
    uint8_t record[kRecordSize];
    // A longer line is cut and keeps its CR LF, so the receiver still sees whole lines.
    size_t length = line.size();
    if (length > kRecordLineMax) {
        length = kRecordLineMax;
        std::memcpy(record + kRecordHeader, line.data(), length - 2);
        record[kRecordHeader + length - 2] = '\r';
        record[kRecordHeader + length - 1] = '\n';
    } else {
        std::memcpy(record + kRecordHeader, line.data(), length);
    }
    StoreLe32(record, static_cast<uint32_t>(length));
    StoreLe32(record + 4, static_cast<uint32_t>(module));
    StoreLe32(record + 8, static_cast<uint32_t>(level));
    g_log.sender.Send(record, static_cast<int>(length + kRecordHeader));
}

}  // namespace

void LogWriteLine(const zeph::CLogOut& out, int module, int level, const char* text)
{
    if (module < 0 || module >= LOG_MODULE_COUNT || level < 0 || level >= LOG_LEVEL_COUNT || !text)
        return;
    // The target bits alone decide: the threshold only records the latest configuration, so a
    // more severe level than that one (FATAL after the start-up set-up) is still written.
    // Decided before the time stamp, so a line nobody receives costs no clock or zone lookup.
    const int targets = out.Flags(level);
    const bool toFile = (targets & zeph::CLogOut::TARGET_FILE) && g_log.fileOpen;
    const bool toServer = (targets & zeph::CLogOut::TARGET_LOGSERVER) && g_log.serverConnected;
    if (!toFile && !toServer)
        return;

    TimeVal now {};
    GetTimeVal(now);
    const time_t seconds = static_cast<time_t>(now.tv_sec);
    tm local {};
    localtime_r(&seconds, &local);
    char stamp[64];
    if (strftime(stamp, sizeof(stamp), "[%H:%M:%S ", &local) == 0)
        stamp[0] = '\0';
    const int milliseconds = static_cast<int>((now.tv_sec * 1000 + now.tv_usec / 1000) % 1000);
    char msText[16];
    snprintf(msText, sizeof(msText), "%d", milliseconds);

    std::string line = std::string(stamp) + msText + "] " + kModuleNames[module] + "(" + kLevelNames[level] +
                       "): " + text + "\r\n";
    if (toFile)
        WriteToFile(line);
    if (toServer)
        SendToServer(module, level, line);
}

void LogSink(int module, int level, const char* text)
{
    if (module < 0 || module >= LOG_MODULE_COUNT)
        return;
    LogLock lock;
    ref_ptr<zeph::CLogOut> out = g_log.outputs[module];
    if (!out)
        return;
    LogWriteLine(*out, module, level, text);
}

void LogPrintf(int module, int level, const char* format, ...)
{
    const LogSinkFunc sink = g_sink.load(std::memory_order_acquire);
    if (!sink || !format)
        return;
    char buffer[kFormatBufferSize];
    std::memset(buffer, 0, sizeof(buffer));
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);  // cuts at 4095 bytes
    va_end(args);
    sink(module, level, buffer);
}

void LogInit(const char* path)
{
    LogLock lock;
    g_sink.store(LogSink, std::memory_order_release);

    g_log.file.Close();
    g_log.fileOpen = false;
    if (path && MakeParentDirs(path) && g_log.file.Open(path, VFILE_READWRITE))
        g_log.fileOpen = true;

    g_log.sender.Close();
    g_log.serverConnected = false;
    if (!g_log.socketsStarted) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return;
        g_log.socketsStarted = true;
    }
    const std::string server = "127.0.0.1:" + std::to_string(g_serverPort.load());
    if (g_log.sender.Open(server))
        g_log.serverConnected = true;
}

void LogConfigure(int level, const std::string& targets)
{
    LogLock lock;
    for (ref_ptr<zeph::CLogOut>& out : g_log.outputs) {
        if (!out)
            out = new zeph::CLogOut();
        out->Configure(targets.c_str(), level);
    }
}

void LogSetServerPort(uint16_t port) { g_serverPort.store(port); }

ref_ptr<zeph::CLogOut> LogGetOutput(int module)
{
    if (module < 0 || module >= LOG_MODULE_COUNT)
        return {};
    LogLock lock;
    return g_log.outputs[module];
}

void LogShutdown()
{
    LogLock lock;
    g_sink.store(nullptr, std::memory_order_release);
    g_log.file.Close();
    g_log.fileOpen = false;
    g_log.sender.Close();
    g_log.serverConnected = false;
    if (g_log.socketsStarted) {
        WSACleanup();
        g_log.socketsStarted = false;
    }
    for (ref_ptr<zeph::CLogOut>& out : g_log.outputs)
        out.release();
}
