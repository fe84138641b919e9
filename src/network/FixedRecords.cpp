/*
 * Builds and checks fixed-layout records in a buffer that each object holds itself, so a record is
 * one run of bytes. Parse takes in a received frame whole, and the getters then decode fields from
 * the buffer at fixed offsets; Create and the tick's constructor fill it the other way. The
 * minimum length set at construction keeps a received record from ending before its last field.
 */
#include "network/FixedRecords.h"

#include <cstring>

#include "core/ByteOrder.h"

CNetMsg::CNetMsg() : CNetMsg(kFrameHeaderSize) {}

CNetMsg::CNetMsg(int minLength) : m_buffer{}, m_pData(m_buffer), m_nMinLength(minLength) {}

CNetMsg::CNetMsg(const CNetMsg& other) : m_pData(m_buffer), m_nMinLength(other.m_nMinLength)
{
    std::memcpy(m_buffer, other.m_buffer, sizeof(m_buffer));
}

CNetMsg& CNetMsg::operator=(const CNetMsg& other)
{
    // m_pData is not assigned: it already points at this object's own buffer.
    if (this != &other) {
        std::memcpy(m_buffer, other.m_buffer, sizeof(m_buffer));
        m_nMinLength = other.m_nMinLength;
    }
    return *this;
}

bool CNetMsg::Parse(const uint8_t* data, int length)
{
    if (data == nullptr || length < m_nMinLength || length > kMaxFrameSize)
        return false;
    // length >= 4 here, so the header can be read.
    FrameHeader header;
    ReadFrameHeader(std::span<const uint8_t>(data, static_cast<size_t>(length)), header);
    // A header that says 28 when 30 bytes were given is refused before the copy, so the previous
    // record survives.
    if (header.length != length || header.id == 0)
        return false;
    std::memcpy(m_buffer, data, static_cast<size_t>(length));
    return true;
}

bool CNetMsg::IsValid() const
{
    return GetId() != 0;
}

uint16_t CNetMsg::GetLength() const
{
    return LoadLe16(m_buffer);
}

uint16_t CNetMsg::GetId() const
{
    return LoadLe16(m_buffer + 2);
}

void CNetMsg::SetHeader(uint16_t length, uint16_t id)
{
    WriteFrameHeader(m_buffer, {length, id});
}

namespace {
constexpr int kUserIdOffset = 4;
constexpr int kCheckValueOffset = 8;
constexpr int kVersionOffset = 12;
}  // namespace

CMsgConnect::CMsgConnect() : CNetMsg(kSize) {}

bool CMsgConnect::Create(const char* versionText, uint32_t userId, uint32_t checkValue)
{
    if (versionText == nullptr)
        return false;
    // The count stops at 16, so 15 characters pass and leave room for the NUL, while 16 or more
    // are refused.
    const size_t textLength = strnlen(versionText, kVersionSize);
    if (textLength >= static_cast<size_t>(kVersionSize))
        return false;
    // The copy below brings no NUL; these zeros end the text and fill its tail.
    std::memset(m_buffer, 0, sizeof(m_buffer));
    SetHeader(kSize, kMsgIdConnect);
    StoreLe32(m_buffer + kUserIdOffset, userId);
    StoreLe32(m_buffer + kCheckValueOffset, checkValue);
    std::memcpy(m_buffer + kVersionOffset, versionText, textLength);
    return true;
}

bool CMsgConnect::Parse(const uint8_t* data, int length)
{
    return CNetMsg::Parse(data, length) && GetId() == kMsgIdConnect;
}

uint32_t CMsgConnect::GetUserId() const
{
    return LoadLe32(m_buffer + kUserIdOffset);
}

uint32_t CMsgConnect::GetCheckValue() const
{
    return LoadLe32(m_buffer + kCheckValueOffset);
}

std::string CMsgConnect::GetVersionText() const
{
    const char* text = reinterpret_cast<const char*>(m_buffer + kVersionOffset);
    return std::string(text, strnlen(text, kVersionSize));
}

CMsgTick::CMsgTick() : CNetMsg(kSize)
{
    // The u32 behind the header is already 0, as the base constructor zeroes the buffer.
    SetHeader(kSize, kMsgIdTick);
}
