#include "network/NetworkManager.h"

#include <cerrno>
#include <string>

#include "MsgGeneration.pb.h"
#include "core/Log.h"
#include "network/FrameHeader.h"
#include "network/NetworkLock.h"
#include "network/message/WireMessageIo.h"

namespace {

NetworkManager* g_pNetworkManager = nullptr;

}  // namespace

NetworkManager::NetworkManager()
    : m_sendState(MakeScramblerState()), m_receiveState(MakeScramblerState()),
      m_receiveBuffer(kReceiveBufferSize)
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
    if (!m_pRing)
        m_pRing = std::make_unique<WheelBuff>();

    // A receive thread still reading the previous connection must be gone before its socket
    // and record are replaced.
    StopReceiveThread();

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
    return SendAll(length, m_record, data, -1) > 0;
}

void NetworkManager::RekeySendScrambler(uint32_t k) { RekeyScramblerTables(m_sendState, k); }

void NetworkManager::EndStream()
{
    ScopedLock lock(GetNetworkLock());
    m_bAlive = false;
    RequestStop();
}

void NetworkManager::DropStream()
{
    shutdown(static_cast<int>(m_record.m_socket), SHUT_RDWR);
    EndStream();
}

void NetworkManager::Run()
{
    const SOCKET s = m_record.m_socket;
    while (!IsStopRequested()) {
        const SocketWait wait = WaitForIncoming(s, kWaitMs);
        if (wait == SocketWait::TimedOut)
            continue;
        ssize_t n = -1;
        if (wait == SocketWait::Ready) {
            n = recv(static_cast<int>(s), m_receiveBuffer.data(), m_receiveBuffer.size(), 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
        }
        if (n <= 0) {
            // Closed by the server, a receive error, or a socket the wait cannot watch.
            EndStream();
            break;
        }
        const int received = static_cast<int>(n);
        if (m_bScrambling.load(std::memory_order_acquire))
            ScrambleBuffer(m_receiveState, received, m_receiveBuffer.data());
        if (!m_pRing->Write(m_receiveBuffer.data(), received)) {
            // Dropping the block would put the stream out of step for good.
            LogPrintf(LOG_NETWORK, LOG_ERR, "battle receive ring full (%d bytes free, %d received), connection closed",
                      m_pRing->Free(), received);
            DropStream();
            break;
        }
        if (!CutFrames()) {
            DropStream();
            break;
        }
    }
}

bool NetworkManager::CutFrames()
{
    ScopedLock lock(GetNetworkLock());
    uint8_t headerBytes[kFrameHeaderSize];
    while (m_pRing->Read(headerBytes, kFrameHeaderSize, false)) {
        FrameHeader header;
        ReadFrameHeader(headerBytes, header);
        if (!IsValidFrameLength(header.length)) {
            LogPrintf(LOG_NETWORK, LOG_ERR, "battle frame length %u (id %u) out of range, connection closed",
                      static_cast<unsigned>(header.length), static_cast<unsigned>(header.id));
            return false;
        }
        if (!m_pRing->Read(m_frameBuffer, header.length, true))
            break;  // the rest of the frame comes in a later block
        if (header.id == kMsgIdPing) {
            MsgPing ping;
            if (ParseWireMessage(ping, m_frameBuffer + kFrameHeaderSize, header.length - kFrameHeaderSize) ==
                    WireParseResult::Parsed &&
                ping.action() == MsgPing::actionCalcPing)
                m_uRoundTrip = timeGetTime() - ping.time();
        }
        QueueFrame(header.length, header.id, m_frameBuffer);
    }
    return true;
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
        MsgPing ping;
        ping.set_action(MsgPing::actionCalcPing);
        ping.set_iduser(static_cast<uint32_t>(*heroUnitId));
        ping.set_time(timeGetTime());
        uint8_t frame[kMaxFrameSize] = {};
        int written = 0;
        if (SerializeWireMessage(ping, frame + kFrameHeaderSize, kMaxFramePayload, &written)) {
            WriteFrameHeader(frame, {static_cast<uint16_t>(written + kFrameHeaderSize), kMsgIdPing});
            Send(frame, written + kFrameHeaderSize);
        }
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
