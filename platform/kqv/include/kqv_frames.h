#pragma once
// The navigation library's own battle frames (ids 10030 to 10050): their layout, and pack and
// parse helpers that the library and a test battle server share.
//
// Every frame: a 4-byte header, then the payload, all little-endian.
//   u16 total length (header included, 4 to 1024)   u16 frame id
//
// Server to client:
//   10030 announce   u32 frame number. Frame numbers rise strictly; one frame is 50 ms.
//   10031 move       u64 unit, f32 from x, f32 from y, f32 to x, f32 to y, f32 speed (game units
//                    per second, above 0), u32 move type (reported unchanged with every step and,
//                    as the stop type, on arrival)
//   10032 stop       u64 unit, f32 x, f32 y, f32 direction (radians), u32 stop type
//   10033 notify     i32 value (handed to the module's notify operation)
//   10034 clock ask  u32 token (the library answers with 10035)
// Client to server (sent through the module's send operation):
//   10035 clock      u32 token, u32 last played frame number, u32 announcements still buffered
// Ids 10036 to 10050 are reserved and refused. Coordinates are game units on the mask's plane;
// floats must be finite; unit ids must fit 32 bits, since the callback reports 32-bit ids.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

namespace kqv {

inline constexpr unsigned kFrameHeaderSize = 4;
inline constexpr unsigned kMaxFrameSize = 1024;
inline constexpr uint16_t kFirstFrameId = 10030;
inline constexpr uint16_t kLastFrameId = 10050;
inline constexpr unsigned kFrameMs = 50;

inline constexpr uint16_t kIdAnnounce = 10030;
inline constexpr uint16_t kIdMove = 10031;
inline constexpr uint16_t kIdStop = 10032;
inline constexpr uint16_t kIdNotify = 10033;
inline constexpr uint16_t kIdClockAsk = 10034;
inline constexpr uint16_t kIdClock = 10035;

struct FrameAnnounce {
    uint32_t frame = 0;
};
struct UnitMove {
    uint64_t unit = 0;
    float fromX = 0, fromY = 0, toX = 0, toY = 0;
    float speed = 0;
    uint32_t moveType = 0;
};
struct UnitStop {
    uint64_t unit = 0;
    float x = 0, y = 0, direction = 0;
    uint32_t stopType = 0;
};
struct Notify {
    int32_t value = 0;
};
struct ClockAsk {
    uint32_t token = 0;
};
struct ClockReply {
    uint32_t token = 0;
    uint32_t frame = 0;
    uint32_t buffered = 0;
};

using Frame = std::variant<FrameAnnounce, UnitMove, UnitStop, Notify, ClockAsk, ClockReply>;

enum class FrameError { None, TooShort, TooLong, LengthMismatch, UnknownId, WrongSize, BadValue };

inline const char* FrameErrorText(FrameError e)
{
    switch (e) {
    case FrameError::None: return "ok";
    case FrameError::TooShort: return "shorter than its header";
    case FrameError::TooLong: return "longer than 1024 bytes";
    case FrameError::LengthMismatch: return "header length differs from the frame's length";
    case FrameError::UnknownId: return "not a navigation frame id";
    case FrameError::WrongSize: return "wrong payload size for its id";
    case FrameError::BadValue: return "value out of range";
    }
    return "?";
}

namespace detail {

class Writer {
public:
    explicit Writer(uint16_t id, unsigned payload)
    {
        m_bytes.reserve(kFrameHeaderSize + payload);
        U16(static_cast<uint16_t>(kFrameHeaderSize + payload));
        U16(id);
    }
    void U16(uint16_t v) { Uint(v, 2); }
    void U32(uint32_t v) { Uint(v, 4); }
    void U64(uint64_t v) { Uint(v, 8); }
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    void Uint(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> m_bytes;
};

class Reader {
public:
    explicit Reader(const uint8_t* p) : m_p(p) {}
    uint16_t U16() { return static_cast<uint16_t>(Uint(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Uint(4)); }
    uint64_t U64() { return Uint(8); }
    float F32()
    {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }

private:
    uint64_t Uint(int n)
    {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint64_t>(m_p[i]) << (8 * i);
        m_p += n;
        return v;
    }
    const uint8_t* m_p;
};

inline bool Finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

inline bool ReportableUnit(uint64_t unit) { return unit <= 0xFFFFFFFFull; }

}  // namespace detail

inline std::vector<uint8_t> PackFrame(const FrameAnnounce& f)
{
    detail::Writer w(kIdAnnounce, 4);
    w.U32(f.frame);
    return w.Take();
}
inline std::vector<uint8_t> PackFrame(const UnitMove& f)
{
    detail::Writer w(kIdMove, 32);
    w.U64(f.unit);
    w.F32(f.fromX);
    w.F32(f.fromY);
    w.F32(f.toX);
    w.F32(f.toY);
    w.F32(f.speed);
    w.U32(f.moveType);
    return w.Take();
}
inline std::vector<uint8_t> PackFrame(const UnitStop& f)
{
    detail::Writer w(kIdStop, 24);
    w.U64(f.unit);
    w.F32(f.x);
    w.F32(f.y);
    w.F32(f.direction);
    w.U32(f.stopType);
    return w.Take();
}
inline std::vector<uint8_t> PackFrame(const Notify& f)
{
    detail::Writer w(kIdNotify, 4);
    w.U32(static_cast<uint32_t>(f.value));
    return w.Take();
}
inline std::vector<uint8_t> PackFrame(const ClockAsk& f)
{
    detail::Writer w(kIdClockAsk, 4);
    w.U32(f.token);
    return w.Take();
}
inline std::vector<uint8_t> PackFrame(const ClockReply& f)
{
    detail::Writer w(kIdClock, 12);
    w.U32(f.token);
    w.U32(f.frame);
    w.U32(f.buffered);
    return w.Take();
}
inline std::vector<uint8_t> PackFrame(const Frame& f)
{
    return std::visit([](const auto& v) { return PackFrame(v); }, f);
}

// Checks the header against the given length, the id, the payload size and the values, and
// fills out only when everything holds.
inline FrameError ParseFrame(const uint8_t* data, size_t length, Frame& out)
{
    if (!data || length < kFrameHeaderSize)
        return FrameError::TooShort;
    if (length > kMaxFrameSize)
        return FrameError::TooLong;
    detail::Reader r(data);
    const uint16_t total = r.U16();
    const uint16_t id = r.U16();
    if (total != length)
        return FrameError::LengthMismatch;
    const size_t payload = length - kFrameHeaderSize;
    auto sized = [&](size_t want) { return payload == want; };
    switch (id) {
    case kIdAnnounce: {
        if (!sized(4))
            return FrameError::WrongSize;
        out = FrameAnnounce { r.U32() };
        return FrameError::None;
    }
    case kIdMove: {
        if (!sized(32))
            return FrameError::WrongSize;
        UnitMove m;
        m.unit = r.U64();
        m.fromX = r.F32();
        m.fromY = r.F32();
        m.toX = r.F32();
        m.toY = r.F32();
        m.speed = r.F32();
        m.moveType = r.U32();
        if (!detail::ReportableUnit(m.unit) || !detail::Finite({ m.fromX, m.fromY, m.toX, m.toY, m.speed })
            || !(m.speed > 0.0f))
            return FrameError::BadValue;
        out = m;
        return FrameError::None;
    }
    case kIdStop: {
        if (!sized(24))
            return FrameError::WrongSize;
        UnitStop s;
        s.unit = r.U64();
        s.x = r.F32();
        s.y = r.F32();
        s.direction = r.F32();
        s.stopType = r.U32();
        if (!detail::ReportableUnit(s.unit) || !detail::Finite({ s.x, s.y, s.direction }))
            return FrameError::BadValue;
        out = s;
        return FrameError::None;
    }
    case kIdNotify: {
        if (!sized(4))
            return FrameError::WrongSize;
        out = Notify { static_cast<int32_t>(r.U32()) };
        return FrameError::None;
    }
    case kIdClockAsk: {
        if (!sized(4))
            return FrameError::WrongSize;
        out = ClockAsk { r.U32() };
        return FrameError::None;
    }
    case kIdClock: {
        if (!sized(12))
            return FrameError::WrongSize;
        ClockReply c;
        c.token = r.U32();
        c.frame = r.U32();
        c.buffered = r.U32();
        out = c;
        return FrameError::None;
    }
    default:
        return FrameError::UnknownId;
    }
}

}  // namespace kqv
