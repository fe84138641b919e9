#pragma once
// A game server's connect-time probe, as the scripts ask for it before they pick a server: how
// long a TCP connect to it takes, averaged over a few attempts. It runs on the calling thread,
// so every attempt has a time limit and a probe a cap on its attempts (BattleLinkSettings).
#include <cstdint>
#include <optional>
#include <string>

#include "network/BattleLinkSettings.h"

// Makes `attempts` connects to the server (host text, which may end in ":port", else port), at
// most settings.probeMaxAttempts of them (one log line when more were asked), each closed at once.
// An attempt connects when the server answers within settings.probeConnectTimeoutMs; one refused,
// reset or still pending at the limit counts nothing. The result is the sum of the connected
// attempts' times by timeGetTime (32-bit wrapping milliseconds) divided by their number in whole
// milliseconds; nothing when none connected, when attempts is 0 or less, or when host is empty
// and port is 0 (then no connect is made).
std::optional<uint32_t> ProbeConnectTime(const std::string& host, int32_t port, int32_t attempts,
                                         const BattleLinkSettings& settings);
