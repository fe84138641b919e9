#include "peers/AccountPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

namespace accountpeer {

namespace {

uint32_t Rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
void Wr32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int n = 0; n < 4; ++n)
        v.push_back(uint8_t(x >> (8 * n)));
}

}  // namespace

std::string DecodePasswordField(const uint8_t* field, uint32_t code, const std::string& account)
{
    const std::optional<std::string> password =
        account_peer::DecipherPassword(code, account, std::span<const uint8_t, 128>(field, 128));
    // The module never sends a byte outside the table; name the fault where a test compares.
    return password ? *password : std::string("<undecodable password field>");
}

AccountPeer::AccountPeer(std::vector<std::vector<Step>> scripts) : m_scripts(std::move(scripts))
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(m_listen, 8);
    socklen_t len = sizeof addr;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

AccountPeer::~AccountPeer()
{
    m_stop = true;
    shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    close(m_listen);
}

std::vector<LoginSeen> AccountPeer::Logins() const
{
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
        RunScript(fd, m_scripts[std::min<size_t>(n, m_scripts.size() - 1)]);
        close(fd);
    }
}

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
    if (got < n)
        return false;
    m_scrambler.UnscrambleFromModule(std::span<uint8_t>(p, n));
    return true;
}

bool AccountPeer::SendMessage(int fd, uint16_t type, std::vector<uint8_t> body)
{
    size_t total = 4 + body.size();
    std::vector<uint8_t> m = {uint8_t(total), uint8_t(total >> 8), uint8_t(type), uint8_t(type >> 8)};
    m.insert(m.end(), body.begin(), body.end());
    m_scrambler.ScrambleToModule(m);
    return send(fd, m.data(), m.size(), MSG_NOSIGNAL) == ssize_t(m.size());
}

bool AccountPeer::RunScript(int fd, const std::vector<Step>& script)
{
    for (const Step& s : script) {
        switch (s.kind) {
        case Step::Code: {
            std::vector<uint8_t> b;
            Wr32(b, s.a);
            m_lastCode = s.a;
            if (!SendMessage(fd, 1059, b))
                return false;
            break;
        }
        case Step::ExpectLogin: {
            uint8_t hdr[4];
            if (!ReadExact(fd, hdr, 4))
                return false;
            LoginSeen seen;
            seen.type = uint16_t(hdr[2] | hdr[3] << 8);
            size_t length = size_t(hdr[0] | hdr[1] << 8);
            if (length < 4 || length > 4 + 324)
                return false;
            std::vector<uint8_t> body(length - 4);
            if (!ReadExact(fd, body.data(), body.size()) || body.size() < 260)
                return false;
            auto text = [&](size_t off, size_t n) {
                return std::string(reinterpret_cast<char*>(&body[off]), strnlen(reinterpret_cast<char*>(&body[off]), n));
            };
            seen.lead = Rd32(&body[0]);
            seen.account = text(4, 128);
            if (seen.type == 1120 && body.size() == 276) {
                seen.secret = DecodePasswordField(&body[132], m_lastCode, seen.account);
                seen.server = text(260, 16);
            } else if (body.size() == 324) {
                seen.secret = text(132, 128);
                seen.server = text(260, 64);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_logins.push_back(seen);
            break;
        }
        case Step::Reply: {
            std::vector<uint8_t> b;
            Wr32(b, s.a);
            Wr32(b, s.b);
            Wr32(b, s.c);
            Wr32(b, s.d);
            std::vector<uint8_t> t(16, 0);
            std::memcpy(t.data(), s.text.data(), std::min<size_t>(16, s.text.size()));
            b.insert(b.end(), t.begin(), t.end());
            if (!SendMessage(fd, 1055, b))
                return false;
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
        case Step::Close:
            return true;
        case Step::Silence: {
            // Hold the connection until the client gives up on it.
            uint8_t byte;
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
    uint8_t byte;
    while (!m_stop) {
        pollfd pf{fd, POLLIN, 0};
        if (poll(&pf, 1, 50) > 0 && recv(fd, &byte, 1, 0) <= 0)
            break;
    }
    return true;
}

}  // namespace accountpeer
