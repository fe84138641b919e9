/*
 * Lays out the login request bodies and reads the server's reply bodies at fixed byte offsets, so
 * struct padding never enters into it. Text passes through PutFixedText on the way out and
 * GetFixedText on the way in. Each parser checks the size first and leaves its output untouched
 * when it returns false.
 */
#include "lobby/AccountRecords.h"

#include <algorithm>
#include <cstring>

#include "core/ByteOrder.h"
#include "lobby/CRC5.h"
#include "lobby/ScramblePassword.h"
#include "lobby/WipeMemory.h"

void PutFixedText(std::span<uint8_t> field, std::string_view text)
{
    if (field.empty())
        return;
    // The cut counts bytes, not characters: a 16-byte field keeps at most 15 bytes of text.
    size_t n = std::min(text.size(), field.size() - 1);
    std::memcpy(field.data(), text.data(), n);
    // Clearing the whole tail, not just one byte, keeps earlier buffer contents from being sent.
    std::fill(field.begin() + n, field.end(), uint8_t(0));
}

std::string GetFixedText(std::span<const uint8_t> field)
{
    // Without a NUL the search ends at field.end(), so a completely filled field still yields all
    // its bytes.
    auto end = std::find(field.begin(), field.end(), uint8_t(0));
    return std::string(field.begin(), end);
}

void PackAccountHeader(std::span<uint8_t, kAccountHeaderBytes> out, uint16_t length, uint16_t type)
{
    StoreLe16(out.data(), length);
    StoreLe16(out.data() + 2, type);
}

bool ParseAccountHeader(std::span<const uint8_t> in, AccountMsgHeader& header)
{
    if (in.size() < kAccountHeaderBytes)
        return false;
    header.length = LoadLe16(in.data());
    header.type = LoadLe16(in.data() + 2);
    return true;
}

size_t ServerBodyLength(uint16_t type)
{
    switch (type) {
    case ACCOUNT_MSG_LOGIN_REPLY: return kLoginReplyBodyBytes;
    case ACCOUNT_MSG_ENCRYPT_CODE: return kEncryptCodeBodyBytes;
    case ACCOUNT_MSG_REFUSAL: return kRefusalBodyBytes;
    case ACCOUNT_MSG_NORMAL_LOGIN: return kNoticeBodyBytes;
    default: return 0;
    }
}

bool PackNormalLoginRequest(std::span<uint8_t, kNormalLoginBodyBytes> out, std::string_view account,
                            std::string_view password, std::string_view serverName, CRC5& rc5)
{
    // The fields fill the body exactly: 4 + 128 + 128 + 16 = 276.
    std::fill(out.begin(), out.end(), uint8_t(0));
    StoreLe32(out.data(), 0);
    auto accountField = out.subspan(4, 128);
    auto passwordField = out.subspan(132, kPasswordFieldBytes);
    PutFixedText(accountField, account);
    PutFixedText(passwordField, password);
    PutFixedText(out.subspan(260, 16), serverName);

    // The substitution is keyed on the account as it travels (cut to its field).
    char accountText[129];
    std::memcpy(accountText, accountField.data(), 128);
    accountText[128] = '\0';
    // Same cut as PutFixedText made, so the substitution covers the stored password bytes and not
    // the NUL padding.
    size_t passwordLength = std::min(password.size(), kPasswordFieldBytes - 1);
    ScramblePassword(accountText, passwordField.data(), passwordLength);

    // Encryption comes after the substitution and takes in the padding too. Encrypt writes the
    // length back, hence the variable; a multiple of 8 comes back unchanged.
    size_t length = kPasswordFieldBytes;
    if (!rc5.Encrypt(passwordField.data(), length)) {
        WipeMemory(out.data(), out.size());  // never leave the password readable in the buffer
        return false;
    }
    return true;
}

void PackWebLoginRequest(std::span<uint8_t, kWebLoginBodyBytes> out, std::string_view account,
                         std::string_view webToken, std::string_view serverName)
{
    // The server name has 64 bytes here against 16 in the normal request: 4 + 128 + 128 + 64 =
    // 324.
    std::fill(out.begin(), out.end(), uint8_t(0));
    StoreLe32(out.data(), 19);
    PutFixedText(out.subspan(4, 128), account);
    PutFixedText(out.subspan(132, 128), webToken);
    PutFixedText(out.subspan(260, 64), serverName);
}

bool ParseEncryptCode(std::span<const uint8_t> body, uint32_t& code)
{
    if (body.size() < kEncryptCodeBodyBytes)
        return false;
    code = LoadLe32(body.data());
    return true;
}

bool ParseLoginReply(std::span<const uint8_t> body, AccountLoginReply& reply)
{
    if (body.size() < kLoginReplyBodyBytes)
        return false;
    reply.accountId = LoadLe32(body.data());
    reply.uin = LoadLe32(body.data() + 4);
    reply.lobbyPort = LoadLe32(body.data() + 8);
    reply.dataValue = LoadLe32(body.data() + 12);
    // The last 16 of the 32 bytes; a text without a NUL comes out 16 bytes long.
    reply.text = GetFixedText(body.subspan(16, 16));
    return true;
}

bool ParseRefusalCode(std::span<const uint8_t> body, uint16_t& code)
{
    if (body.size() < kRefusalBodyBytes)
        return false;
    code = LoadLe16(body.data());
    return true;
}

const char* RefusalCodeText(uint16_t code)
{
    // The results are string literals, so the caller may keep the pointer and must not free it.
    switch (code) {
    case 1: return "IP被禁止";
    case 2: return "同一IP登陆太频繁";
    case 3: return "协议非法";
    case 4: return "账号名非法";
    case 5: return "无权限";
    default: return nullptr;
    }
}
