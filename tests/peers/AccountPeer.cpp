/*
 * Runs a loopback TCP server on its own thread that plays scripted steps against each client and
 * records the logins it reads. The constructor opens the port and starts Serve, which takes one
 * connection at a time: accept, play the script in RunScript, close, settle the outgoing cipher
 * position. ReadLogin unscrambles and parses what ReadExact collects; SendMessage notes the plain
 * bytes, scrambles them and sends. The scrambler outlives a connection and is used by the serving
 * thread alone, while callers see the atomics, the port and a copy of the logins taken under
 * m_mutex.
 */
#include "peers/AccountPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <thread>

#include "peers/AccountPeerRecords.h"

namespace accountpeer {

namespace {

// The top byte is widened before its shift: in a plain int, a byte of 0x80 or more shifted by 24
// would run into the sign bit.
uint32_t Rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
void Wr32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int n = 0; n < 4; ++n)
        v.push_back(uint8_t(x >> (8 * n)));
}

}  // namespace

// field must point at 128 readable bytes, as the span is made without a check.
std::string DecodePasswordField(const uint8_t* field, uint32_t code, const std::string& account)
{
    const std::optional<std::string> password =
        account_peer::DecipherPassword(code, account, std::span<const uint8_t, 128>(field, 128));
    // The module never sends a byte outside the table; name the fault where a test compares.
    return password ? *password : std::string("<undecodable password field>");
}

// At least one script is needed, since Serve falls back on the last one.
AccountPeer::AccountPeer(std::vector<std::vector<Step>> scripts) : m_scripts(std::move(scripts))
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in addr is still 0, so the system picks a free one; getsockname then tells which.
    bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(m_listen, 8);
    socklen_t len = sizeof addr;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, because Serve uses the listening socket at once and Port() is read without a
    // lock.
    m_thread = std::thread([this] { Serve(); });
}

AccountPeer::~AccountPeer()
{
    // The flag is raised first so that the polling loops, which look at it between waits of at
    // most 50 ms, run out. The descriptor is closed only after the join, or its number could be
    // given out again while Serve still polls it.
    m_stop = true;
    shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    close(m_listen);
}

std::vector<LoginSeen> AccountPeer::Logins() const
{
    // The serving thread may be appending at this moment, so the caller gets a copy made under the
    // lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logins;
}

void AccountPeer::Serve()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        int n = m_connections++;
        // With two scripts, connection 2 gets index min(2, 1) = 1, the last script again. The
        // result is not needed: the socket is closed and the stream settled whether the script ran
        // through or broke off.
        RunScript(fd, m_scripts[std::min<size_t>(n, m_scripts.size() - 1)]);
        close(fd);
        SettleStreamToModule();
    }
}

// TCP may hand over fewer bytes than asked for, so reads add up until n are in. A poll timeout
// only lets m_stop be noticed. On false, p may be partly filled.
bool AccountPeer::ReadExact(int fd, uint8_t* p, size_t n)
{
    size_t got = 0;
    while (got < n && !m_stop) {
        pollfd pf{fd, POLLIN, 0};
        if (poll(&pf, 1, 50) <= 0)
            continue;
        ssize_t r = recv(fd, p + got, n - got, 0);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return got == n;
}

bool AccountPeer::SendMessage(int fd, uint16_t type, std::vector<uint8_t> body, size_t limit)
{
    // The length field holds the full size even when limit cuts the message: a 32-byte body cut at
    // 6 goes out as a header saying 36 and two body bytes.
    const account_peer::Header header{uint16_t(account_peer::kHeaderSize + body.size()), type};
    const std::array<uint8_t, 4> head = account_peer::PackHeader(header);
    std::vector<uint8_t> m(head.begin(), head.end());
    m.insert(m.end(), body.begin(), body.end());
    m.resize(std::min(m.size(), limit));
    // The stream runs on over the connection; how much of it counts is settled at its end.
    m_sentPlain.insert(m_sentPlain.end(), m.begin(), m.end());
    m_scrambler.ScrambleToModule(m);
    // MSG_NOSIGNAL turns a write to a client that has hung up into a failed send instead of a
    // SIGPIPE, which by default ends the process.
    if (m_pieceBytes == 0)
        return send(fd, m.data(), m.size(), MSG_NOSIGNAL) == ssize_t(m.size());
    m_held.insert(m_held.end(), m.begin(), m.end());
    size_t at = 0;
    // With pieces of 5, an 8-byte message sends 5 bytes and holds 3; another 8 make 11, so two
    // pieces go and 1 byte stays. Held bytes are already scrambled, so a later reset of the stream
    // position does not affect them.
    for (; m_held.size() - at >= m_pieceBytes; at += m_pieceBytes) {
        if (send(fd, m_held.data() + at, m_pieceBytes, MSG_NOSIGNAL) != ssize_t(m_pieceBytes))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_piecePauseMs));
    }
    m_held.erase(m_held.begin(), m_held.begin() + ptrdiff_t(at));
    return true;
}

bool AccountPeer::FlushPieces(int fd)
{
    const bool sent = m_held.empty() || send(fd, m_held.data(), m_held.size(), MSG_NOSIGNAL) == ssize_t(m_held.size());
    m_held.clear();
    return sent;
}

void AccountPeer::SettleStreamToModule()
{
    // The client's receive position moved by each header and body it read whole, and by no
    // byte of one cut short: this side goes back to the same place.
    std::vector<uint8_t> taken(m_sentPlain.begin(),
                               m_sentPlain.begin() + ptrdiff_t(account_peer::BytesTakenWhole(m_sentPlain)));
    // The scrambler moves only by processing bytes, so it returns to the connection's start and
    // runs over the taken ones again; the output is thrown away. After an 8-byte code message and
    // 6 bytes of a cut reply, 12 are taken: the reply's header counts, its two body bytes do not.
    m_scrambler.RewindToModule(m_settledToModule);
    m_scrambler.ScrambleToModule(taken);
    m_settledToModule = m_scrambler.ToModule();
    m_sentPlain.clear();
}

bool AccountPeer::ReadLogin(int fd)
{
    const account_peer::StreamPosition mark = m_scrambler.FromModule();
    uint8_t head[account_peer::kHeaderSize];
    if (!ReadExact(fd, head, sizeof head))
        return false;
    m_scrambler.UnscrambleFromModule(head);
    const std::optional<account_peer::Header> header = account_peer::ParseHeader(head);
    // The body's size follows from the type alone; a type the module never sends ends the talk.
    const int size = header ? account_peer::RequestBodySize(header->type) : 0;
    std::vector<uint8_t> body(size_t(std::max(size, 0)));
    if (size == 0 || !ReadExact(fd, body.data(), body.size())) {
        // The header has already moved the receive position by 4, so a missing body puts it back
        // to where it stood before the header.
        m_scrambler.RewindFromModule(mark);
        return false;
    }
    m_scrambler.UnscrambleFromModule(body);

    LoginSeen seen;
    seen.type = header->type;
    seen.length = header->length;
    seen.lead = Rd32(body.data());
    // A request that fails to parse is still recorded, with type, length and lead filled in and
    // the texts empty. The password is decoded under the latest Code step's value, so the script
    // must send the code before it expects a login.
    if (header->type == account_peer::kTypeNormalLogin) {
        if (auto request = account_peer::ParseNormalLoginRequest(body)) {
            seen.account = request->account;
            seen.secret = DecodePasswordField(request->passwordField.data(), m_lastCode, request->account);
            seen.server = request->serverName;
        }
    } else if (auto request = account_peer::ParseWebLoginRequest(body)) {
        seen.account = request->account;
        seen.secret = request->token;
        seen.server = request->serverName;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logins.push_back(seen);
    return true;
}

bool AccountPeer::RunScript(int fd, const std::vector<Step>& script)
{
    m_pieceBytes = 0;
    m_held.clear();
    for (const Step& s : script) {
        // Steps that send may leave an unfinished piece for the next message to fill. Before the
        // others the rest must go out, or the client would wait for held bytes while the server
        // waits for the client.
        if (s.kind != Step::Pieces && s.kind != Step::Code && s.kind != Step::Reply && s.kind != Step::Refusal &&
            s.kind != Step::Raw && !FlushPieces(fd))
            return false;
        switch (s.kind) {
        case Step::Pieces:
            m_pieceBytes = s.a;
            m_piecePauseMs = int(s.b);
            break;
        case Step::Code: {
            std::vector<uint8_t> b;
            Wr32(b, s.a);
            m_lastCode = s.a;
            if (!SendMessage(fd, 1059, b))
                return false;
            break;
        }
        case Step::ExpectLogin:
            if (!ReadLogin(fd))
                return false;
            break;
        case Step::Reply: {
            std::vector<uint8_t> b;
            Wr32(b, s.a);
            Wr32(b, s.b);
            Wr32(b, s.c);
            Wr32(b, s.d);
            // Four words and a zero-filled 16-byte text make the fixed 32-byte body; longer text
            // is cut, shorter text padded.
            std::vector<uint8_t> t(16, 0);
            std::memcpy(t.data(), s.text.data(), std::min<size_t>(16, s.text.size()));
            b.insert(b.end(), t.begin(), t.end());
            if (!SendMessage(fd, 1055, b))
                return false;
            // The client's run ends with a whole reply; its next run starts both streams at 0.
            m_scrambler.ResetPositions();
            m_settledToModule = {};
            m_sentPlain.clear();
            break;
        }
        case Step::Refusal:
            if (!SendMessage(fd, 1212, {uint8_t(s.a), uint8_t(s.a >> 8)}))
                return false;
            break;
        case Step::Raw:
            if (!SendMessage(fd, s.type, s.body))
                return false;
            break;
        case Step::Cut:
            // Send results are ignored, as the connection ends here either way.
            SendMessage(fd, s.type, s.body, s.a);
            FlushPieces(fd);
            return true;
        case Step::Close:
            return true;
        case Step::Silence: {
            // Hold the connection until the client gives up on it.
            uint8_t byte;
            // Whatever the client sends is read and dropped; only its hanging up, a socket error
            // or m_stop ends the wait.
            while (!m_stop) {
                pollfd pf{fd, POLLIN, 0};
                if (poll(&pf, 1, 50) > 0 && recv(fd, &byte, 1, 0) <= 0)
                    break;
            }
            break;
        }
        }
    }
    // Let the client read what was sent before the connection goes.
    if (!FlushPieces(fd))
        return false;
    // Closing a TCP socket with unread input can reset the connection and destroy data the client
    // has not read yet, so input is drained until the client closes.
    uint8_t byte;
    while (!m_stop) {
        pollfd pf{fd, POLLIN, 0};
        if (poll(&pf, 1, 50) > 0 && recv(fd, &byte, 1, 0) <= 0)
            break;
    }
    return true;
}

}  // namespace accountpeer
