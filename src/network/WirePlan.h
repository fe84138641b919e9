#pragma once
// What the script codec needs of a wire message type, worked out once per type: its fields by
// number with their kinds, tags and list positions, and their names as strings interned once
// per script state. Plans live as long as the process; they are built on first use under a
// lock and are read-only afterwards, so any thread may use them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <lua.hpp>
namespace google::protobuf {
class Descriptor;
class FieldDescriptor;
}

enum class WireKind : uint8_t {
    UInt32, Int32, SInt32, UInt64, Int64, SInt64, Bool,
    Fixed32, SFixed32, Float, Fixed64, SFixed64, Double,
    Text, Message, Group,
    Other,  // a type the codec does not map: skipped when read, nothing written
};

struct MessagePlan;

struct FieldPlan {
    const google::protobuf::FieldDescriptor* field = nullptr;
    WireKind kind = WireKind::Other;
    uint8_t wireType = 0;  // the wire type of one occurrence
    bool repeated = false;
    bool packable = false;  // a repeated scalar that may also arrive packed
    uint32_t number = 0;
    uint32_t tag = 0;       // the tag of one occurrence (start tag for a group)
    int index = 0;          // its position among the message's fields
    int key = 0;            // the name's slot in a state's key table
    int list = -1;          // repeated fields: their position among the message's lists
    const MessagePlan* nested = nullptr;
    const char* name = nullptr;
    size_t nameSize = 0;
};

struct MessagePlan {
    const google::protobuf::Descriptor* descriptor = nullptr;
    int id = 0;                      // the plan's slot in a state's field-map table
    std::vector<FieldPlan> fields;   // in the descriptor's order
    std::vector<int> lists;          // indices into fields of the repeated ones, same order
    std::vector<int16_t> byNumber;   // field number -> index into fields, -1 for none
    int keysUpTo = 0;                // the highest key slot of this type and of those it nests

    const FieldPlan* Find(uint32_t number) const
    {
        if (number < byNumber.size()) {
            const int index = byNumber[number];
            return index < 0 ? nullptr : &fields[static_cast<size_t>(index)];
        }
        for (const FieldPlan& f : fields)
            if (f.number == number)
                return &f;
        return nullptr;
    }
};

// The type's plan; null without a descriptor.
const MessagePlan* PlanFor(const google::protobuf::Descriptor* descriptor);

// The key slot of the list count "nNum".
inline constexpr int kCountKeySlot = 1;

// Pushes the state's key table (made on first use in the registry) and returns its index. The
// table holds the interned names of the key slots from 1 up without a gap, at least those of the
// plan and of the types it nests, so a key is pushed with one read.
int PushKeyTable(lua_State* L, const MessagePlan& plan);
// Pushes the interned name of the field, of the plan the key table was pushed for.
inline void PushKey(lua_State* L, int keyTable, const FieldPlan& field) { lua_rawgeti(L, keyTable, field.key); }
void PushCountKey(lua_State* L, int keyTable);

// Pushes the state's table of the plan's field names (name -> index into fields, plus one).
void PushFieldMap(lua_State* L, const MessagePlan& plan);
