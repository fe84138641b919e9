#pragma once
// A real Lua state plus helpers to turn script tables into wire bytes and back, and a small
// schema of every field type the codec maps (the game's schema uses only some of them).
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>

#include <memory>
#include <string>

#include "luaex.h"

namespace codectest {

// Types of the test schema: "Every" (one field of each type, repeated ones, a group, nested
// messages and an enum), "Node" (recursive, for the nesting limit).
const google::protobuf::Descriptor* TestType(const char* name);
// A new empty message of the test schema.
std::unique_ptr<google::protobuf::Message> NewTestMessage(const char* name);

class CodecFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk that must succeed.
    void Run(const std::string& chunk);
    // Pushes the value of a Lua expression.
    void Push(const std::string& expression);
    // The truth of a Lua expression.
    bool Holds(const std::string& expression);

    // The table the expression builds, encoded by the descriptor (size pass, then the write
    // into exactly that many bytes). The stack is left as it was.
    std::string Encode(const google::protobuf::Descriptor* descriptor, const std::string& expression);
    // Decodes the bytes into a new table stored as the global "msg".
    void DecodeToGlobal(const google::protobuf::Descriptor* descriptor, const std::string& bytes);

    lua_State* L = nullptr;
};

}  // namespace codectest
