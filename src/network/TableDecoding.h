#pragma once
// The two decoders of a wire payload into a script table under the message type's plan, and the
// one rule both size their tables by. They give the same table, entry by entry and in the same
// traversal order (each table made at the same size and filled in the same order):
// - the stepwise decoder reads each level twice, its sizes ahead and then its values, and builds
//   as it reads; it defines the table of every payload, cut-off and malformed ones included;
// - the one-pass decoder reads the bytes once into a list of values and then builds the tables
//   from that list; it takes only payloads that are read to their end without a fault, and
//   leaves every other one to the stepwise decoder.
// Both work on the stack top: keys is the index of the state's key table (PushKeyTable for the
// plan); with makeTable a new table is pushed, else the table on the
// stack top is filled. The caller has checked room for the top level (its lists plus
// kDecodeStackPerLevel + 1 slots).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "network/WirePlan.h"
#include "network/WireReader.h"

struct lua_State;

// Stack slots one level of decoding may hold at once besides its lists: its table, a key, a
// value and a nested table.
inline constexpr int kDecodeStackPerLevel = 6;

// The non-repeated fields of a level seen so far, for the size of its table: a mask for the
// first 64 fields, a list beside it only for a type with more.
class SeenFields {
public:
    explicit SeenFields(size_t fieldCount)
    {
        if (fieldCount > 64) m_pMore.reset(new bool[fieldCount - 64]());
    }
    // True the first time the field is marked.
    bool Mark(size_t index)
    {
        if (index < 64) {
            const uint64_t bit = uint64_t{1} << index;
            const bool first = (m_nFirst64 & bit) == 0;
            m_nFirst64 |= bit;
            return first;
        }
        const bool first = !m_pMore[index - 64];
        m_pMore[index - 64] = true;
        return first;
    }

private:
    uint64_t m_nFirst64 = 0;
    std::unique_ptr<bool[]> m_pMore;
};

// What one occurrence of a known field adds to its level's sizes: one list element (or, for a
// packed run, the elements its runLength bytes at run hold; null and 0 otherwise), or one key of the table the
// first time a non-repeated field arrives with its own wire type. The sizes are a hint read
// ahead: they follow the bytes, not what the decoding later stores.
inline void CountOccurrence(const FieldPlan& field, uint32_t wireType, const uint8_t* run, uint32_t runLength,
                            int* listSizes, SeenFields& seen, size_t& others)
{
    if (field.repeated) {
        if (field.packable && wireType == kWireLengthDelimited && wireType != field.wireType) {
            if (field.wireType == kWireFixed32)
                listSizes[field.list] += static_cast<int>(runLength / 4);
            else if (field.wireType == kWireFixed64)
                listSizes[field.list] += static_cast<int>(runLength / 8);
            else
                for (const uint8_t* b = run; b < run + runLength; ++b)
                    listSizes[field.list] += *b < 0x80;
        } else if (wireType == field.wireType) {
            ++listSizes[field.list];
        }
    } else if (wireType == field.wireType && seen.Mark(static_cast<size_t>(field.index))) {
        ++others;
    }
}

void DecodeTableStepwise(lua_State* L, int keys, const MessagePlan& plan, const uint8_t* data, size_t size,
                         bool makeTable);

// False, with nothing pushed or stored, when the payload is not read to its end without a fault
// or its nesting needs more stack than the state can give; the stepwise decoder then decides.
bool DecodeTableOnePass(lua_State* L, int keys, const MessagePlan& plan, const uint8_t* data, size_t size,
                        bool makeTable);
