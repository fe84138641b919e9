/*
 * Averages TCP connect time by running non-blocking connects one after another through a single
 * ServerLink, each waited for up to a time limit. Failed attempts add neither time nor count, so
 * they do not raise the average.
 */
#include "network/ServerProbe.h"

#include <algorithm>

#include "core/Connection.h"
#include "core/Log.h"
#include "network/ServerLink.h"
#include "windows.h"

std::optional<uint32_t> ProbeConnectTime(const std::string& host, int32_t port, int32_t attempts,
                                         const BattleLinkSettings& settings)
{
    if (host.empty() && port == 0)
        return std::nullopt;
    // A negative setting becomes 0, which leaves no attempts and an empty result.
    const int32_t cap = std::max(settings.probeMaxAttempts, 0);
    if (attempts > cap) {
        LogPrintf(LOG_NETWORK, LOG_ERR, "connect probe of %s: %d attempts asked, %d made", host.c_str(),
                  static_cast<int>(attempts), static_cast<int>(cap));
        attempts = cap;
    }
    uint32_t total = 0;
    uint32_t connected = 0;
    ServerLink link;
    // The port keeps the low 16 bits the link takes; a "host:port" text names its own.
    link.SetServer(host, static_cast<int16_t>(port), false);
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        const DWORD start = timeGetTime();
        bool answered = link.Connect();
        std::string reason;
        if (answered)
            answered = AwaitConnect(*link.GetConnection(), settings.probeConnectTimeoutMs, reason);
        const DWORD end = timeGetTime();
        // The attempt's one socket is closed here, whatever became of it.
        link.Close();
        if (!answered)
            continue;
        ++connected;
        // Unsigned subtraction survives the timer's wrap: start 0xFFFFFFF0 and end 0x10 give 32.
        total += static_cast<uint32_t>(end - start);
    }
    if (connected == 0)
        return std::nullopt;
    // Division drops the fraction: 10, 20 and 25 ms give 55 / 3 = 18.
    return total / connected;
}
