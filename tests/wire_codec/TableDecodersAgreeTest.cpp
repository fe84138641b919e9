// The one-pass decoder against the stepwise decoder it stands in for: on generated payloads of
// every field kind (unknown fields, wrong wire types, packed runs, repeated occurrences, nesting
// past the limit) and on cut and damaged copies of them, every table the one-pass decoder builds
// equals the stepwise one entry by entry and in traversal order, and it takes every well-formed
// payload.
#include "CodecFixture.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "network/CMessageParse.h"
#include "network/TableDecoding.h"
#include "network/WirePlan.h"

namespace codectest {
namespace {

class Payload {
public:
    void Varint(uint64_t v)
    {
        while (v >= 0x80) {
            m_strBytes.push_back(static_cast<char>(v | 0x80));
            v >>= 7;
        }
        m_strBytes.push_back(static_cast<char>(v));
    }
    void Tag(uint32_t number, uint32_t wireType) { Varint((number << 3) | wireType); }
    void Raw(const std::string& bytes) { m_strBytes += bytes; }
    void Delimited(const std::string& bytes)
    {
        Varint(bytes.size());
        Raw(bytes);
    }
    const std::string& Bytes() const { return m_strBytes; }

private:
    std::string m_strBytes;
};

class Generator {
public:
    explicit Generator(uint32_t seed) : m_rng(seed) {}

    int Below(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    uint64_t AnyVarint()
    {
        const uint64_t picks[] = {0, 1, 127, 128, 300, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, (1ull << 32) + 5,
                                  ~uint64_t{0}, ~uint64_t{0} - 6, (1ull << 53) + 1};
        return Below(3) == 0 ? (static_cast<uint64_t>(m_rng()) << 32 | m_rng()) : picks[Below(std::size(picks))];
    }
    std::string AnyBytes(int n)
    {
        std::string bytes;
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>(m_rng()));
        return bytes;
    }

    // One value of the wire type; a nested level when the field's kind matches.
    void Value(Payload& out, const FieldPlan* field, uint32_t wireType, int depth)
    {
        switch (wireType) {
        case kWireVarint: out.Varint(AnyVarint()); break;
        case kWireFixed64: out.Raw(AnyBytes(8)); break;
        case kWireFixed32: out.Raw(AnyBytes(4)); break;
        case kWireLengthDelimited:
            if (field && field->kind == WireKind::Message) {
                out.Delimited(Level(*field->nested, depth + 1));
            } else if (field && field->packable && field->wireType != kWireLengthDelimited) {
                Payload run;  // a packed run of the element's own wire type
                for (int n = Below(5); n > 0; --n) Value(run, nullptr, field->wireType, depth);
                out.Delimited(run.Bytes());
            } else {
                out.Delimited(AnyBytes(Below(6)));
            }
            break;
        case kWireStartGroup: {
            const std::string inner = field && field->kind == WireKind::Group ? Level(*field->nested, depth + 1) : "";
            out.Raw(inner);
            out.Tag(field ? field->number : 90, kWireEndGroup);
            break;
        }
        }
    }

    // A level of random fields: mostly known ones with their own wire type, some with another,
    // some unknown numbers; nested levels are a few deep.
    std::string Level(const MessagePlan& plan, int depth)
    {
        Payload out;
        const int count = Below(depth == 0 ? 7 : 4);
        for (int i = 0; i < count; ++i) {
            if (Below(12) == 0) {
                const uint32_t unknownTypes[] = {kWireVarint, kWireFixed64, kWireLengthDelimited, kWireStartGroup,
                                                 kWireFixed32};
                const uint32_t wireType = unknownTypes[Below(5)];
                out.Tag(90, wireType);
                Value(out, nullptr, wireType, depth);
                continue;
            }
            const FieldPlan& field = plan.fields[static_cast<size_t>(Below(static_cast<int>(plan.fields.size())))];
            if ((field.kind == WireKind::Message || field.kind == WireKind::Group) && depth >= 4)
                continue;
            uint32_t wireType = field.wireType;
            if (Below(10) == 0) {
                const uint32_t others[] = {kWireVarint, kWireFixed64, kWireLengthDelimited, kWireFixed32};
                wireType = others[Below(4)];
            } else if (field.packable && Below(3) == 0) {
                wireType = kWireLengthDelimited;
            }
            out.Tag(field.number, wireType);
            Value(out, &field, wireType, depth);
        }
        return out.Bytes();
    }

    // Messages of the recursive type nested levels deep, each with a value beside its child.
    std::string Chain(int levels)
    {
        Payload out;
        out.Tag(2, kWireVarint);
        out.Varint(AnyVarint());
        for (int n = 0; n < levels; ++n) {
            Payload outer;
            outer.Tag(1, kWireLengthDelimited);
            outer.Delimited(out.Bytes());
            if (Below(2)) {
                outer.Tag(2, kWireVarint);
                outer.Varint(AnyVarint());
            }
            out = outer;
        }
        return out.Bytes();
    }

    std::mt19937 m_rng;
};

// The table at the index in traversal order, numbers by their bits.
std::string Dump(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TTABLE: {
        std::string text = "{";
        lua_pushnil(L);
        while (lua_next(L, index)) {
            text += Dump(L, lua_gettop(L) - 1) + "=" + Dump(L, lua_gettop(L)) + ",";
            lua_pop(L, 1);
        }
        return text + "}";
    }
    case LUA_TNUMBER: {
        const double number = lua_tonumber(L, index);
        uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof(bits));
        char text[32];
        std::snprintf(text, sizeof(text), "#%llx", static_cast<unsigned long long>(bits));
        return text;
    }
    case LUA_TSTRING: {
        size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        return "'" + std::to_string(size) + ":" + std::string(text, size);
    }
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
    default: return lua_typename(L, lua_type(L, index));
    }
}

class TableDecodersAgree : public CodecFixture {
protected:
    // Decodes the bytes with both decoders, into new tables or into a table that already has
    // an entry; false when the one-pass decoder left the payload to the stepwise one.
    bool Compare(const MessagePlan& plan, const std::string& bytes, bool makeTable, const std::string& what)
    {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        const int keys = PushKeyTable(L, plan);
        const auto start = [&] {
            if (!makeTable) {
                lua_newtable(L);
                lua_pushboolean(L, 1);
                lua_setfield(L, -2, "before");
            }
        };
        start();
        DecodeTableStepwise(L, keys, plan, data, bytes.size(), makeTable);
        EXPECT_EQ(lua_gettop(L), keys + 1) << what;
        const std::string expected = Dump(L, keys + 1);
        lua_settop(L, keys);
        start();
        const bool taken = DecodeTableOnePass(L, keys, plan, data, bytes.size(), makeTable);
        if (taken) {
            EXPECT_EQ(lua_gettop(L), keys + 1) << what;
            EXPECT_EQ(Dump(L, keys + 1), expected) << what;
        } else {
            EXPECT_EQ(lua_gettop(L), makeTable ? keys : keys + 1) << what << ": something was left behind";
        }
        lua_settop(L, 0);
        return taken;
    }
};

TEST_F(TableDecodersAgree, OnGeneratedWholeCutAndDamagedPayloads)
{
    const MessagePlan* every = PlanFor(TestType("Every"));
    const MessagePlan* node = PlanFor(TestType("Node"));
    ASSERT_TRUE(every && node);
    Generator generate(2024);
    int wellFormed = 0, takenDamaged = 0, leftDamaged = 0;
    for (int round = 0; round < 3000; ++round) {
        const bool chain = round % 8 == 7;
        const MessagePlan& plan = chain || round % 8 == 3 ? *node : *every;
        const int levels = 56 + generate.Below(16);
        const std::string bytes = chain ? generate.Chain(levels) : generate.Level(plan, 0);
        const bool makeTable = round % 5 != 0;
        const std::string what = "round " + std::to_string(round);
        // A generated payload is read to its end unless it nests past the limit.
        const bool tooDeep = chain && levels > CMessageParse::kMaxNesting;
        EXPECT_EQ(Compare(plan, bytes, makeTable, what), !tooDeep) << what;
        wellFormed += !tooDeep;
        if (bytes.empty()) continue;
        std::string cut = bytes.substr(0, static_cast<size_t>(generate.Below(static_cast<int>(bytes.size()))));
        std::string damaged = bytes;
        damaged[static_cast<size_t>(generate.Below(static_cast<int>(bytes.size())))] = static_cast<char>(generate.m_rng());
        for (const std::string* variant : {&cut, &damaged})
            ++(Compare(plan, *variant, makeTable, what + " changed") ? takenDamaged : leftDamaged);
    }
    // Both paths were exercised, on every kind of input.
    EXPECT_GT(wellFormed, 2500);
    EXPECT_GT(takenDamaged, 500);
    EXPECT_GT(leftDamaged, 500);
}

}  // namespace
}  // namespace codectest
