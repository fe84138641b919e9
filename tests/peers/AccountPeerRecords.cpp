/*
 * Converts between account-server messages and their little-endian bytes. The Build functions
 * start from Message, which writes the header, and append the body; the Parse functions check size
 * and leading word before they read any field. Body sizes come from the type and the direction,
 * not from the header's length field, and BytesTakenWhole uses them to work out how far a client
 * got in a stream that broke off. Nothing here keeps state.
 */
#include "peers/AccountPeerRecords.h"

#include <algorithm>
#include <cstring>

namespace account_peer {

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int n = 0; n < 4; ++n)
        out.push_back(static_cast<uint8_t>(v >> (8 * n)));
}

// There is no bounds check: callers make sure that offset + 4 lies within the bytes.
uint32_t GetU32(std::span<const uint8_t> bytes, size_t offset)
{
    const uint8_t* p = bytes.data() + offset;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Only the header is written, though its length already covers the body: the caller must append
// exactly bodySize bytes. For a 4-byte body the length field is 8.
std::vector<uint8_t> Message(uint16_t type, size_t bodySize)
{
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + bodySize);
    PutU16(out, static_cast<uint16_t>(kHeaderSize + bodySize));
    PutU16(out, type);
    return out;
}

// A text field must end in a NUL inside it.
std::optional<std::string> Text(std::span<const uint8_t> body, size_t offset, size_t size)
{
    // The caller guarantees that offset + size lies within the body. A NUL in the first byte gives
    // an empty string, which is valid and differs from nullopt; bytes after the first NUL are
    // ignored.
    const uint8_t* begin = body.data() + offset;
    const uint8_t* nul = std::find(begin, begin + size, uint8_t{0});
    if (nul == begin + size)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(begin), static_cast<size_t>(nul - begin));
}

}  // namespace

std::array<uint8_t, 4> PackHeader(const Header& header)
{
    return {static_cast<uint8_t>(header.length), static_cast<uint8_t>(header.length >> 8),
            static_cast<uint8_t>(header.type), static_cast<uint8_t>(header.type >> 8)};
}

std::optional<Header> ParseHeader(std::span<const uint8_t> bytes)
{
    if (bytes.size() < static_cast<size_t>(kHeaderSize))
        return std::nullopt;
    // The length field is passed on as it came, without a check against the type or the bytes
    // present.
    return Header{static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)), static_cast<uint16_t>(bytes[2] | (bytes[3] << 8))};
}

// The direction matters: 1120 is a login request of 276 bytes here, but a 2-byte notice in
// ServerBodySize.
int RequestBodySize(uint16_t type)
{
    switch (type) {
    case kTypeNormalLogin: return kNormalLoginBodySize;
    case kTypeWebLogin: return kWebLoginBodySize;
    default: return 0;
    }
}

int ServerBodySize(uint16_t type)
{
    switch (type) {
    case kTypeEncryptCode: return 4;
    case kTypeLoginReply: return kLoginReplyBodySize;
    case kTypeRefusal: return 2;
    case kTypeIgnoredNotice: return 2;
    default: return 0;
    }
}

size_t BytesTakenWhole(std::span<const uint8_t> sent)
{
    size_t taken = 0;
    // taken never exceeds sent.size(), so the subtractions cannot wrap. A type with no known body
    // counts as a bare header, and its body bytes are then read as further headers: type 7 with
    // six zero bytes after it counts 8 of 10, as the last two make no header.
    while (sent.size() - taken >= size_t(kHeaderSize)) {
        const std::optional<Header> header = ParseHeader(sent.subspan(taken));
        taken += kHeaderSize;
        const size_t body = size_t(ServerBodySize(header->type));
        if (sent.size() - taken < body)
            break;
        taken += body;
    }
    return taken;
}

std::vector<uint8_t> BuildEncryptCode(uint32_t code)
{
    std::vector<uint8_t> out = Message(kTypeEncryptCode, 4);
    PutU32(out, code);
    return out;
}

std::vector<uint8_t> BuildLoginReply(const LoginReply& reply)
{
    std::vector<uint8_t> out = Message(kTypeLoginReply, kLoginReplyBodySize);
    PutU32(out, reply.accountId);
    PutU32(out, reply.uin);
    PutU32(out, reply.port);
    PutU32(out, reply.data);
    // The array starts zeroed and goes out whole, so the body is 4 * 4 + 16 = 32 bytes however
    // short the text is.
    uint8_t text[16] = {};
    std::memcpy(text, reply.text.data(), std::min(reply.text.size(), sizeof(text)));
    out.insert(out.end(), text, text + sizeof(text));
    return out;
}

std::vector<uint8_t> BuildRefusal(uint16_t code)
{
    std::vector<uint8_t> out = Message(kTypeRefusal, 2);
    PutU16(out, code);
    return out;
}

// Shares its type number with the normal login request; only the direction tells the two apart.
std::vector<uint8_t> BuildIgnoredNotice(uint16_t value)
{
    std::vector<uint8_t> out = Message(kTypeIgnoredNotice, 2);
    PutU16(out, value);
    return out;
}

std::optional<NormalLoginRequest> ParseNormalLoginRequest(std::span<const uint8_t> body)
{
    // The size is tested first, so the leading word and the fixed offsets below are read only from
    // a full body: account at 4, password at 132, server name at 260, ending at 276.
    if (body.size() != static_cast<size_t>(kNormalLoginBodySize) || GetU32(body, 0) != 0)
        return std::nullopt;
    std::optional<std::string> account = Text(body, 4, 128);
    std::optional<std::string> server = Text(body, 260, 16);
    if (!account || !server)
        return std::nullopt;
    NormalLoginRequest request;
    request.account = *account;
    // Copied raw instead of through Text, because encrypted bytes may hold a zero anywhere or none
    // at all.
    std::memcpy(request.passwordField.data(), body.data() + 132, 128);
    request.serverName = *server;
    return request;
}

std::optional<WebLoginRequest> ParseWebLoginRequest(std::span<const uint8_t> body)
{
    if (body.size() != static_cast<size_t>(kWebLoginBodySize) || GetU32(body, 0) != 19)
        return std::nullopt;
    // The account and offset 132 match the normal request, but here the second field is a plain
    // token that must end in a NUL, and the server name has 64 bytes, up to 324.
    std::optional<std::string> account = Text(body, 4, 128);
    std::optional<std::string> token = Text(body, 132, 128);
    std::optional<std::string> server = Text(body, 260, 64);
    if (!account || !token || !server)
        return std::nullopt;
    return WebLoginRequest{*account, *token, *server};
}

}  // namespace account_peer
