#pragma once
// Records of the account-server exchange: a 4-byte header {u16 total length, u16 type} and
// fixed bodies, all little-endian. Packing writes into caller buffers of the exact size;
// parsing refuses input shorter than the record instead of reading past it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CRC5;

constexpr size_t kAccountHeaderBytes = 4;

enum AccountMsgType : uint16_t {
    ACCOUNT_MSG_LOGIN_REPLY = 1055,
    ACCOUNT_MSG_ENCRYPT_CODE = 1059,
    ACCOUNT_MSG_NORMAL_LOGIN = 1120,  // also a 2-byte notice from the server, ignored
    ACCOUNT_MSG_REFUSAL = 1212,
    ACCOUNT_MSG_WEB_LOGIN = 1538,
};

constexpr size_t kNormalLoginBodyBytes = 276;
constexpr size_t kWebLoginBodyBytes = 324;
constexpr size_t kLoginReplyBodyBytes = 32;
constexpr size_t kEncryptCodeBodyBytes = 4;
constexpr size_t kRefusalBodyBytes = 2;
constexpr size_t kNoticeBodyBytes = 2;

struct AccountMsgHeader {
    uint16_t length = 0;  // total, header included
    uint16_t type = 0;
};

struct AccountLoginReply {
    uint32_t accountId = 0;  // 0: the login was refused
    uint32_t uin = 0;
    uint32_t lobbyPort = 0;
    uint32_t dataValue = 0;
    std::string text;        // lobby-server address, or the reason when refused
};

void PackAccountHeader(std::span<uint8_t, kAccountHeaderBytes> out, uint16_t length, uint16_t type);
bool ParseAccountHeader(std::span<const uint8_t> in, AccountMsgHeader& header);

// Body length the module reads for a type the server sends; 0 for a type whose body is not read.
size_t ServerBodyLength(uint16_t type);

// Normal login request body: account, the password field (password cut to 127 bytes, substituted
// with ScramblePassword under the account, then encrypted whole with rc5, which must be keyed),
// server name. On failure the buffer is wiped and false returned.
bool PackNormalLoginRequest(std::span<uint8_t, kNormalLoginBodyBytes> out, std::string_view account,
                            std::string_view password, std::string_view serverName, CRC5& rc5);
void PackWebLoginRequest(std::span<uint8_t, kWebLoginBodyBytes> out, std::string_view account,
                         std::string_view webToken, std::string_view serverName);

bool ParseEncryptCode(std::span<const uint8_t> body, uint32_t& code);
bool ParseLoginReply(std::span<const uint8_t> body, AccountLoginReply& reply);
bool ParseRefusalCode(std::span<const uint8_t> body, uint16_t& code);

// Text shown for a refusal code 1 to 5; null for codes that are ignored. The texts, like every
// text the login hands to the scripts, are UTF-8: the narrow code page of the windows layer.
const char* RefusalCodeText(uint16_t code);

// Copies text into a fixed field, cut to field size less one so that the field ends with a NUL.
void PutFixedText(std::span<uint8_t> field, std::string_view text);
// Text of a fixed field: up to the first NUL or the end of the field.
std::string GetFixedText(std::span<const uint8_t> field);
