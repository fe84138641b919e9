#pragma once
// What a deployment may change about the battle link: the protocol constants it shares with its
// battle server, how long a connect may wait for an answer and how long a send may wait for a
// server that stops reading.
#include <cstdint>

#include "network/HandshakeValues.h"
#include "network/LinkScrambler.h"

struct BattleLinkSettings {
    // The keystream tables both directions start from.
    ScramblerRecipe scramblerRecipe = kDefaultScramblerRecipe;
    // Mixed into the re-key value of every handshake.
    uint32_t rekeyConstant = kDefaultRekeyConstant;
    // Longest wait of one send for room in the socket; after it the link is closed, since a
    // frame sent in part leaves the stream out of step. Negative: no limit.
    int sendTimeoutMs = 5000;
    // Longest wait of one connect attempt for the server's answer; an attempt that is refused,
    // reset or unanswered by then has failed. The connect runs on the main thread, which stands
    // still meanwhile. Negative: no limit of ours (the system still gives up on the attempt).
    int connectTimeoutMs = 3000;
    // The scripts' connect-time probe of a game server (ServerProbe.h) runs on the main thread
    // too: each of its attempts waits at most this long, and one probe makes at most this many
    // attempts, so a server that never answers holds the frame for their product at most.
    int probeConnectTimeoutMs = 1000;
    int probeMaxAttempts = 10;
};
