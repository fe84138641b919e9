#pragma once
// Fixed-layout battle records: a 1024-byte frame buffer that starts with the frame header, and
// the two records built on it, the connect record and the tick.
#include <cstdint>
#include <string>

#include "network/FrameHeader.h"

inline constexpr uint16_t kMsgIdConnect = 1052;
inline constexpr uint16_t kMsgIdTick = 10022;

class CNetMsg {
public:
    CNetMsg();
    // The data pointer must follow the buffer it points into, never the copied-from object's.
    CNetMsg(const CNetMsg& other);
    CNetMsg& operator=(const CNetMsg& other);
    virtual ~CNetMsg() = default;

    // Copies a received record: data not null, length at least the record's size and at most
    // 1024, equal to the header's length field, and an id other than 0. Otherwise nothing is
    // copied and the result is false.
    virtual bool Parse(const uint8_t* data, int length);
    // The buffer's id is not 0.
    virtual bool IsValid() const;

    uint16_t GetLength() const;
    uint16_t GetId() const;
    const uint8_t* GetData() const { return m_pData; }
    // Mutable because sending scrambles the record's bytes in place.
    uint8_t* GetData() { return m_pData; }

protected:
    // minLength: the fixed record's size, below which a received copy would leave fields stale.
    explicit CNetMsg(int minLength);
    void SetHeader(uint16_t length, uint16_t id);

    uint8_t m_buffer[kMaxFrameSize];
    uint8_t* m_pData;
    int m_nMinLength;
};

// Connect record, id 1052, 28 bytes: header, u32 user id, u32 check value, char[16] version.
class CMsgConnect : public CNetMsg {
public:
    static constexpr int kSize = 28;
    static constexpr int kVersionSize = 16;

    CMsgConnect();

    // False, leaving the record as it was, when the text is null or longer than 15 characters.
    bool Create(const char* versionText, uint32_t userId, uint32_t checkValue);
    // As the base, and true only for id 1052 (other ids are still copied).
    bool Parse(const uint8_t* data, int length) override;

    uint32_t GetUserId() const;
    uint32_t GetCheckValue() const;
    // The version text up to its NUL, at most 16 characters even when a received record has none.
    std::string GetVersionText() const;
};

// Tick, id 10022, 8 bytes: header and a u32 0. Built ready to send.
class CMsgTick : public CNetMsg {
public:
    static constexpr int kSize = 8;

    CMsgTick();
};
