/*
 * Sends a client numbered messages at an even rate, then a closing message. PlaySoak first waits
 * for the start message, then repeatedly works out from the clock how many messages are due, sends
 * the missing ones as one batch and drops whatever the client sent. It ends early on stop, a
 * failed send or a client that left, and the returned figures show how far it got.
 */
#include "peers/BattleSoak.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "MsgGeneration.pb.h"

namespace battlepeer {

namespace {

// Bounds each wait for the start message, so that stop is looked at regularly.
constexpr int kWaitMs = 200;
// Messages go out in batches every few milliseconds: the rate stays even without a system call
// per message.
constexpr auto kBatchPause = std::chrono::milliseconds(2);

void AppendMessage(std::vector<uint8_t>& bytes, const MsgTest& message)
{
    std::vector<uint8_t> payload(message.ByteSizeLong());
    message.SerializeToArray(payload.data(), static_cast<int>(payload.size()));
    const std::vector<uint8_t> frame = PackFrame(kSoakMessageId, payload);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
}

// Reads and drops what the client sent; false once it has left.
bool ClientStays(TestBattleServer& server)
{
    // Emptied before the closed check, so unread input does not pile up during a long run.
    while (server.NextFrame(0)) {
    }
    return !server.WaitClientClosed(0);
}

}  // namespace

SoakFigures PlaySoak(TestBattleServer& server, const SoakPlan& plan, const volatile std::sig_atomic_t& stop,
                     void (*onStart)())
{
    SoakFigures figures;
    while (!stop && !figures.started) {
        const auto frame = server.NextFrame(kWaitMs);
        if (frame) {
            figures.started = frame->id == plan.startId;
        } else if (server.WaitClientClosed(0)) {
            return figures;
        }
    }
    if (!figures.started) return figures;
    if (onStart) onStart();

    const uint64_t total = static_cast<uint64_t>(plan.framesPerSecond) * plan.seconds;
    const auto begin = std::chrono::steady_clock::now();
    MsgTest message;
    message.add_accountid(0);
    std::vector<uint8_t> bytes;
    while (!stop && figures.sent < total) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count();
        // Counted from the beginning, not per pass, so a late wake-up is made good by a larger
        // batch. At 500 a second, 10000 microseconds give 5 due.
        uint64_t due = static_cast<uint64_t>(elapsed) * plan.framesPerSecond / 1000000u;
        if (due > total) due = total;
        bytes.clear();
        for (uint64_t number = figures.sent + 1; number <= due; ++number) {
            message.set_accountid(0, static_cast<uint32_t>(number));
            AppendMessage(bytes, message);
        }
        if (!bytes.empty()) {
            if (!server.SendRaw(bytes)) break;
            // Advanced only after a successful send, so a failed batch is not counted.
            figures.sent = due;
        }
        if (!ClientStays(server)) break;
        std::this_thread::sleep_for(kBatchPause);
    }
    figures.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // An interrupted run gets no closing message, and ended stays unset.
    if (figures.sent == total) {
        MsgTest end;
        end.add_accountid(static_cast<uint32_t>(figures.sent));
        end.add_info("end");
        bytes.clear();
        AppendMessage(bytes, end);
        figures.ended = server.SendRaw(bytes);
    }
    return figures;
}

}  // namespace battlepeer
