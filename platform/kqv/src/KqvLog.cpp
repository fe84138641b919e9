/*
 * Formats a message into at most 511 characters, cutting off the rest, and prints it with a
 * prefix.
 */
#include "KqvLog.h"

#include <cstdarg>
#include <cstdio>

void KqvLog(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "kqv: %s\n", line);
}
