/*
 * Checks the byte layout of the navigation frames and the rules for accepting them. PackFrame
 * turns a frame into bytes and ParseFrame turns them back, so the tests compare fixed bytes, send
 * frames through both, and then feed ParseFrame damaged ones. Packing does not check values, which
 * lets the tests build frames with bad contents that only parsing refuses.
 */
#include "kqv_frames.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace kqv;

// Compares the packed bytes, so floats must match bit for bit and the frame's id counts too.
bool SameFrame(const Frame& a, const Frame& b) { return PackFrame(a) == PackFrame(b); }

TEST(NavigationFrames, PackIsLittleEndianWithTheTotalLengthFirst)
{
    // The first two bytes are the total length, 8, header included. Then come the id 0x272E, which
    // is 10030, and 1200 = 0x04B0 with its low byte first.
    EXPECT_EQ(PackFrame(FrameAnnounce { 1200 }), (std::vector<uint8_t> { 0x08, 0x00, 0x2E, 0x27, 0xB0, 0x04, 0x00, 0x00 }));
    // The length of 28 is 4 for the header, 8 for the unit, 12 for three floats and 4 for the last
    // number. This unit needs more than 32 bits, so the frame can be packed but would not parse.
    const std::vector<uint8_t> stop = PackFrame(UnitStop { 0x0102030405ull, 1.0f, -2.0f, 0.5f, 19 });
    EXPECT_EQ(stop, (std::vector<uint8_t> { 28, 0, 0x30, 0x27, 0x05, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0x00, 0x00, 0x80,
                        0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, 19, 0, 0, 0 }));
}

TEST(NavigationFrames, EveryFrameSurvivesARoundTrip)
{
    const Frame frames[] = {
        FrameAnnounce { 0xFFFFFFFFu },
        UnitMove { 0xFFFFFFFFull, -1.5f, 2.25f, 300.0f, -4e6f, 0.001f, 36 },
        UnitStop { 7, 1.0f, 2.0f, -3.14f, 11 },
        Notify { -5 },
        ClockAsk { 99 },
        ClockReply { 1, 2, 3 },
    };
    for (const Frame& f : frames) {
        const std::vector<uint8_t> bytes = PackFrame(f);
        Frame back;
        ASSERT_EQ(ParseFrame(bytes.data(), bytes.size(), back), FrameError::None) << f.index();
        EXPECT_EQ(back.index(), f.index());
        EXPECT_TRUE(SameFrame(back, f)) << f.index();
    }
}

TEST(NavigationFrames, ParseRefusesBadFrames)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Cuts the frame or pads it with zeros, then writes the new size into the header so that the
    // two agree and a later check has to refuse it. For 1025 = 0x0401 the header bytes become 1
    // and 4.
    auto withLength = [](std::vector<uint8_t> b, size_t size) {
        b.resize(size, 0);
        b[0] = static_cast<uint8_t>(size);
        b[1] = static_cast<uint8_t>(size >> 8);
        return b;
    };
    // Changes only the id, so length and contents stay those of a good frame.
    auto withId = [](std::vector<uint8_t> b, uint16_t id) {
        b[2] = static_cast<uint8_t>(id);
        b[3] = static_cast<uint8_t>(id >> 8);
        return b;
    };
    const std::vector<uint8_t> announce = PackFrame(FrameAnnounce { 3 });
    const std::vector<uint8_t> move = PackFrame(UnitMove { 1, 0, 0, 1, 1, 5, 0 });
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        FrameError error;
    } cases[] = {
        { "empty", {}, FrameError::TooShort },
        { "three bytes", { 3, 0, 0x2E }, FrameError::TooShort },
        { "1025 bytes", withLength(announce, 1025), FrameError::TooLong },
        { "header says more", { 9, 0, 0x2E, 0x27, 1, 0, 0, 0 }, FrameError::LengthMismatch },
        { "header says less", { 4, 0, 0x2E, 0x27, 1, 0, 0, 0 }, FrameError::LengthMismatch },
        { "id below the range", withId(announce, 10029), FrameError::UnknownId },
        { "reserved id", withId(announce, 10040), FrameError::UnknownId },
        { "id above the range", withId(announce, 10051), FrameError::UnknownId },
        { "announce too long", withLength(announce, 9), FrameError::WrongSize },
        { "announce without number", withLength(announce, 4), FrameError::WrongSize },
        { "move one byte short", withLength(move, move.size() - 1), FrameError::WrongSize },
        { "stop one byte long", withLength(PackFrame(UnitStop {}), 29), FrameError::WrongSize },
        { "notify too long", withLength(PackFrame(Notify {}), 12), FrameError::WrongSize },
        { "clock ask too short", withLength(PackFrame(ClockAsk {}), 6), FrameError::WrongSize },
        { "clock too short", withLength(PackFrame(ClockReply {}), 15), FrameError::WrongSize },
        { "move speed 0", PackFrame(UnitMove { 1, 0, 0, 1, 1, 0, 0 }), FrameError::BadValue },
        { "move speed negative", PackFrame(UnitMove { 1, 0, 0, 1, 1, -3, 0 }), FrameError::BadValue },
        { "move target NaN", PackFrame(UnitMove { 1, 0, 0, nan, 1, 5, 0 }), FrameError::BadValue },
        { "move unit beyond 32 bits", PackFrame(UnitMove { 1ull << 32, 0, 0, 1, 1, 5, 0 }), FrameError::BadValue },
        { "stop direction NaN", PackFrame(UnitStop { 1, 0, 0, nan, 0 }), FrameError::BadValue },
        { "stop unit beyond 32 bits", PackFrame(UnitStop { 1ull << 40, 0, 0, 0, 0 }), FrameError::BadValue },
    };
    for (const Case& c : cases) {
        // Starts from a known frame so that a refused parse that writes to the output is noticed.
        Frame out = Notify { 42 };
        EXPECT_EQ(ParseFrame(c.bytes.data(), c.bytes.size(), out), c.error) << c.name;
        EXPECT_TRUE(SameFrame(out, Notify { 42 })) << c.name << ": a refused frame must leave the output alone";
    }
    Frame out;
    // A null pointer is refused as too short even though the size given is a valid 8.
    EXPECT_EQ(ParseFrame(nullptr, 8, out), FrameError::TooShort);
    // The largest frame passes the length checks and fails only on its id.
    EXPECT_EQ(ParseFrame(withLength(announce, 1024).data(), 1024, out), FrameError::WrongSize);
}

}  // namespace
