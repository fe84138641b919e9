#pragma once
// The one TCP connection to the battle server: the main thread connects and sends, a receive
// thread reads large blocks, unscrambles them, cuts the frames in place and queues each block's
// frames under the network lock at once, and the main tick drains the queue once per frame.
// No named events are ever added to it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/GameEvent.h"
#include "core/ThreadIf.h"
#include "network/BattleLinkSettings.h"
#include "core/Connection.h"
#include "network/FrameBlocks.h"
#include "network/FrameHeader.h"
#include "network/LinkScrambler.h"
#include "network/NetFrame.h"
#include "network/ServerLink.h"

inline constexpr uint16_t kMsgIdPing = 1038;

class NetworkManager : public GameEventSet, public ThreadIf {
public:
    static constexpr int kReceiveBufferSize = static_cast<int>(FrameBlock::kReadSize);
    static constexpr int kWaitMs = 100;

    explicit NetworkManager(const BattleLinkSettings& settings = BattleLinkSettings());
    // Stops and joins the receive thread, frees the queued frames, closes the socket.
    ~NetworkManager() override;
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Opens the connection and waits for the server's answer within the connect time-out
    // setting; false, with a log line, when it is refused, reset or unanswered by then. Drops
    // the old stream's partial frame, resets both scramblers' indices (the tables stay as the
    // last handshake left them, as the server's do) and sets the alive flag.
    bool Connect(const char* host, uint16_t port);
    // Scrambles the buffer in place when scrambling is on, then sends all of it, each wait for
    // room bounded by the send time-out setting. True when every byte went out; otherwise the
    // link is closed (logged, alive flag cleared) and the result is false. False, sending
    // nothing, when not connected. Main thread only; takes no lock of its own.
    bool Send(uint8_t* data, int length);
    void RekeySendScrambler(uint32_t k);

    // The receive loop; started with Start() after the handshake.
    void Run() override;

    // Appends a copy of a whole frame behind every frame queued; false, queueing nothing, for a
    // length outside 4..1024.
    bool QueueFrame(uint16_t length, uint16_t id, const uint8_t* frame);
    // Hands the queued frames, oldest first, to the receiver under the network lock while the
    // dispatch flag stays set, a block's frames in one pass; a frame's bytes are readable until
    // the drain returns. Always true.
    bool DispatchFrames(FrameReceiver receiver);

    // With a hero, sends a ping request {actionCalcPing, low 32 bits of its id, clock}.
    // Returns the last round-trip time plus the navigation map's delay.
    double Ping(std::optional<uint64_t> heroUnitId, uint32_t navigationDelay);

    const BattleLinkSettings& Settings() const { return m_settings; }
    bool IsAlive() const;
    uint32_t LastRoundTrip() const;
    size_t QueuedFrames() const;
    // True when the manager has no connection to send on.
    bool IsConnected() const { return m_record.m_socket != INVALID_SOCKET; }

    // Set by the handshake before the connect record goes out; read by the receive thread.
    std::atomic<bool> m_bScrambling{false};
    // Main thread only: the main tick drains the queue while it is set; handlers may clear it.
    bool m_bDispatch = true;

private:
    friend void DestroyNetworkManager();

    // Ends the current connection after a fault, from either thread: the first call per
    // connection logs why and clears the alive flag; every call stops the receive loop and
    // shuts the socket down, so the server sees the end at once. The descriptor stays open
    // until the main thread replaces or destroys it.
    void CloseLink(const std::string& why);
    // The receive loop's end: quiet when the owner asked for it, a closed link otherwise.
    void EndReceiving(const std::string& why);
    // Cuts every whole frame after the last cut in the fill block, noting a ping reply's time;
    // false, with the header, on a header whose length is not 4..1024.
    bool CutFrames(FrameHeader& refused);
    // Queues the frames cut so far under the network lock; without wait only when the lock is
    // free at once (false otherwise). The block is the fill block afterwards.
    bool PublishCut(FrameBlock*& block, bool wait);
    void StopReceiveThread();
    // Waits for the link's connect attempt to end; true when it connected.
    bool AwaitConnected();

    BattleLinkSettings m_settings;
    ServerLink m_link;
    ConnectionRecord m_record;
    ScramblerState m_sendState;
    ScramblerState m_receiveState;
    FrameBlockQueue m_frames;
    uint32_t m_uRoundTrip = 0;
    bool m_bAlive = true;
    int m_nSocketStarts = 0;
    int m_nDrainDepth = 0;
    bool m_bDestroyPending = false;
    // Receive thread only: the send time of the last ping reply among the frames cut and not
    // yet queued.
    std::optional<uint32_t> m_pingSentAt;
};

// The singleton, created on first call.
NetworkManager* GetNetworkManager();
// Deletes the singleton when it exists and clears the pointer; the next Get makes a fresh one.
// Called from a frame handler during the drain, the deletion waits until the drain returns.
void DestroyNetworkManager();
