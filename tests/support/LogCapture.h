#pragma once
// Routes the log's ERR-and-worse lines into a file of a fresh folder; Text() ends the
// capture and returns what was written.
#include <string>

#include "core/Log.h"
#include "core/LogOut.h"
#include "support/LoopbackSockets.h"

namespace gctest {

class LogCapture {
public:
    LogCapture()
    {
        LogShutdown();
        LogSetServerPort(m_receiver.Port());  // keep datagrams away from any real listener
        m_file = m_folder.Path() / "capture.log";
        LogInit(m_file.string().c_str());
        LogConfigure(1, "FILE");
    }
    ~LogCapture() { LogShutdown(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text()
    {
        LogShutdown();
        return ReadWholeFile(m_file);
    }

private:
    TempFolder m_folder;
    LoopbackSocket m_receiver{SOCK_DGRAM};
    std::filesystem::path m_file;
};

}  // namespace gctest
