#pragma once
// The library's diagnostics: one line each on standard error, since it stands apart from the
// module's log.
void KqvLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
