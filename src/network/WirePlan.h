#pragma once
// What the script codec needs of a wire message type, worked out once per type: its fields by
// number with their kinds, tags and list positions, and their names as strings interned once
// per script state (keys for the decoder, names told by address for the encoder). Plans live as long as the process; they are built on first use under a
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
    std::vector<FieldPlan> fields;   // in the descriptor's order
    std::vector<int> lists;          // indices into fields of the repeated ones, same order
    std::vector<int16_t> byNumber;   // field number -> index into fields, -1 for none
    int id = 0;                      // from 1, unique to the plan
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

// The interned names of a plan's fields in one state, by address: an interned string's text is
// the only one of its content, so a string key names a field exactly when its text is that
// field's interned name. Lives in the state's key table, as long as the names it points to; its
// slots follow it in the same block.
class InternedNames {
public:
    struct Entry {
        const char* text;  // null: an empty slot
        const FieldPlan* field;
        const InternedNames* nested;  // a message or group field: the names of its type
        // Copied from the field, so that the walk of a key reads one place.
        uint32_t tag;
        WireKind kind;
        bool single;  // one scalar or text value: neither repeated nor a message or group
    };

    // The entry of the field whose name is the interned text (lua_tostring of a string key), or
    // null.
    const Entry* Find(const char* text) const
    {
        const Entry* slots = Slots();
        for (uint64_t slot = Slot(text);; slot = (slot + 1) & m_nMask) {
            if (slots[slot].text == text)
                return &slots[slot];
            if (!slots[slot].text)
                return nullptr;
        }
    }

    // The block's size for a plan of that many fields, at most half full.
    static uint64_t SlotsFor(size_t fields);
    static size_t BlockSize(uint64_t slots) { return sizeof(InternedNames) + slots * sizeof(Entry); }
    // Readies a block of BlockSize(slots) bytes with no name in it.
    static InternedNames* Make(void* block, uint64_t slots);
    void Add(const char* text, const FieldPlan& field, const InternedNames* nested);

private:
    explicit InternedNames(uint64_t mask) : m_nMask(mask) {}
    const Entry* Slots() const { return reinterpret_cast<const Entry*>(this + 1); }
    Entry* Slots() { return reinterpret_cast<Entry*>(this + 1); }
    uint64_t Slot(const char* text) const
    {
        const auto address = reinterpret_cast<uintptr_t>(text);
        return ((address >> 4) ^ (address >> 12)) & m_nMask;
    }

    uint64_t m_nMask;
};

// The plan's interned names in the state, made on first use with those of the types it nests;
// they live as long as the state. The stack is left as it was; the caller has room for a few
// slots used on the way.
const InternedNames& PlanNames(lua_State* L, const MessagePlan& plan);
