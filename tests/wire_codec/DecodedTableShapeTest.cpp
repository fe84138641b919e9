// The exact script table decoded from payloads with every field kind, well formed, cut short
// and malformed, written out in a fixed order: keys sorted, numbers to 17 digits.
#include "CodecFixture.h"

#include <google/protobuf/text_format.h>

#include <string>
#include <vector>

namespace codectest {
namespace {

// Lua that writes the global msg as one string. pairs has no fixed order, so keys are sorted,
// numbers before strings because Lua cannot compare the two: a list of 7 and 0 gives
// {1=7,2=0,nNum=2}. Seventeen digits tell any two doubles apart, so 0.1 shows as
// 0.10000000000000001. String bytes other than letters, digits and spaces become a backslash and
// their decimal value.
const char kDump[] = R"(
local function dump(v)
  if type(v) == 'table' then
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, function(a, b)
      if type(a) == type(b) then return a < b end
      return type(a) == 'number'
    end)
    local parts = {}
    for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. dump(v[k]) end
    return '{' .. table.concat(parts, ',') .. '}'
  elseif type(v) == 'number' then
    return string.format('%.17g', v)
  elseif type(v) == 'string' then
    return '"' .. v:gsub('[^%w ]', function(c) return '\\' .. c:byte() end) .. '"'
  end
  return tostring(v)
end
return dump(msg)
)";

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    // Takes two digits per byte, so "7A03" gives 0x7A and 0x03; an odd last digit is ignored.
    for (size_t n = 0; n + 1 < hex.size(); n += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(n, 2), nullptr, 16)));
    return bytes;
}

// A payload with every field of the schema set. The library writes fields in number order, which
// the cuts by byte count rely on; changing a value here moves those cuts.
std::string EveryBytes()
{
    auto message = NewTestMessage("Every");
    const char* text = R"(
        u32: 4294967295 i32: -7 u64: 4294967301 i64: -1099511627776 s32: -3 s64: 5000000000000
        b: true e: GREEN f: 1.5 d: 0.1 s: "text" by: "\000\001\377" fx32: 4000000000 sfx64: -9
        ru32: 7 ru32: 0 ru32: 300 rs: "a" rs: "" rf: 0.5 rf: -2
        Item { id: 1 tags: 2 tags: 3 } Item { id: 4 }
        sub { x: 5 Inner { t: "deep" } }
        subs { x: -1 } subs { Inner { t: "p" } Inner { } }
        ed: RED)";
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, message.get()));
    return message->SerializePartialAsString();
}

class DecodedTableShape : public CodecFixture {
protected:
    std::string Decoded(const std::string& bytes)
    {
        DecodeToGlobal(TestType("Every"), bytes);
        // Push puts "return" in front, and the script starts with a local function, which cannot
        // follow it. So the script is passed as a long string, where backslashes stay as written,
        // and compiled by loadstring; assert turns a compile error into one that Push reports.
        Push("assert(loadstring([==[" + std::string(kDump) + "]==]))()");
        // Push leaves nil after a failure, for which lua_tostring gives null, and a std::string
        // cannot be built from that. The text is copied before the pop, since Lua may free it
        // afterwards.
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
};

TEST_F(DecodedTableShape, EveryKindWholeCutAndMalformed)
{
    // The first eight fields take 6 + 11 + 6 + 11 + 2 + 8 + 2 + 11 = 57 bytes, so the first 60 end
    // inside f. At the other end, ed takes 3 bytes, the two subs 14 and 10, and sub 13: cutting 40
    // removes exactly those, and cutting 12 leaves one byte of the second subs element.
    const std::string every = EveryBytes();
    struct Case {
        const char* what;
        std::string bytes;
        const char* table;
    };
    // Repeated fields appear even when nothing was sent, as {nNum=0}; single ones appear just when
    // decoded. Damaged input keeps what was read before the damage. In "nested length past the
    // end" the length 0x10 claims 16 bytes where two remain, and those still give x=5. In
    // "mismatched group end" 9C01 is the end tag of field 19 inside group 18, so the item keeps
    // id=10 and the i32 after it is not read.
    const std::vector<Case> cases = {
        {"every kind", every, R"({b=true,by="\0\1\255",d=0.10000000000000001,e=-2,ed=3,f=1.5,fx32=4000000000,i32=-7,i64=-1099511627776,item={1={id=1,tags={1=2,2=3,nNum=2}},2={id=4,tags={nNum=0}},nNum=2},rf={1=0.5,2=-2,nNum=2},rs={1="a",2="",nNum=2},ru32={1=7,2=0,3=300,nNum=3},s="text",s32=-3,s64=5000000000000,sfx64=-9,sub={inner={1={t="deep"},nNum=1},x=5},subs={1={inner={nNum=0},x=-1},2={inner={1={t="p"},2={},nNum=2}},nNum=2},u32=4294967295,u64=4294967301})"},
        {"cut in the first varint", every.substr(0, 3), R"({item={nNum=0},rf={nNum=0},rs={nNum=0},ru32={nNum=0},subs={nNum=0}})"},
        {"cut inside the text", every.substr(0, 60), R"({b=true,e=-2,i32=-7,i64=-1099511627776,item={nNum=0},rf={nNum=0},rs={nNum=0},ru32={nNum=0},s32=-3,s64=5000000000000,subs={nNum=0},u32=4294967295,u64=4294967301})"},
        {"cut 40 bytes short", every.substr(0, every.size() - 40), R"({b=true,by="\0\1\255",d=0.10000000000000001,e=-2,f=1.5,fx32=4000000000,i32=-7,i64=-1099511627776,item={1={id=1,tags={1=2,2=3,nNum=2}},2={id=4,tags={nNum=0}},nNum=2},rf={1=0.5,2=-2,nNum=2},rs={1="a",2="",nNum=2},ru32={1=7,2=0,3=300,nNum=3},s="text",s32=-3,s64=5000000000000,sfx64=-9,subs={nNum=0},u32=4294967295,u64=4294967301})"},
        {"cut 12 bytes short", every.substr(0, every.size() - 12), R"({b=true,by="\0\1\255",d=0.10000000000000001,e=-2,f=1.5,fx32=4000000000,i32=-7,i64=-1099511627776,item={1={id=1,tags={1=2,2=3,nNum=2}},2={id=4,tags={nNum=0}},nNum=2},rf={1=0.5,2=-2,nNum=2},rs={1="a",2="",nNum=2},ru32={1=7,2=0,3=300,nNum=3},s="text",s32=-3,s64=5000000000000,sfx64=-9,sub={inner={1={t="deep"},nNum=1},x=5},subs={1={inner={nNum=0},x=-1},nNum=1},u32=4294967295,u64=4294967301})"},
        {"cut by one byte", every.substr(0, every.size() - 1), R"({b=true,by="\0\1\255",d=0.10000000000000001,e=-2,f=1.5,fx32=4000000000,i32=-7,i64=-1099511627776,item={1={id=1,tags={1=2,2=3,nNum=2}},2={id=4,tags={nNum=0}},nNum=2},rf={1=0.5,2=-2,nNum=2},rs={1="a",2="",nNum=2},ru32={1=7,2=0,3=300,nNum=3},s="text",s32=-3,s64=5000000000000,sfx64=-9,sub={inner={1={t="deep"},nNum=1},x=5},subs={1={inner={nNum=0},x=-1},2={inner={1={t="p"},2={},nNum=2}},nNum=2},u32=4294967295,u64=4294967301})"},
        {"empty", "", R"({item={nNum=0},rf={nNum=0},rs={nNum=0},ru32={nNum=0},subs={nNum=0}})"},
        // Packed repeated scalars, then a plain element of the same field.
        {"packed", FromHex("7A030102037D0000803F8A01080000003F000080BF7805"), R"({item={nNum=0},rf={1=0.5,2=-1,nNum=2},rs={nNum=0},ru32={1=1,2=2,3=3,4=5,nNum=4},subs={nNum=0}})"},
        // Unknown fields of every wire type between known ones.
        {"unknown fields", FromHex("0801C80105D1010102030405060708D2010261625B08015CDD01010203041002"), R"({i32=2,item={nNum=0},rf={nNum=0},rs={nNum=0},ru32={nNum=0},subs={nNum=0},u32=1})"},
        // A uint32 sent as 32-bit, a string sent as a varint: skipped.
        {"wrong wire types", FromHex("0D010000005805100A"), R"({i32=10,item={nNum=0},rf={nNum=0},rs={nNum=0},ru32={nNum=0},subs={nNum=0}})"},
        // A group ended by another field's end tag, and an end tag at the top.
        {"mismatched group end", FromHex("08019301080A9C011002"), R"({item={1={id=10,tags={nNum=0}},nNum=1},rf={nNum=0},rs={nNum=0},ru32={nNum=0},subs={nNum=0},u32=1})"},
        {"end tag at the top", FromHex("0801A40110020803"), R"({item={nNum=0},rf={nNum=0},rs={nNum=0},ru32={nNum=0},subs={nNum=0},u32=1})"},
        // A varint of eleven bytes, a nested length past the end, a repeated field sent twice.
        {"overlong varint", FromHex("1001" "08FFFFFFFFFFFFFFFFFFFF01" "1803"), R"({i32=1,item={nNum=0},rf={nNum=0},rs={nNum=0},ru32={nNum=0},subs={nNum=0}})"},
        {"nested length past the end", FromHex("0801" "9A0110" "0805"), R"({item={nNum=0},rf={nNum=0},rs={nNum=0},ru32={nNum=0},sub={inner={nNum=0},x=5},subs={nNum=0},u32=1})"},
        // Field number 0 is no field, whatever its wire type: the decoding stops there.
        {"field number zero", FromHex("0801" "010000000000000000" "1002"),
         R"({item={nNum=0},rf={nNum=0},rs={nNum=0},ru32={nNum=0},subs={nNum=0},u32=1})"},
        {"last occurrence wins", FromHex("0801080210031004"), R"({i32=4,item={nNum=0},rf={nNum=0},rs={nNum=0},ru32={nNum=0},subs={nNum=0},u32=2})"},
    };
    // The cases share one Lua state, each decode replacing msg, and the label names the failing
    // one.
    for (const Case& c : cases)
        EXPECT_EQ(Decoded(c.bytes), c.table) << c.what;
}

}  // namespace
}  // namespace codectest
