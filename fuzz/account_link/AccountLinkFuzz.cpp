// The account link's messages through the login thread's reader: the login thread connects over
// loopback to the server the server list names, and the input is the server's byte stream,
// scrambled as the server scrambles it and written in chunks of the sizes the input gives; the
// thread answers encryption codes with login requests and posts its results.
//
// Input: byte 0: bit 0 picks the web login, bits 1..4 give n chunk sizes (little-endian 16-bit,
// 0 means 1) used in turn for the first 63 writes; the rest is the stream of messages
// {u16 length, u16 type, body}.
// Oracle: the results posted are the messages' own: one per refusal of codes 1 to 5 and one for
// a login reply (the reader stops there), read in stream order until the stream ends or a
// message is cut short.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHarness.h"
#include "lobby/AccountRecords.h"
#include "lobby/LoginThread.h"
#include "network/LinkScrambler.h"

namespace {

// Writes of one input; the rest of the stream goes in the last.
constexpr size_t kMaxWrites = 64;

int g_listener = -1;
std::atomic<int> g_posted{0};
LoginThread* g_login = nullptr;

void CountPost(UINT, WPARAM, LPARAM)
{
    g_login->TakeLoginResultText();
    ++g_posted;
}

// The results the messages at the front of the stream call for.
int ExpectedPosts(const std::vector<uint8_t>& stream)
{
    int posts = 0;
    size_t at = 0;
    while (stream.size() - at >= kAccountHeaderBytes) {
        const uint16_t type = static_cast<uint16_t>(stream[at + 2] | stream[at + 3] << 8);
        at += kAccountHeaderBytes;
        const size_t body = type == ACCOUNT_MSG_LOGIN_REPLY ? 32 : type == ACCOUNT_MSG_ENCRYPT_CODE ? 4
                            : type == ACCOUNT_MSG_REFUSAL || type == ACCOUNT_MSG_NORMAL_LOGIN ? 2 : 0;
        if (stream.size() - at < body) break;
        if (type == ACCOUNT_MSG_LOGIN_REPLY) return posts + 1;
        if (type == ACCOUNT_MSG_REFUSAL) {
            const uint16_t code = static_cast<uint16_t>(stream[at] | stream[at + 1] << 8);
            if (code >= 1 && code <= 5) ++posts;
        }
        at += body;
    }
    return posts;
}

bool Readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
}

void Drain(int fd)
{
    uint8_t buffer[4096];
    while (Readable(fd, 0) && recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartHarness();
    g_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (bind(g_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(g_listener, 4) != 0 ||
        getsockname(g_listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        fuzz::Finding("no loopback listener");
    fuzz::WriteWorkFile("data/game/ini/server.ini",
                        "[Fuzz]\r\nAddress=127.0.0.1\r\nLocalPort=" + std::to_string(ntohs(addr.sin_port)) + "\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    fuzz::InputReader in(data, size);
    const uint8_t mode = in.Byte();
    std::vector<size_t> chunks((mode >> 1) & 0x0F);
    for (size_t& chunk : chunks) chunk = std::max<size_t>(in.U16(), 1);
    const std::string_view rest = in.Rest();
    const std::vector<uint8_t> stream(rest.begin(), rest.end());

    LoginSettings settings;
    settings.readTimeoutMs = 2000;
    settings.errorPauseMs = 0;
    settings.connectRetryMs = 1;
    LoginThread login(settings);
    g_login = &login;
    g_posted = 0;
    login.SetResultPoster(CountPost);
    if (mode & 1)
        login.SetupWebLogin("fuzzer", "web-token", "Fuzz");
    else
        login.SetupNormalLogin("fuzzer", "password", "Fuzz");
    login.Start();

    for (int waited = 0; !Readable(g_listener, 10) && waited < 30000; waited += 10) {
        if (!login.IsRunning())
            fuzz::Finding("the login thread ended without connecting (%d results posted)", g_posted.load());
    }
    if (!Readable(g_listener, 0)) fuzz::Finding("the login thread did not connect within 30 s");
    const int server = accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
    ScramblerState scrambler = MakeScramblerState();
    std::vector<uint8_t> wire = stream;
    ScrambleBuffer(scrambler, wire);
    for (size_t at = 0, n = 0; at < wire.size(); ++n) {
        const size_t chunk = chunks.empty() || n + 1 == kMaxWrites ? wire.size() - at
                                                                   : std::min(chunks[n % chunks.size()], wire.size() - at);
        if (send(server, wire.data() + at, chunk, MSG_NOSIGNAL) != static_cast<ssize_t>(chunk)) break;
        at += chunk;
        Drain(server);
    }
    shutdown(server, SHUT_WR);
    // The thread ends after a reply, or connects again after the cut; either ends the run.
    while (login.IsRunning() && !Readable(g_listener, 1)) Drain(server);
    login.Stop();
    while (Readable(g_listener, 0)) close(accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC));
    close(server);
    g_login = nullptr;
    fuzz::Check(g_posted == ExpectedPosts(stream), "the login posts one result per refusal and reply it reads");
    return 0;
}
