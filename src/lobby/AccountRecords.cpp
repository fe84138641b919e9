#include "lobby/AccountRecords.h"

#include <algorithm>
#include <cstring>

#include "lobby/CRC5.h"
#include "lobby/ScramblePassword.h"
#include "lobby/WipeMemory.h"

namespace {

void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
    for (int n = 0; n < 4; ++n)
        p[n] = static_cast<uint8_t>(v >> (8 * n));
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void PutFixedText(std::span<uint8_t> field, std::string_view text)
{
    if (field.empty())
        return;
    size_t n = std::min(text.size(), field.size() - 1);
    std::memcpy(field.data(), text.data(), n);
    std::fill(field.begin() + n, field.end(), uint8_t(0));
}

std::string GetFixedText(std::span<const uint8_t> field)
{
    auto end = std::find(field.begin(), field.end(), uint8_t(0));
    return std::string(field.begin(), end);
}

void PackAccountHeader(std::span<uint8_t, kAccountHeaderBytes> out, uint16_t length, uint16_t type)
{
    PutU16(out.data(), length);
    PutU16(out.data() + 2, type);
}

bool ParseAccountHeader(std::span<const uint8_t> in, AccountMsgHeader& header)
{
    if (in.size() < kAccountHeaderBytes)
        return false;
    header.length = GetU16(in.data());
    header.type = GetU16(in.data() + 2);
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
    std::fill(out.begin(), out.end(), uint8_t(0));
    PutU32(out.data(), 0);
    auto accountField = out.subspan(4, 128);
    auto passwordField = out.subspan(132, kPasswordFieldBytes);
    PutFixedText(accountField, account);
    PutFixedText(passwordField, password);
    PutFixedText(out.subspan(260, 16), serverName);

    // The substitution is keyed on the account as it travels (cut to its field).
    char accountText[129];
    std::memcpy(accountText, accountField.data(), 128);
    accountText[128] = '\0';
    size_t passwordLength = std::min(password.size(), kPasswordFieldBytes - 1);
    ScramblePassword(accountText, passwordField.data(), passwordLength);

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
    std::fill(out.begin(), out.end(), uint8_t(0));
    PutU32(out.data(), 19);
    PutFixedText(out.subspan(4, 128), account);
    PutFixedText(out.subspan(132, 128), webToken);
    PutFixedText(out.subspan(260, 64), serverName);
}

bool ParseEncryptCode(std::span<const uint8_t> body, uint32_t& code)
{
    if (body.size() < kEncryptCodeBodyBytes)
        return false;
    code = GetU32(body.data());
    return true;
}

bool ParseLoginReply(std::span<const uint8_t> body, AccountLoginReply& reply)
{
    if (body.size() < kLoginReplyBodyBytes)
        return false;
    reply.accountId = GetU32(body.data());
    reply.uin = GetU32(body.data() + 4);
    reply.lobbyPort = GetU32(body.data() + 8);
    reply.dataValue = GetU32(body.data() + 12);
    reply.text = GetFixedText(body.subspan(16, 16));
    return true;
}

bool ParseRefusalCode(std::span<const uint8_t> body, uint16_t& code)
{
    if (body.size() < kRefusalBodyBytes)
        return false;
    code = GetU16(body.data());
    return true;
}

const char* RefusalCodeText(uint16_t code)
{
    switch (code) {
    case 1: return "IP被禁止";
    case 2: return "同一IP登陆太频繁";
    case 3: return "协议非法";
    case 4: return "账号名非法";
    case 5: return "无权限";
    default: return nullptr;
    }
}
