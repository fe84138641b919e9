#pragma once
// Opening the battle link for a match: connect (twice at most), introduce the player with the
// connect record, re-key the send direction and start the receive thread.
#include <cstdint>

class NetworkManager;

// The outcome the lobby reports to the scripts.
enum BattleConnectOutcome {
    BATTLE_CONNECTED = 0,
    BATTLE_NO_SERVER = 1,      // no address to connect to
    BATTLE_SERVER_FAILED = 2,  // both connect attempts failed; nothing was sent, no thread runs
    BATTLE_OTHER_ERROR = 3,    // the connect record could not be sent whole; the link is closed, no thread runs
};

// The record carries it as decimal text ("107").
inline constexpr unsigned kBattleClientVersion = 107;

// Connects the manager to address:port (two attempts, each waiting for the server's answer;
// "connect to game server error" logged when both fail) and runs the handshake in its fixed
// order: scrambling on, the connect record (version "107", user id, check value) filled, the
// user id stored as the world's controlled unit, the record's 28 bytes sent as the first
// scrambled bytes, the send tables re-keyed with the manager's re-key constant, the receive
// thread started.
// A restore's failed connect is silent: logFailure false.
BattleConnectOutcome ConnectBattleServer(NetworkManager& manager, const char* address, uint16_t port,
                                         uint32_t userId, uint32_t loginValue, bool logFailure = true);
