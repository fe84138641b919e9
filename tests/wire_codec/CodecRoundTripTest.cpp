// Script table -> wire bytes -> script table, with the library's own parse of the bytes as the
// judge of the wire format in between.
#include "CodecFixture.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

#include "network/MessageCodec.h"

namespace codectest {
namespace {

struct RoundTrip {
    const char* table;    // the script table that is sent
    const char* library;  // what the library parses from the bytes (short text form)
    const char* decoded;  // a check on the table decoded from the bytes, as "msg"
    int bytes;            // encoded size, or -1 when not of interest
    bool resends = true;  // the decoded table, sent again, gives the same message
};

const RoundTrip kRoundTrips[] = {
    // uint32 keeps the low 32 bits of the truncated number.
    {"{u32 = 4294967295}", "u32: 4294967295", "msg.u32 == 4294967295", 6},
    {"{u32 = 2^32 + 5}", "u32: 5", "msg.u32 == 5", -1},
    {"{u32 = 7.9}", "u32: 7", "msg.u32 == 7", 2},
    {"{u32 = '12'}", "u32: 12", "msg.u32 == 12", -1},
    {"{u32 = 'many'}", "u32: 0", "msg.u32 == 0", -1},
    // A negative int32 takes ten bytes after its tag.
    {"{i32 = -1}", "i32: -1", "msg.i32 == -1", 11},
    {"{i32 = -2147483648}", "i32: -2147483648", "msg.i32 == -2147483648", 11},
    {"{i32 = 1e12}", "i32: 2147483647", "msg.i32 == 2147483647", -1},
    // 64-bit ids above 32 bits survive (exactly up to 2^53).
    {"{u64 = 2^32 + 5}", "u64: 4294967301", "msg.u64 == 2^32 + 5", -1},
    {"{u64 = 2^53}", "u64: 9007199254740992", "msg.u64 == 2^53", -1},
    {"{i64 = -(2^40)}", "i64: -1099511627776", "msg.i64 == -(2^40)", -1},
    {"{s32 = -3}", "s32: -3", "msg.s32 == -3", 2},
    {"{s64 = -5e12}", "s64: -5000000000000", "msg.s64 == -5e12", -1},
    // Truth as the script state sees it: 0 is true, false is false.
    {"{b = 0}", "b: true", "msg.b == true", 2},
    {"{b = false}", "b: false", "msg.b == false", 2},
    // Enum numbers go out unchecked; one outside the enum still reaches the scripts as sent.
    {"{e = -2}", "e: GREEN", "msg.e == -2", 11},
    {"{e = 7}", "8: 7", "msg.e == 7", 2},
    {"{f = 1.5}", "f: 1.5", "msg.f == 1.5", 5},
    {"{f = 1e300}", "f: inf", "msg.f == math.huge", 5},
    {"{d = 0.1}", "d: 0.1", "msg.d == 0.1", 9},
    {"{fx32 = 4000000000, sfx64 = -9}", "fx32: 4000000000 sfx64: -9", "msg.fx32 == 4000000000 and msg.sfx64 == -9", 14},
    // Text: a number becomes its text, other values the empty string; bytes keep zero bytes.
    {"{s = 'text'}", "s: \"text\"", "msg.s == 'text'", 6},
    {"{s = 12.5}", "s: \"12.5\"", "msg.s == '12.5'", -1},
    {"{s = {}}", "s: \"\"", "msg.s == ''", 2},
    {"{by = '\\0\\1\\255'}", "by: \"\\000\\001\\377\"", "msg.by == '\\0\\1\\255'", 5},
    // Repeated scalars: a list, or a single value for one element.
    {"{ru32 = {7}}", "ru32: 7", "msg.ru32.nNum == 1 and msg.ru32[1] == 7", 2},
    {"{ru32 = 7}", "ru32: 7", "msg.ru32.nNum == 1 and msg.ru32[1] == 7", 2},
    {"{rs = {'a', 'bc'}, rf = {0.5, -2}}", "rs: \"a\" rs: \"bc\" rf: 0.5 rf: -2",
     "msg.rs.nNum == 2 and msg.rs[2] == 'bc' and msg.rf[1] == 0.5 and msg.rf[2] == -2", -1},
    // Groups and messages are lists of tables, nested to any depth with the same shape.
    {"{item = {{id = 1, tags = {2, 3}}, {id = 4}}}", "Item { id: 1 tags: 2 tags: 3 } Item { id: 4 }",
     "msg.item.nNum == 2 and msg.item[1].id == 1 and msg.item[1].tags.nNum == 2 and "
     "msg.item[1].tags[2] == 3 and msg.item[2].id == 4 and msg.item[2].tags.nNum == 0",
     -1},
    // A single embedded message decodes to a plain table, which does not send again as it is.
    {"{sub = {{x = -1, inner = {{t = 'deep'}}}}}", "sub { x: -1 Inner { t: \"deep\" } }",
     "msg.sub.x == -1 and msg.sub.inner.nNum == 1 and msg.sub.inner[1].t == 'deep'", -1, false},
    {"{subs = {{x = 1}, {x = 2}}}", "subs { x: 1 } subs { x: 2 }",
     "msg.subs.nNum == 2 and msg.subs[2].x == 2 and msg.subs[1].inner.nNum == 0", -1},
    // A single embedded message given as a plain table (no list elements) sends nothing.
    {"{sub = {x = 5}}", "", "msg.sub == nil", 0},
    // Keys that name no field ("nNum", numbers, unknown names) are skipped.
    {"{nNum = 3, [1] = 9, nosuch = 1, u32 = 1}", "u32: 1", "msg.u32 == 1 and msg.nosuch == nil", 2},
    // Only what is on the wire becomes a key; absent enums keep no default in the table.
    {"{}", "", "msg.e == nil and msg.ed == nil and msg.ru32.nNum == 0 and msg.item.nNum == 0 and "
               "msg.subs.nNum == 0",
     0},
};

class CodecRoundTrip : public CodecFixture {};

TEST_F(CodecRoundTrip, EveryFieldTypeSurvivesTheWire)
{
    const auto* every = TestType("Every");
    ASSERT_NE(every, nullptr);
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.table);
        const std::string bytes = Encode(every, c.table);
        if (c.bytes >= 0) {
            EXPECT_EQ(static_cast<int>(bytes.size()), c.bytes);
        }
        auto parsed = NewTestMessage("Every");
        EXPECT_TRUE(parsed->ParsePartialFromString(bytes));
        EXPECT_EQ(parsed->ShortDebugString(), c.library);
        DecodeToGlobal(every, bytes);
        EXPECT_TRUE(Holds(c.decoded));
        // A decoded table sends again as the same message (its keys may come in another order).
        if (c.resends) {
            auto again = NewTestMessage("Every");
            EXPECT_TRUE(again->ParsePartialFromString(Encode(every, "msg")));
            EXPECT_EQ(again->ShortDebugString(), c.library);
        }
    }
}

TEST_F(CodecRoundTrip, LibraryEncodedPayloadDecodes)
{
    // Bytes the library wrote (fields in number order, a packed run, unknown fields) decode too.
    auto message = NewTestMessage("Every");
    const auto* d = message->GetDescriptor();
    const auto* r = message->GetReflection();
    r->SetUInt64(message.get(), d->FindFieldByName("u64"), (1ull << 32) + 5);
    r->SetEnumValue(message.get(), d->FindFieldByName("e"), 3);
    auto* item = r->AddMessage(message.get(), d->FindFieldByName("item"));
    item->GetReflection()->SetUInt32(item, item->GetDescriptor()->FindFieldByName("id"), 6);
    std::string bytes = message->SerializePartialAsString();
    // Field 40 (unknown, varint 300), then field 15 packed: 7, 300.
    bytes += std::string("\xC0\x02\xAC\x02", 4);
    bytes += std::string("\x7A\x03\x07\xAC\x02", 5);
    bytes += std::string("\x58\x01", 2);  // and u32-typed field 11 (a string) as a varint: skipped
    bytes += std::string("\x08\x09", 2);  // u32 = 9 still decodes after all of that

    DecodeToGlobal(d, bytes);
    EXPECT_TRUE(Holds("msg.u64 == 2^32 + 5 and msg.e == 3 and msg.item.nNum == 1 and msg.item[1].id == 6"));
    EXPECT_TRUE(Holds("msg.ru32.nNum == 2 and msg.ru32[1] == 7 and msg.ru32[2] == 300"));
    EXPECT_TRUE(Holds("msg.s == nil and msg.u32 == 9"));
}

TEST_F(CodecRoundTrip, MalformedTablesReportTheScriptErrors)
{
    const auto* every = TestType("Every");
    const struct {
        const char* table;
        const char* error;
    } cases[] = {
        {"{item = 5}", "invalid 'node' in function 'SetMessageContext'"},
        {"{sub = 'x'}", "invalid 'node' in function 'SetMessageContext'"},
        {"{item = {{id = 1}, 5}}", "invalid 'node index' in function 'SetMessageContext'"},
        {"{subs = {{x = 1, inner = {true}}}}", "invalid 'node index' in function 'SetMessageContext'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Push(c.table);
        const char* error = nullptr;
        GetMessageContextSize(L, every, &error);
        EXPECT_STREQ(error, c.error);
        char buffer[64];
        google::protobuf::io::ArrayOutputStream array(buffer, sizeof(buffer));
        google::protobuf::io::CodedOutputStream output(&array);
        error = nullptr;
        EXPECT_FALSE(SetMessageContext(L, every, &output, &error));
        EXPECT_STREQ(error, c.error);
        EXPECT_EQ(output.ByteCount(), 0);
        EXPECT_EQ(lua_gettop(L), 1);
        lua_pop(L, 1);
    }
}

TEST_F(CodecRoundTrip, NestingIsBoundedBothWays)
{
    const auto* node = TestType("Node");
    // 70 levels on the wire: the table holds 64 levels below the top and no more.
    auto message = NewTestMessage("Node");
    google::protobuf::Message* level = message.get();
    for (int i = 0; i < 70; ++i) {
        level->GetReflection()->SetUInt32(level, node->FindFieldByName("v"), i);
        level = level->GetReflection()->MutableMessage(level, node->FindFieldByName("child"));
    }
    DecodeToGlobal(node, message->SerializePartialAsString());
    Run("depth = 0; local t = msg; while t.child do depth = depth + 1; t = t.child end");
    // The too-deep level ends the decoding: fields after it on the wire (each level's v follows
    // its child) are not read.
    EXPECT_TRUE(Holds("depth == 64 and msg.v == nil"));

    // A table that holds itself encodes without end: the deeper part is left out.
    Run("loop = {v = 1}; loop.child = {loop}");
    const std::string bytes = Encode(node, "loop");
    auto parsed = NewTestMessage("Node");
    ASSERT_TRUE(parsed->ParsePartialFromString(bytes));
    DecodeToGlobal(node, bytes);
    Run("depth = 0; local t = msg; while t.child do depth = depth + 1; t = t.child end");
    EXPECT_TRUE(Holds("depth == 64"));

    // A wide table that refers to itself stops counting once it passes a frame.
    Run("wide = {}; wide.child = {wide, wide, wide, wide}");
    Push("wide");
    EXPECT_GT(GetMessageContextSize(L, node), 1020u);
    lua_pop(L, 1);
}

}  // namespace
}  // namespace codectest
