#include "network/NetworkManager.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>

#include "MsgGeneration.pb.h"
#include "core/Log.h"
#include "types/Referenced.h"
#include "network/NetworkEventArgs.h"
#include "network/NetworkLock.h"
#include "network/message/WireMessageIo.h"

namespace {

NetworkManager* g_pNetworkManager = nullptr;

// The clock value a ping reply carries back: only a whole reply of the round-trip kind that
// has its time field counts, since an absent time would read as 0 and the clock itself would
// become the round trip.
std::optional<uint32_t> PingReplyTime(std::span<const uint8_t> payload)
{
    MsgPing ping;
    if (ParseWireMessage(ping, payload.data(), static_cast<int>(payload.size())) != WireParseResult::Parsed)
        return std::nullopt;
    if (!ping.has_time() || ping.action() != MsgPing::actionCalcPing)
        return std::nullopt;
    return ping.time();
}

}  // namespace

NetworkManager::NetworkManager(const BattleLinkSettings& settings)
    : m_settings(settings), m_sendState(MakeScramblerState(settings.scramblerRecipe)),
      m_receiveState(MakeScramblerState(settings.scramblerRecipe))
{
}

NetworkManager::~NetworkManager()
{
    StopReceiveThread();
    for (; m_nSocketStarts > 0; --m_nSocketStarts)
        WSACleanup();
    {
        ScopedLock lock(GetNetworkLock());
        m_frames.Clear();
    }
    m_link.Close();
    m_record.m_socket = INVALID_SOCKET;
    LogPrintf(LOG_MAIN, LOG_INFO, "Client have destroyed socket");
}

void NetworkManager::StopReceiveThread()
{
    RequestStop();
    // Shut down, not closed: the descriptor must stay ours until the thread has let go of it,
    // or a socket opened meanwhile could take its number.
    if (m_record.m_socket != INVALID_SOCKET && IsRunning())
        shutdown(static_cast<int>(m_record.m_socket), SHUT_RDWR);
    WaitAndClose();
}

bool NetworkManager::Connect(const char* host, uint16_t port)
{
    if (!host)
        return false;
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return false;
    if (data.wVersion != MAKEWORD(1, 1)) {
        WSACleanup();
        LogPrintf(LOG_MAIN, LOG_ERR, "NetworkManager WSACleanup()");
        return false;
    }
    ++m_nSocketStarts;

    // A receive thread still reading the previous connection must be gone before its socket
    // and record are replaced.
    StopReceiveThread();
    // The dead stream's last partial frame would otherwise be glued onto the new stream's first
    // bytes and cut as a bogus frame.
    {
        ScopedLock lock(GetNetworkLock());
        m_frames.DropFillBlock();
    }

    m_link.SetServer(host, static_cast<int16_t>(port), false);
    if (!m_link.Connect() || !AwaitConnected()) {
        m_link.Close();
        m_record = ConnectionRecord();
        return false;
    }
    m_record = *m_link.GetConnection();
    ResetScramblerIndices(m_sendState);
    ResetScramblerIndices(m_receiveState);
    ScopedLock lock(GetNetworkLock());
    m_bAlive = true;
    return true;
}

bool NetworkManager::AwaitConnected()
{
    // The non-blocking connect has only started: a refusal, a reset or a server that never
    // answers would otherwise pass for a connection and meet the first send instead.
    std::string reason;
    if (AwaitConnect(*m_link.GetConnection(), m_settings.connectTimeoutMs, reason))
        return true;
    LogPrintf(LOG_MAIN, LOG_ERR, "Failed to connect to server %s, reason %s", m_link.Host().c_str(), reason.c_str());
    return false;
}

bool NetworkManager::Send(uint8_t* data, int length)
{
    if (!data || length <= 0 || m_record.m_socket == INVALID_SOCKET)
        return false;
    if (m_bScrambling.load(std::memory_order_acquire))
        ScrambleBuffer(m_sendState, length, data);
    errno = 0;
    const int sent = SendAll(length, m_record, data, m_settings.sendTimeoutMs);
    if (sent == length)
        return true;
    // A frame sent in part leaves the server's cutter out of step, and a server that takes
    // nothing would hold every later send: either way this link is done.
    const int err = errno;
    if (err != 0)
        CloseLink("send failed: " + SocketErrorText(err));
    else
        CloseLink("send found no room for " + std::to_string(m_settings.sendTimeoutMs) + " ms");
    return false;
}

void NetworkManager::RekeySendScrambler(uint32_t k) { RekeyScramblerTables(m_sendState, k); }

void NetworkManager::CloseLink(const std::string& why)
{
    bool first = false;
    {
        ScopedLock lock(GetNetworkLock());
        first = m_bAlive;
        m_bAlive = false;
    }
    RequestStop();
    if (m_record.m_socket != INVALID_SOCKET)
        shutdown(static_cast<int>(m_record.m_socket), SHUT_RDWR);
    if (first)
        LogPrintf(LOG_NETWORK, LOG_ERR, "battle link to %s:%u closed: %s", m_link.Host().c_str(),
                  static_cast<unsigned>(static_cast<uint16_t>(m_link.Port())), why.c_str());
}

void NetworkManager::EndReceiving(const std::string& why)
{
    // The owner's own stop shuts the socket down too; that is no fault of the link.
    if (IsStopRequested())
        return;
    CloseLink(why);
}

bool NetworkManager::PublishCut(FrameBlock*& block, bool wait)
{
    if (!block || block->cut == block->queued)
        return true;
    CRITICAL_SECTION* lock = GetNetworkLock();
    if (wait)
        EnterCriticalSection(lock);
    else if (!TryEnterCriticalSection(lock))
        return false;
    block = m_frames.Publish();
    if (m_pingSentAt)
        m_uRoundTrip = timeGetTime() - *m_pingSentAt;
    LeaveCriticalSection(lock);
    m_pingSentAt.reset();
    return true;
}

void NetworkManager::Run()
{
    const SOCKET s = m_record.m_socket;
    FrameBlock* block = m_frames.FillBlock();
    while (!IsStopRequested()) {
        const bool unqueued = block && block->cut != block->queued;
        const SocketWait wait = WaitForIncoming(s, unqueued ? 0 : kWaitMs);
        if (wait == SocketWait::TimedOut) {
            // Nothing more at once: the frames cut so far must not wait for the next bytes.
            PublishCut(block, true);
            continue;
        }
        if (wait == SocketWait::Failed) {
            PublishCut(block, true);
            EndReceiving("the socket cannot be watched");
            break;
        }
        if (!block || block->size + FrameBlock::kReadSize > FrameBlock::kCapacity) {
            PublishCut(block, true);
            ScopedLock lock(GetNetworkLock());
            block = m_frames.StartFillBlock();
        }
        uint8_t* into = block->bytes.get() + block->size;
        const ssize_t n = recv(static_cast<int>(s), into, FrameBlock::kReadSize, 0);
        const int err = errno;
        if (n < 0 && (err == EINTR || err == EAGAIN || err == EWOULDBLOCK))
            continue;
        if (n <= 0) {
            PublishCut(block, true);
            // The server's end of the connection, or a reset.
            EndReceiving(n == 0 ? std::string("the server ended the connection") : SocketErrorText(err));
            break;
        }
        if (m_bScrambling.load(std::memory_order_acquire))
            ScrambleBuffer(m_receiveState, static_cast<int>(n), into);
        block->size += static_cast<size_t>(n);
        FrameHeader refused;
        const bool sound = CutFrames(refused);
        // One lock per read at most; while the main thread drains, the next read goes on and
        // its frames join these.
        PublishCut(block, !sound);
        if (!sound) {
            EndReceiving("frame length " + std::to_string(refused.length) + " (id " + std::to_string(refused.id) +
                         ") out of range");
            break;
        }
    }
    PublishCut(block, true);  // the owner's stop keeps what was already cut
}

bool NetworkManager::CutFrames(FrameHeader& refused)
{
    // Straight into the block's frame list beyond its queued entries, which the main thread reads
    // only once they are queued under the lock. Locals keep the cursors in registers.
    FrameBlock& block = *m_frames.FillBlock();
    const uint8_t* const bytes = block.bytes.get();
    const size_t size = block.size;
    FrameEntry* const frames = block.frames.get();
    size_t count = block.cut;
    size_t at = block.cutAt;
    bool sound = true;
    for (;;) {
        const std::span<const uint8_t> front(bytes + at, size - at);
        FrameHeader header;
        const FrameCut cut = CutFrame(front, header);
        if (cut == FrameCut::NeedMore)
            break;  // the rest of the frame comes in a later read
        if (cut == FrameCut::Invalid) {
            refused = header;
            sound = false;
            break;
        }
        if (header.id == kMsgIdPing) {
            const auto payload = front.subspan(kFrameHeaderSize, header.length - kFrameHeaderSize);
            if (const std::optional<uint32_t> sentAt = PingReplyTime(payload))
                m_pingSentAt = sentAt;
        }
        frames[count++] = {header.length, header.id};
        at += header.length;
    }
    block.cut = count;
    block.cutAt = at;
    return sound;
}

bool NetworkManager::QueueFrame(uint16_t length, uint16_t id, const uint8_t* frame)
{
    if (!frame || !IsValidFrameLength(length))
        return false;
    ScopedLock lock(GetNetworkLock());
    m_frames.QueueCopy(std::span<const uint8_t>(frame, length), id);
    return true;
}

bool NetworkManager::DispatchFrames(FrameReceiver receiver)
{
    {
        ScopedLock lock(GetNetworkLock());
        ++m_nDrainDepth;
        while (m_bDispatch && !m_bDestroyPending) {
            FrameBlock* block = m_frames.NextToHandOut();
            if (!block)
                break;
            // The block's queued frames in one pass. A handler may clear the flag, ask for the
            // manager's end, queue a copy or drain further itself: the block's cursor is read
            // afresh every time, and the block stays readable until the hand-out ends.
            while (block->next < block->queued) {
                receiver(block->TakeQueued());
                if (!m_bDispatch || m_bDestroyPending)
                    break;
            }
        }
        // A frame handed out further up, in an outer drain, must stay readable until it returns.
        if (--m_nDrainDepth == 0)
            m_frames.EndHandOut();
    }
    if (m_bDestroyPending && m_nDrainDepth == 0)
        delete this;  // asked for by a handler; nothing of this object is touched after it
    return true;
}

double NetworkManager::Ping(std::optional<uint64_t> heroUnitId, uint32_t navigationDelay)
{
    ScopedLock lock(GetNetworkLock());
    if (heroUnitId) {
        auto request = std::make_unique<MsgPing>();
        request->set_action(MsgPing::actionCalcPing);
        request->set_iduser(static_cast<uint32_t>(*heroUnitId));
        request->set_time(timeGetTime());
        ref_ptr<NetworkEventArgs> frame = new NetworkEventArgs(kMsgIdPing, std::move(request));
        if (frame->Pack(kMsgIdPing))
            Send(frame->m_buffer, frame->m_nLength);
    }
    return static_cast<double>(m_uRoundTrip) + static_cast<double>(navigationDelay);
}

bool NetworkManager::IsAlive() const
{
    ScopedLock lock(GetNetworkLock());
    return m_bAlive;
}

uint32_t NetworkManager::LastRoundTrip() const
{
    ScopedLock lock(GetNetworkLock());
    return m_uRoundTrip;
}

size_t NetworkManager::QueuedFrames() const
{
    ScopedLock lock(GetNetworkLock());
    return m_frames.Count();
}

NetworkManager* GetNetworkManager()
{
    if (!g_pNetworkManager)
        g_pNetworkManager = new NetworkManager();
    return g_pNetworkManager;
}

void DestroyNetworkManager()
{
    NetworkManager* manager = g_pNetworkManager;
    g_pNetworkManager = nullptr;
    if (!manager)
        return;
    if (manager->m_nDrainDepth > 0) {
        // Deleting it here would pull the queue from under the running drain.
        manager->m_bDestroyPending = true;
        return;
    }
    delete manager;
}
