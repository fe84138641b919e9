#include "network/NetworkManager.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>

#include "MsgGeneration.pb.h"
#include "core/Log.h"
#include "core/types/Referenced.h"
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
      m_receiveState(MakeScramblerState(settings.scramblerRecipe)), m_receiveBuffer(kReceiveBufferSize)
{
}

NetworkManager::~NetworkManager()
{
    StopReceiveThread();
    for (; m_nSocketStarts > 0; --m_nSocketStarts)
        WSACleanup();
    {
        ScopedLock lock(GetNetworkLock());
        m_frames.clear();
    }
    m_link.Close();
    m_record.m_socket = INVALID_SOCKET;
    m_pRing.reset();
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
    if (m_pRing)
        m_pRing->Clear();
    else
        m_pRing = std::make_unique<WheelBuff>();

    m_link.SetServer(host, static_cast<int16_t>(port), false);
    if (!m_link.Connect()) {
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

void NetworkManager::Run()
{
    const SOCKET s = m_record.m_socket;
    while (!IsStopRequested()) {
        const SocketWait wait = WaitForIncoming(s, kWaitMs);
        if (wait == SocketWait::TimedOut)
            continue;
        if (wait == SocketWait::Failed) {
            EndReceiving("the socket cannot be watched");
            break;
        }
        const ssize_t n = recv(static_cast<int>(s), m_receiveBuffer.data(), m_receiveBuffer.size(), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n == 0) {
            EndReceiving("the server ended the connection");
            break;
        }
        if (n < 0) {
            // A reset, or a refused connect that the non-blocking connect could not report.
            EndReceiving(SocketErrorText());
            break;
        }
        const int received = static_cast<int>(n);
        if (m_bScrambling.load(std::memory_order_acquire))
            ScrambleBuffer(m_receiveState, received, m_receiveBuffer.data());
        if (!m_pRing->Write(m_receiveBuffer.data(), received)) {
            // Dropping the block would put the stream out of step for good.
            EndReceiving("receive ring full (" + std::to_string(m_pRing->Free()) + " bytes free, " +
                         std::to_string(received) + " received)");
            break;
        }
        FrameHeader refused;
        if (!CutFrames(refused)) {
            EndReceiving("frame length " + std::to_string(refused.length) + " (id " + std::to_string(refused.id) +
                         ") out of range");
            break;
        }
    }
}

bool NetworkManager::CutFrames(FrameHeader& refused)
{
    ScopedLock lock(GetNetworkLock());
    for (;;) {
        // The cutter judges contiguous bytes: the ring's front, at most one frame's worth, is
        // copied out first; a whole frame is then already in the frame buffer.
        const int available = std::min(m_pRing->Size(), kMaxFrameSize);
        m_pRing->Read(m_frameBuffer, available, false);
        const std::span<const uint8_t> front(m_frameBuffer, static_cast<size_t>(available));
        FrameHeader header;
        const FrameCut cut = CutFrame(front, header);
        if (cut == FrameCut::NeedMore)
            return true;  // the rest of the frame comes in a later block
        if (cut == FrameCut::Invalid) {
            refused = header;
            return false;
        }
        m_pRing->Discard(header.length);
        if (header.id == kMsgIdPing) {
            const auto payload = front.subspan(kFrameHeaderSize, header.length - kFrameHeaderSize);
            if (const std::optional<uint32_t> sentAt = PingReplyTime(payload))
                m_uRoundTrip = timeGetTime() - *sentAt;
        }
        QueueFrame(header.length, header.id, m_frameBuffer);
    }
}

bool NetworkManager::QueueFrame(uint16_t length, uint16_t id, const uint8_t* frame)
{
    if (!frame || !IsValidFrameLength(length))
        return false;
    NetFrame item;
    item.length = length;
    item.id = id;
    item.data.reset(new uint8_t[length]);
    std::copy(frame, frame + length, item.data.get());
    ScopedLock lock(GetNetworkLock());
    m_frames.push_back(std::move(item));
    return true;
}

bool NetworkManager::DispatchFrames(const FrameReceiver& receiver)
{
    {
        ScopedLock lock(GetNetworkLock());
        ++m_nDrainDepth;
        while (!m_frames.empty() && m_bDispatch && !m_bDestroyPending) {
            NetFrame frame = std::move(m_frames.front());
            m_frames.pop_front();
            if (receiver)
                receiver(frame);
        }
        --m_nDrainDepth;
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
    return m_frames.size();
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
