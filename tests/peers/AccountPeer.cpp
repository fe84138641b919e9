#include "peers/AccountPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace accountpeer {

namespace {

uint32_t Rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
void Wr32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int n = 0; n < 4; ++n)
        v.push_back(uint8_t(x >> (8 * n)));
}

// Key bytes: low bytes of 16 draws of x' = 214013x + 2531011, value (x' >> 16) & 0x7FFF.
void KeyFromSeed(uint32_t seed, uint8_t out[16])
{
    uint32_t x = seed;
    for (int n = 0; n < 16; ++n) {
        x = x * 214013u + 2531011u;
        out[n] = uint8_t((x >> 16) & 0x7FFF);
    }
}

uint32_t Rol(uint32_t v, uint32_t s) { s %= 32; return s ? (v << s) | (v >> (32 - s)) : v; }
uint32_t Ror(uint32_t v, uint32_t s) { s %= 32; return s ? (v >> s) | (v << (32 - s)) : v; }

void Rc5Decrypt(const uint8_t key[16], uint8_t* data, size_t n)
{
    uint32_t S[26], L[4];
    for (int k = 0; k < 4; ++k)
        L[k] = Rd32(key + 4 * k);
    S[0] = 0xB7E15163u;
    for (int k = 1; k < 26; ++k)
        S[k] = S[k - 1] + 0x9E3779B9u;
    uint32_t A = 0, B = 0;
    for (int k = 0, i = 0, j = 0; k < 78; ++k, i = (i + 1) % 26, j = (j + 1) % 4) {
        A = S[i] = Rol(S[i] + A + B, 3);
        B = L[j] = Rol(L[j] + A + B, A + B);
    }
    for (size_t off = 0; off + 8 <= n; off += 8) {
        uint32_t a = Rd32(data + off), b = Rd32(data + off + 4);
        for (int r = 12; r > 0; --r) {
            b = Ror(b - S[2 * r + 1], a) ^ a;
            a = Ror(a - S[2 * r], b) ^ b;
        }
        a -= S[0];
        b -= S[1];
        for (int k = 0; k < 4; ++k) {
            data[off + k] = uint8_t(a >> (8 * k));
            data[off + 4 + k] = uint8_t(b >> (8 * k));
        }
    }
}

// The substitution's character table: {code, character for code + 128, character for code}.
const uint8_t kChars[59][3] = {
    {7, ' ', '!'}, {48, '"', '#'}, {89, '$', '%'}, {2, '&', '\''}, {43, '(', ')'}, {84, '*', '+'},
    {125, ',', '-'}, {38, '.', '/'}, {79, '0', '1'}, {120, '2', '3'}, {33, '4', '5'}, {74, '6', '7'},
    {115, '8', '9'}, {28, ':', ';'}, {69, '<', '='}, {110, '>', '?'}, {23, '@', 'A'}, {64, 'B', 'C'},
    {105, 'D', 'E'}, {18, 'F', 'G'}, {59, 'H', 'I'}, {100, 'J', 'K'}, {13, 'L', 'M'}, {54, 'N', 'O'},
    {95, 'P', 'Q'}, {8, 'R', 'S'}, {49, 'T', 'U'}, {90, 'V', 'W'}, {3, 'X', 'Y'}, {44, 'Z', '['},
    {85, '\\', ']'}, {126, '^', '_'}, {39, '`', 'a'}, {80, 'b', 'c'}, {121, 'd', 'e'}, {34, 'f', 'g'},
    {75, 'h', 'i'}, {116, 'j', 'k'}, {29, 'l', 'm'}, {70, 'n', 'o'}, {111, 'p', 'q'}, {24, 'r', 's'},
    {65, 't', 'u'}, {106, 'v', 'w'}, {19, 'x', 'y'}, {60, 'z', '{'}, {101, '|', '}'}, {14, '~', 0x80},
    {55, 0x81, 0x82}, {96, 0x83, 0x84}, {9, 0x85, 0x86}, {50, 0x87, 0x88}, {91, 0x89, 0x8A},
    {4, 0x8B, 0x8C}, {45, 0x8D, 0x8E}, {86, 0x8F, 0x90}, {127, 0x91, 0x92}, {40, 0x93, 0x94},
    {81, 0x95, 0x96},
};

}  // namespace

std::string DecodePasswordField(const uint8_t* field, uint32_t code, const std::string& account)
{
    uint8_t plain[128], key[16];
    std::memcpy(plain, field, 128);
    KeyFromSeed(code, key);
    Rc5Decrypt(key, plain, 128);
    if (account.empty() || account[0] == ' ')
        return std::string(reinterpret_cast<char*>(plain), strnlen(reinterpret_cast<char*>(plain), 128));

    int sum = 0;
    for (char ch : account)
        sum += static_cast<signed char>(ch);
    uint8_t k[16];
    KeyFromSeed(static_cast<uint32_t>(sum), k);
    uint8_t v[256], w[256];
    for (int p = 0; p < 256; ++p) {
        v[p] = uint8_t(p);
        w[p] = p ? uint8_t(p ^ k[p % 16]) : 0;
    }
    for (int p = 1; p < 256; ++p)
        for (int q = p; q < 256; ++q)
            if (w[p] < w[q]) {
                std::swap(v[p], v[q]);
                std::swap(w[p], w[q]);
            }
    std::string out;
    for (int n = 0; n < 128 && plain[n]; ++n) {
        int c = v[plain[n]];
        char ch = '?';
        for (const auto& e : kChars) {
            if (c >= 128 && e[0] == c - 128) ch = char(e[1]);
            if (c < 128 && e[0] == c) ch = char(e[2]);
        }
        out.push_back(ch);
    }
    return out;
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
