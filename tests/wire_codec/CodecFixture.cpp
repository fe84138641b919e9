/*
 * Builds a small protobuf schema at run time and moves values between a Lua state and wire bytes
 * for the codec tests. The schema is parsed from text on first use and then shared by the tests of
 * the process, while each test gets a Lua state of its own. Encode evaluates an expression, sizes
 * it and writes it; DecodeToGlobal goes the other way and leaves its table in the global msg,
 * where later expressions can read it. Helpers must leave the Lua stack balanced, which TearDown
 * checks.
 */
#include "CodecFixture.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/text_format.h>

#include "network/CMessageParse.h"
#include "network/MessageCodec.h"

namespace codectest {

namespace {

// A FileDescriptorProto in text form. Tests spell some payloads as raw bytes, so renumbering a
// field breaks them: packed ru32, field 15 with wire type 2, has the tag 15 * 8 + 2 = 0x7A.
const char kSchema[] = R"(
name: "codec_test.proto"
syntax: "proto2"
message_type {
  name: "Every"
  field { name: "u32" number: 1 label: LABEL_OPTIONAL type: TYPE_UINT32 }
  field { name: "i32" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 }
  field { name: "u64" number: 3 label: LABEL_OPTIONAL type: TYPE_UINT64 }
  field { name: "i64" number: 4 label: LABEL_OPTIONAL type: TYPE_INT64 }
  field { name: "s32" number: 5 label: LABEL_OPTIONAL type: TYPE_SINT32 }
  field { name: "s64" number: 6 label: LABEL_OPTIONAL type: TYPE_SINT64 }
  field { name: "b" number: 7 label: LABEL_OPTIONAL type: TYPE_BOOL }
  field { name: "e" number: 8 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".Every.Colour" }
  field { name: "f" number: 9 label: LABEL_OPTIONAL type: TYPE_FLOAT }
  field { name: "d" number: 10 label: LABEL_OPTIONAL type: TYPE_DOUBLE }
  field { name: "s" number: 11 label: LABEL_OPTIONAL type: TYPE_STRING }
  field { name: "by" number: 12 label: LABEL_OPTIONAL type: TYPE_BYTES }
  field { name: "fx32" number: 13 label: LABEL_OPTIONAL type: TYPE_FIXED32 }
  field { name: "sfx64" number: 14 label: LABEL_OPTIONAL type: TYPE_SFIXED64 }
  field { name: "ru32" number: 15 label: LABEL_REPEATED type: TYPE_UINT32 }
  field { name: "rs" number: 16 label: LABEL_REPEATED type: TYPE_STRING }
  field { name: "rf" number: 17 label: LABEL_REPEATED type: TYPE_FLOAT }
  field { name: "item" number: 18 label: LABEL_REPEATED type: TYPE_GROUP type_name: ".Every.Item" }
  field { name: "sub" number: 19 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".Every.Sub" }
  field { name: "subs" number: 20 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".Every.Sub" }
  field { name: "ed" number: 21 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".Every.Colour" default_value: "BLUE" }
  nested_type {
    name: "Item"
    field { name: "id" number: 1 label: LABEL_REQUIRED type: TYPE_UINT32 }
    field { name: "tags" number: 2 label: LABEL_REPEATED type: TYPE_UINT32 }
  }
  nested_type {
    name: "Sub"
    field { name: "x" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "inner" number: 2 label: LABEL_REPEATED type: TYPE_GROUP type_name: ".Every.Sub.Inner" }
    nested_type {
      name: "Inner"
      field { name: "t" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
    }
  }
  enum_type {
    name: "Colour"
    value { name: "RED" number: 3 }
    value { name: "GREEN" number: -2 }
    value { name: "BLUE" number: 9 }
  }
}
message_type {
  name: "Node"
  field { name: "child" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".Node" }
  field { name: "v" number: 2 label: LABEL_OPTIONAL type: TYPE_UINT32 }
}
)";

// The factory keeps a pointer to the pool, so the pool is declared first and destroyed last.
// Messages made by the factory depend on both and must not outlive them.
struct TestSchema {
    google::protobuf::DescriptorPool pool;
    google::protobuf::DynamicMessageFactory factory{&pool};
    TestSchema()
    {
        google::protobuf::FileDescriptorProto file;
        // BuildFile returns null for an invalid schema. The failure is reported in whichever test
        // happens to use the schema first.
        if (!google::protobuf::TextFormat::ParseFromString(kSchema, &file) || !pool.BuildFile(file))
            ADD_FAILURE() << "test schema does not build";
    }
};

TestSchema& Schema()
{
    static TestSchema schema;
    return schema;
}

}  // namespace

const google::protobuf::Descriptor* TestType(const char* name)
{
    return Schema().pool.FindMessageTypeByName(name);
}

std::unique_ptr<google::protobuf::Message> NewTestMessage(const char* name)
{
    // The prototype belongs to the factory; New makes a separate message that the caller owns. The
    // name must exist in the schema, as the lookup result is passed on unchecked.
    return std::unique_ptr<google::protobuf::Message>(Schema().factory.GetPrototype(TestType(name))->New());
}

void CodecFixture::SetUp()
{
    L = luaex_newstate();
    luaL_openlibs(L);
}

void CodecFixture::TearDown()
{
    EXPECT_EQ(lua_gettop(L), 0) << "a helper left values on the stack";
    luaex_close(L);
}

// The chunk should return nothing: luaL_dostring keeps returned values on the stack, and TearDown
// would then fail. After an error the whole stack is cleared, not just the message.
void CodecFixture::Run(const std::string& chunk)
{
    if (luaL_dostring(L, chunk.c_str()) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << chunk;
        lua_settop(L, 0);
    }
}

// Leaves exactly one value on the stack whatever happens, nil after a failure, so callers can pop
// one without checking.
void CodecFixture::Push(const std::string& expression)
{
    const std::string chunk = "return " + expression;
    // Loading and running each leave a single error message on failure, so one branch serves both.
    // Asking for one result pads a missing value with nil and drops extra ones.
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << chunk;
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// Lua's truth applies: 0 and the empty string hold, just nil and false do not. An expression that
// fails to run also counts as false.
bool CodecFixture::Holds(const std::string& expression)
{
    Push(expression);
    const bool truth = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return truth;
}

std::string CodecFixture::Encode(const google::protobuf::Descriptor* descriptor, const std::string& expression)
{
    Push(expression);
    const int top = lua_gettop(L);
    const char* error = nullptr;
    // The size pass decides how large the buffer is, so both passes must agree byte for byte: {u32
    // = 4294967295} takes one tag byte and five varint bytes, 6 in all.
    const uint32_t size = GetMessageContextSize(L, descriptor, &error);
    EXPECT_EQ(error, nullptr) << error;
    EXPECT_EQ(lua_gettop(L), top);
    std::string bytes(size, '\0');
    bool ok = false;
    {
        google::protobuf::io::ArrayOutputStream array(bytes.data(), static_cast<int>(size));
        google::protobuf::io::CodedOutputStream output(&array);
        ok = SetMessageContext(L, descriptor, &output, &error);
        output.Trim();
        // Read after Trim has settled the coded stream with the array. An overrun shows up in
        // HadError, while writing too few bytes is caught by the count alone.
        ok = ok && !output.HadError() && output.ByteCount() == static_cast<int64_t>(size);
    }
    EXPECT_TRUE(ok) << expression;
    EXPECT_EQ(lua_gettop(L), top);
    lua_pop(L, 1);
    return bytes;
}

void CodecFixture::DecodeToGlobal(const google::protobuf::Descriptor* descriptor, const std::string& bytes)
{
    CMessageParse::PushPayloadTable(L, descriptor, reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<int>(bytes.size()));
    // Expects the new table to be the sole value, so callers must have nothing on the stack.
    // Setting the global pops it and replaces the msg of an earlier decode.
    EXPECT_EQ(lua_gettop(L), 1);
    lua_setglobal(L, "msg");
}

}  // namespace codectest
