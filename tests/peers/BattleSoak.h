#pragma once
// The test battle server's soak: once the client has sent its start message, a steady stream of
// numbered script messages (id 9999, the number as its first "accountid") at a fixed rate for a
// fixed time, then one closing message whose first INFO text is "end" and whose first accountid
// is how many numbered ones went out. The client's scripts count them and check their order.
#include <csignal>
#include <cstdint>

#include "peers/TestBattleServer.h"

namespace battlepeer {

constexpr uint16_t kSoakMessageId = 9999;

struct SoakPlan {
    uint16_t startId = 4056;  // the message after which the stream begins
    uint32_t framesPerSecond = 2000;
    uint32_t seconds = 5;
};

struct SoakFigures {
    bool started = false;     // the client's start message came
    uint64_t sent = 0;        // numbered messages written whole
    bool ended = false;       // the closing message went out
    double elapsedSeconds = 0;
};

// Plays the soak on the server's current client; stops early when the client leaves or stop is
// set. Calls onStart once, just before the first message goes out (the driver's moment to
// sample the client's figures).
SoakFigures PlaySoak(TestBattleServer& server, const SoakPlan& plan, const volatile std::sig_atomic_t& stop,
                     void (*onStart)());

}  // namespace battlepeer
