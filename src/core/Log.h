#pragma once
// The module's one diagnostic channel: module and level ids index fixed name tables.
#include <string>

enum LogModule {
    LOG_MAIN = 0, LOG_GRAPHIC = 1, LOG_ROLE = 2, LOG_ANIMATION = 3, LOG_SCRIPT = 4, LOG_NETWORK = 5,
    LOG_PHYX = 6, LOG_PLUGIN = 7, LOG_RES = 8, LOG_GUI = 9, LOG_SOUND = 10,
    LOG_MODULE_COUNT = 11
};
enum LogLevel { LOG_FATAL = 0, LOG_ERR = 1, LOG_WARN = 2, LOG_DEBUG = 3, LOG_INFO = 4, LOG_LEVEL_COUNT = 5 };

void LogPrintf(int module, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void LogInit(const char* path);
void LogConfigure(int level, const std::string& targets);
