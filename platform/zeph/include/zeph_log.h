#pragma once
// The engine layer's own diagnostics: every refusal and failure of the layer writes one line
// here (and to stderr). The module's log lives in the module; the layer does not reach it.
#include <string>
#include <vector>

namespace zeph {

void EngineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ClearEngineLog();
// True when a kept line contains the text.
bool EngineLogContains(const std::string& text);

}  // namespace zeph
