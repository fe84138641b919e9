#pragma once
// A scripted account server on the loopback address, for tests of the login thread. Its
// scrambling, block cipher, key derivation and password decoding are the peer cipher set's,
// written apart from the module's, so that a wrong algorithm cannot agree with itself.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "peers/AccountPeerCipher.h"

namespace accountpeer {

struct Step {
    // Close: hang up at once. Cut: of the message {type, body} only the first a bytes (header
    // included) are sent, then the peer hangs up. Raw: a body shorter than its type's leaves
    // the client reading on into what follows. Pieces: from here on this connection's bytes go
    // out a pieces of b ms apart, cut without regard to where one message ends and the next
    // begins (what is left of a piece goes out before the server reads or hangs up).
    enum Kind { Code, ExpectLogin, Reply, Refusal, Raw, Cut, Silence, Close, Pieces };
    Step(Kind k, uint32_t a0 = 0, uint32_t b0 = 0, uint32_t c0 = 0, uint32_t d0 = 0)
        : kind(k), a(a0), b(b0), c(c0), d(d0) {}
    Kind kind;
    uint32_t a = 0, b = 0, c = 0, d = 0;  // Code: a = code; Reply: account id, uin, port, data
    std::string text;                     // Reply: address or reason
    uint16_t type = 0;                    // Raw, Cut: message type; Refusal: code in a
    std::vector<uint8_t> body;            // Raw, Cut: body bytes sent after the header
};

struct LoginSeen {
    uint16_t type = 0;
    uint16_t length = 0;  // the header's total length
    uint32_t lead = 0;  // the request's first u32
    std::string account, secret, server;  // secret: the decoded password or the web token
};

class AccountPeer {
public:
    // Connection n runs scripts[n], the last script again for later connections.
    explicit AccountPeer(std::vector<std::vector<Step>> scripts);
    ~AccountPeer();

    uint16_t Port() const { return m_port; }
    int Connections() const { return m_connections.load(); }
    std::vector<LoginSeen> Logins() const;

private:
    void Serve();
    bool RunScript(int fd, const std::vector<Step>& script);
    // Sends the first limit bytes of the message (all by default), scrambled.
    bool SendMessage(int fd, uint16_t type, std::vector<uint8_t> body, size_t limit = SIZE_MAX);
    // At a connection's end: the stream to the module stands where the client's does.
    void SettleStreamToModule();
    bool ReadLogin(int fd);
    bool ReadExact(int fd, uint8_t* p, size_t n);
    // Sends what is held back of the last piece.
    bool FlushPieces(int fd);

    std::vector<std::vector<Step>> m_scripts;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    account_peer::PeerLinkScrambler m_scrambler;
    // The stream to the module where the last connection left it, and the plain bytes sent
    // since on this connection.
    account_peer::StreamPosition m_settledToModule;
    std::vector<uint8_t> m_sentPlain;
    uint32_t m_lastCode = 0;
    size_t m_pieceBytes = 0;  // 0: each message in one send
    int m_piecePauseMs = 0;
    std::vector<uint8_t> m_held;  // scrambled bytes not yet sent in pieces
    mutable std::mutex m_mutex;
    std::vector<LoginSeen> m_logins;
    std::thread m_thread;
};

// The password as the server recovers it from the 128-byte field: RC5-32/12 decryption under
// the key drawn from the code, then the substitution reversed under the account. A field that
// does not decode gives a marker text no login test uses as a password.
std::string DecodePasswordField(const uint8_t* field, uint32_t code, const std::string& account);

}  // namespace accountpeer
