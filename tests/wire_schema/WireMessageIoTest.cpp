/*
 * Exercises SerializeWireMessage and ParseWireMessage on generated protobuf messages: the exact
 * bytes written, what survives incomplete, unknown or broken input, and how unusable arguments are
 * reported. Serialize and Parse wrap the two calls around a byte vector, so payloads can be
 * compared directly. LibraryLog replaces protobuf's process-wide log handler while it lives, and
 * its list of lines is shared by all instances. A test that requires silence creates it before the
 * calls under test and looks at the list at the end.
 */
#include <gtest/gtest.h>

#include <google/protobuf/stubs/logging.h>

#include <functional>
#include <string>
#include <vector>

#include "MsgGeneration.pb.h"
#include "network/message/WireMessageIo.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Records what the library logs, so that a test can require silence.
class LibraryLog {
public:
    // Clearing matters because the list is static and still holds what an earlier test recorded.
    LibraryLog() { m_previous = google::protobuf::SetLogHandler(&Record); Lines().clear(); }
    ~LibraryLog() { google::protobuf::SetLogHandler(m_previous); }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    // Static, because the library takes a plain function pointer and passes no object; the text
    // therefore goes to the static list.
    static void Record(google::protobuf::LogLevel, const char*, int, const std::string& message)
    {
        Lines().push_back(message);
    }
    google::protobuf::LogHandler* m_previous;
};

// The buffer holds 1024 bytes, so a larger message fails the expectation here. When the call
// fails, written stays at -1 and the result becomes an empty vector; resizing to -1 directly would
// ask for a huge size.
Bytes Serialize(const google::protobuf::Message& message)
{
    Bytes out(1024);
    int written = -1;
    EXPECT_TRUE(SerializeWireMessage(message, out.data(), static_cast<int>(out.size()), &written));
    out.resize(written < 0 ? 0 : written);
    return out;
}

// An empty vector may hand over a null pointer with size 0, which has to count as a valid empty
// payload.
WireParseResult Parse(google::protobuf::Message& message, const Bytes& bytes)
{
    return ParseWireMessage(message, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

TEST(WireMessageIo, MissingRequiredFieldsTravelSilently)
{
    LibraryLog log;
    // A player record without name, one of its 33 required fields, and with a negative int32.
    MsgPlayer player;
    player.set_iduser(42);
    player.set_title(-5);
    player.set_dir(1.5f);
    player.set_restoremana(7);
    const Bytes bytes = Serialize(player);

    MsgPlayer back;
    // The bytes carry no name, so this value can only vanish if parsing clears the message first.
    back.set_name("stale");
    // The library's ordinary parse calls log an error and fail when a required field is missing.
    // Here the result must be Parsed, and the gap shows only through has_name and IsInitialized.
    EXPECT_EQ(Parse(back, bytes), WireParseResult::Parsed);
    EXPECT_FALSE(back.has_name());
    EXPECT_EQ(back.name(), "");
    EXPECT_EQ(back.iduser(), 42u);
    // A negative int32 is sign-extended to 64 bits and takes ten bytes as a varint; it must come
    // back as -5.
    EXPECT_EQ(back.title(), -5);
    EXPECT_EQ(back.dir(), 1.5f);
    EXPECT_EQ(back.restoremana(), 7);
    EXPECT_FALSE(back.IsInitialized());

    // The same inside a group record: the record lacks curlife.
    MsgDamage damage;
    damage.set_framenum(3);
    auto* target = damage.add_targetinfo();
    target->set_idtarget(9);
    target->set_power(-100);
    MsgDamage damageBack;
    EXPECT_EQ(Parse(damageBack, Serialize(damage)), WireParseResult::Parsed);
    ASSERT_EQ(damageBack.targetinfo_size(), 1);
    EXPECT_EQ(damageBack.targetinfo(0).power(), -100);
    EXPECT_FALSE(damageBack.targetinfo(0).has_curlife());

    // The streamed text is evaluated only when the expectation fails, that is when the list has an
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(LibraryLog::Lines().empty()) << LibraryLog::Lines().front();
}

TEST(WireMessageIo, EncodingsMatchTheWireFormat)
{
    MsgDamage damage;  // frame number first, then a group record with start/end tags
    // 1000 is 7 * 128 + 104: the low seven bits with the continuation bit give 0xE8, then 0x07
    // follows.
    damage.set_framenum(1000);
    damage.set_playerid(7);
    // Field 5 as a group opens with 5 * 8 + 3 = 0x2B and closes with 5 * 8 + 4 = 0x2C.
    auto* target = damage.add_targetinfo();
    target->set_idtarget(3);
    // As a sign-extended varint, -1 becomes nine bytes 0xFF and a final 0x01.
    target->set_power(-1);
    target->set_curlife(9);

    MsgFleePlayerInfo flee;  // field 16 takes a two-byte tag
    flee.set_secondaryattackamount(5);

    MsgPlayerMoveRequest move;
    move.set_iduser(1);
    // Explicitly set zeros are still written, because presence is tracked apart from the value:
    // tag 0x15, then four zero bytes.
    move.set_dx(0.0f);
    move.set_dy(1.0f);
    move.set_dz(0.0f);
    // Copied before clear is set, so the two payloads differ only by the trailing 0x28, 0x01.
    MsgPlayerMoveRequest moveClear = move;
    moveClear.set_clear(1);

    MsgTalk talk;  // strings are carried byte for byte, valid UTF-8 or not
    // The explicit length keeps exactly two bytes, neither of which can occur in valid UTF-8.
    talk.set_words(std::string("\xff\xfe", 2));

    MsgTest test;  // repeated scalars are written unpacked
    test.add_accountid(1);
    test.add_accountid(2);

    struct Case {
        const char* what;
        // A reference, since the message types differ. The MsgRobot() temporary in the table lives
        // as long as the array, because brace initialisation of an aggregate extends it.
        const google::protobuf::Message& message;
        Bytes expected;
    };
    const Case cases[] = {
        {"damage", damage,
         {0x08, 0xE8, 0x07, 0x10, 0x07, 0x2B, 0x08, 0x03, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF, 0xFF, 0x01, 0x18, 0x09, 0x2C}},
        {"flee", flee, {0x80, 0x01, 0x05}},
        {"move", move, {0x08, 0x01, 0x15, 0, 0, 0, 0, 0x1D, 0, 0, 0x80, 0x3F, 0x25, 0, 0, 0, 0}},
        {"move with clear", moveClear,
         {0x08, 0x01, 0x15, 0, 0, 0, 0, 0x1D, 0, 0, 0x80, 0x3F, 0x25, 0, 0, 0, 0, 0x28, 0x01}},
        {"talk", talk, {0x1A, 0x02, 0xFF, 0xFE}},
        {"test", test, {0x08, 0x01, 0x08, 0x02}},
        {"empty", MsgRobot(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = Serialize(c.message);
        EXPECT_EQ(bytes, c.expected);
        // New() makes an empty message of the same concrete type and the caller owns it, so one
        // loop serves every row.
        std::unique_ptr<google::protobuf::Message> back(c.message.New());
        EXPECT_EQ(Parse(*back, bytes), WireParseResult::Parsed);
        // The partial form skips the check for required fields, which several of these messages
        // leave unset.
        EXPECT_EQ(back->SerializePartialAsString(), c.message.SerializePartialAsString());
    }
}

TEST(WireMessageIo, ReceivedBytesKeepWhatParsed)
{
    struct Case {
        const char* what;
        // Serves only as a prototype for New(); the row's bytes are parsed into a fresh object.
        const google::protobuf::Message& type;
        Bytes bytes;
        WireParseResult result;
        // Empty when the row gives nullptr; then only the parse result is compared.
        std::function<void(const google::protobuf::Message&)> check;
    };
    const auto unknownFieldsKept = [](const google::protobuf::Message& m) {
        EXPECT_FALSE(m.GetReflection()->GetUnknownFields(m).empty());
    };
    const Case cases[] = {
        {"unlisted enum number is kept aside", MsgVirtualTime(), {0x08, 0x05, 0x10, 0x00},
         WireParseResult::Parsed,
         [&](const google::protobuf::Message& m) {
             const auto& t = static_cast<const MsgVirtualTime&>(m);
             EXPECT_EQ(t.iduser(), 5u);
             // The bytes 0x10, 0x00 give field 2 the number 0, which the enum does not list. The
             // field stays unset, its getter returns the default, and the number moves to the
             // unknown fields.
             EXPECT_FALSE(t.has_action());
             EXPECT_EQ(t.action(), MsgVirtualTime::MSG_VTIME_LOGIN);
             unknownFieldsKept(m);
         }},
        {"unlisted enum number inside a record", MsgUserAttrib(), {0x13, 0x08, 0x05, 0x10, 0x01, 0x14},
         WireParseResult::Parsed,
         [&](const google::protobuf::Message& m) {
             const auto& a = static_cast<const MsgUserAttrib&>(m);
             // ASSERT_EQ leaves the lambda on failure, so the record below is not read when it is
             // absent.
             ASSERT_EQ(a.attribinfo_size(), 1);
             EXPECT_FALSE(a.attribinfo(0).has_attributetype());
             EXPECT_EQ(a.attribinfo(0).attributedata(), 1u);
             // The number is kept by the record it arrived in, not by the outer message.
             unknownFieldsKept(a.attribinfo(0));
         }},
        {"unknown field number is skipped", MsgRobot(), {0x08, 0x01, 0x50, 0x07}, WireParseResult::Parsed,
         [&](const google::protobuf::Message& m) {
             // 0x50 is field 10 as a varint; field 1 before it must still be read.
             EXPECT_EQ(static_cast<const MsgRobot&>(m).iduser(), 1u);
             unknownFieldsKept(m);
         }},
        {"packed repeated scalar is accepted", MsgTest(), {0x0A, 0x02, 0x01, 0x02}, WireParseResult::Parsed,
         [](const google::protobuf::Message& m) {
             // 0x0A announces two bytes of packed data, and each of them is one element.
             EXPECT_EQ(static_cast<const MsgTest&>(m).accountid_size(), 2);
         }},
        {"empty payload", MsgDamage(), {}, WireParseResult::Parsed,
         [](const google::protobuf::Message& m) { EXPECT_EQ(m.ByteSizeLong(), 0u); }},
        {"truncated after the frame number", MsgDamage(), {0x08, 0xE8, 0x07, 0x10}, WireParseResult::Malformed,
         [](const google::protobuf::Message& m) {
             // The tag 0x10 has no value after it, so the parse fails, yet the frame number read
             // before it stays in the message.
             EXPECT_EQ(static_cast<const MsgDamage&>(m).framenum(), 1000u);
         }},
        {"varint that never ends", MsgDamage(), {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         WireParseResult::Malformed, nullptr},
        {"wire type 7", MsgRobot(), {0x0F, 0x00}, WireParseResult::Malformed, nullptr},
        {"field number 0", MsgRobot(), {0x00, 0x01}, WireParseResult::Malformed, nullptr},
        {"end of a group never opened", MsgDamage(), {0x2C}, WireParseResult::Malformed, nullptr},
        {"group never closed", MsgDamage(), {0x2B, 0x08, 0x01}, WireParseResult::Malformed, nullptr},
        {"length beyond the payload", MsgTalk(), {0x0A, 0x05, 0x41}, WireParseResult::Malformed, nullptr},
        {"known field under another wire type is kept aside", MsgEvaluate(), {0x0B, 0x0C}, WireParseResult::Parsed,
         [&](const google::protobuf::Message& m) {
             // 0x0B and 0x0C open and close field 1 as a group, which is not how this message
             // declares it, so no entry may be added.
             EXPECT_EQ(static_cast<const MsgEvaluate&>(m).evaluateinfo_size(), 0);
             unknownFieldsKept(m);
         }},
    };
    LibraryLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<google::protobuf::Message> m(c.type.New());
        EXPECT_EQ(Parse(*m, c.bytes), c.result);
        // Calling an empty std::function would throw.
        if (c.check)
            c.check(*m);
    }
    EXPECT_TRUE(LibraryLog::Lines().empty()) << LibraryLog::Lines().front();
}

TEST(WireMessageIo, ParseStartsFromAnEmptyMessage)
{
    MsgDamage damage;
    damage.set_skill(11);
    damage.add_targetinfo()->set_idtarget(1);
    // Only field 1 is present, so a skill or target found afterwards would be left over from
    // before the parse.
    const Bytes bytes = {0x08, 0x02};
    EXPECT_EQ(Parse(damage, bytes), WireParseResult::Parsed);
    EXPECT_FALSE(damage.has_skill());
    EXPECT_EQ(damage.targetinfo_size(), 0);
    EXPECT_EQ(damage.framenum(), 2u);
}

TEST(WireMessageIo, UnusableInputAndSmallBuffersFailWithoutThrowing)
{
    // A negative size reaches the library's fatal error, which must come back as a result.
    LibraryLog log;
    MsgRobot robot;
    const unsigned char byte = 0x08;
    EXPECT_EQ(ParseWireMessage(robot, &byte, -1), WireParseResult::Failed);
    EXPECT_EQ(ParseWireMessage(robot, nullptr, 4), WireParseResult::Failed);
    // A null pointer is acceptable only together with size 0.
    EXPECT_EQ(ParseWireMessage(robot, nullptr, 0), WireParseResult::Parsed);

    robot.set_iduser(300);  // two-byte varint: three bytes in all
    unsigned char buffer[3] = {};
    int written = -1;
    EXPECT_FALSE(SerializeWireMessage(robot, buffer, 2, &written));
    EXPECT_FALSE(SerializeWireMessage(robot, buffer, -1, &written));
    EXPECT_FALSE(SerializeWireMessage(robot, nullptr, 3, &written));
    // The three refused calls must leave the output count untouched.
    EXPECT_EQ(written, -1);
    // Exactly enough room: the tag 0x08, then 300 as 0xAC, 0x02.
    EXPECT_TRUE(SerializeWireMessage(robot, buffer, 3, &written));
    EXPECT_EQ(written, 3);
    EXPECT_EQ(buffer[0], 0x08);

    written = -1;
    // An empty message needs no bytes, so the null buffer refused above is accepted with size 0.
    EXPECT_TRUE(SerializeWireMessage(MsgRobot(), nullptr, 0, &written));
    EXPECT_EQ(written, 0);
}
