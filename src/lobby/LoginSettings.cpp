/*
 * Rewrites a lobby address and port in place when the address is listed.
 */
#include "lobby/LoginSettings.h"

#include <algorithm>

void ApplyLobbyAddressOverride(const LoginSettings& settings, std::string& address, uint32_t& port)
{
    const auto& list = settings.publicLobbyAddresses;
    // The match is exact text; an unlisted address keeps its own port.
    if (std::find(list.begin(), list.end(), address) != list.end()) {
        address = settings.lanLobbyAddress;
        port = settings.lanLobbyPort;
    }
}
