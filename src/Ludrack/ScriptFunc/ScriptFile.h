#pragma once
// One script file run as the start scripts run: by the deferred start and by the scripts' own
// file loader.

// Runs one script file through the script manager under its error handler; false, with a line
// in the module's log, when it cannot be read or fails.
bool RunScriptFile(const char* file);
