/*
 * Formats engine messages, prints them to stderr and keeps the latest 256 in memory for searching.
 * One mutex guards both the output and the list, so Lines() must be used only with it held.
 */
#include "zeph_log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace zeph {
namespace {
constexpr size_t kKeptLines = 256;

std::mutex& LogMutex()
{
    static std::mutex m;
    return m;
}
std::deque<std::string>& Lines()
{
    static std::deque<std::string> lines;
    return lines;
}
}  // namespace

void EngineLog(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off; a negative result means formatting failed, and the
    // message is dropped.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    std::lock_guard<std::mutex> lock(LogMutex());
    std::fprintf(stderr, "[zeph] %s\n", buffer);
    Lines().emplace_back(buffer);
    if (Lines().size() > kKeptLines) Lines().pop_front();
}

void ClearEngineLog()
{
    std::lock_guard<std::mutex> lock(LogMutex());
    Lines().clear();
}

bool EngineLogContains(const std::string& text)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    for (const std::string& line : Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace zeph
