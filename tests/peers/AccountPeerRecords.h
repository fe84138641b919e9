#pragma once
// Records of the account-server protocol as the server side writes and reads them, plain
// (scrambling is the caller's, with PeerLinkScrambler). Header: u16 total length including its
// 4 bytes, u16 type, little-endian; each body's length follows from its type.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace account_peer {

inline constexpr uint16_t kTypeEncryptCode = 1059;   // server -> module, u32
inline constexpr uint16_t kTypeNormalLogin = 1120;   // module -> server, 276 bytes
inline constexpr uint16_t kTypeWebLogin = 1538;      // module -> server, 324 bytes
inline constexpr uint16_t kTypeLoginReply = 1055;    // server -> module, 32 bytes
inline constexpr uint16_t kTypeRefusal = 1212;       // server -> module, u16 code
inline constexpr uint16_t kTypeIgnoredNotice = 1120; // server -> module, 2 bytes the module skips

inline constexpr int kHeaderSize = 4;
inline constexpr int kNormalLoginBodySize = 276;
inline constexpr int kWebLoginBodySize = 324;
inline constexpr int kLoginReplyBodySize = 32;

struct Header {
    uint16_t length = 0;
    uint16_t type = 0;
};

std::array<uint8_t, 4> PackHeader(const Header& header);
// nullopt when fewer than 4 bytes are given.
std::optional<Header> ParseHeader(std::span<const uint8_t> bytes);

// Body size of a request the module sends, by type; 0 for a type it never sends.
int RequestBodySize(uint16_t type);
// Body size of a message the server sends, by type, as the module reads it; 0 for a type whose
// body the module does not read.
int ServerBodySize(uint16_t type);
// Of the plain bytes the server sent on one connection, how many a client reading them takes
// whole when the connection ends after them: every whole header, and every whole body its type
// has. The bytes of a header or a body cut short are taken for nothing.
size_t BytesTakenWhole(std::span<const uint8_t> sent);

// Whole messages (header and body) the server sends.
std::vector<uint8_t> BuildEncryptCode(uint32_t code);
struct LoginReply {
    uint32_t accountId = 0;  // 0: refused, and the text is the reason
    uint32_t uin = 0;
    uint32_t port = 0;
    uint32_t data = 0;
    std::string text;        // lobby-server address; at most 16 bytes are sent, a 16-byte text without NUL
};
std::vector<uint8_t> BuildLoginReply(const LoginReply& reply);
std::vector<uint8_t> BuildRefusal(uint16_t code);
std::vector<uint8_t> BuildIgnoredNotice(uint16_t value);

// What the module sent. Parsers want exactly the body's size and the leading word the
// request carries (0 normal, 19 web), and every text field ending in a NUL inside its field;
// anything else is nullopt, a fault of the sender.
struct NormalLoginRequest {
    std::string account;
    std::array<uint8_t, 128> passwordField{};
    std::string serverName;
};
std::optional<NormalLoginRequest> ParseNormalLoginRequest(std::span<const uint8_t> body);

struct WebLoginRequest {
    std::string account;
    std::string token;
    std::string serverName;
};
std::optional<WebLoginRequest> ParseWebLoginRequest(std::span<const uint8_t> body);

}  // namespace account_peer
