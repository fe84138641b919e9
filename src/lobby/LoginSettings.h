#pragma once
// Addresses the login substitutes, the link's table constants and its waits. They were fixed in
// the program; as settings a deployment can point them at its own servers and tests can shorten
// the waits. The address defaults stand for a local network.
#include <cstdint>
#include <string>
#include <vector>

#include "network/LinkScrambler.h"

struct LoginSettings {
    // A reply naming one of these lobby servers is sent to the local lobby server instead.
    std::vector<std::string> publicLobbyAddresses = {"192.0.2.10", "198.51.100.10", "203.0.113.10"};
    std::string lanLobbyAddress = "192.168.1.20";
    uint32_t lanLobbyPort = 8000;

    // The server list, relative to the working folder. There is no built-in server: without
    // the list the login fails rather than send the credentials to an address nobody chose.
    std::string serverListPath = "data/game/ini/server.ini";
    // The link's keystream tables, shared with the account server.
    ScramblerRecipe scramblerRecipe = kDefaultScramblerRecipe;
    // Silence that counts as a read error, and the limit of the web request's send.
    int readTimeoutMs = 5000;
    int webSendTimeoutMs = 5000;
    // Pause after a read or send error before connecting again.
    int errorPauseMs = 3000;
    // Limit of one connect, so that an unreachable server cannot hold the thread.
    int connectTimeoutMs = 5000;
    // Pause between failed connects, so that an unreachable server does not spin the thread
    // and flood the log.
    int connectRetryMs = 100;
};

// Replaces address and port with the local lobby server when address is one of the public ones.
void ApplyLobbyAddressOverride(const LoginSettings& settings, std::string& address, uint32_t& port);
