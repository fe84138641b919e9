// The conventions every script global and method shares, tried with real Lua on small globals
// and a small class built on the binding frame.
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "script/ScriptBinding.h"
#include "ScriptApiFixture.h"
#include "types/Referenced.h"
#include "support/LuaTestState.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Each double is truncated towards zero once, to 64 bits, and the narrower types take the low bits
// of that result. So 40000 is 0x9C40, which is -25536 as 16 signed bits and 64 in its low byte,
// and 300 is 0x12C with the low byte 44. Values out of range saturate: 1e300 becomes LLONG_MAX,
// whose low 32 bits are all ones and read as -1, while -1e300 becomes LLONG_MIN, whose low bits
// are all zero. NaN gives 0.
TEST(ScriptConversions, IntegersComeFromOneTruncationAndKeepTheirLowBits)
{
    struct Case {
        double value;
        int64_t i64;
        int32_t i32;
        uint32_t u32;
        int16_t i16;
        uint16_t u16;
        int8_t i8;
        bool flag;
    };
    // The flag follows the whole 64-bit result and not its low bits: 0.9 truncates to 0 and is
    // false, but -1e300 is true although its 32-bit value is 0.
    const Case cases[] = {
        {0.9, 0, 0, 0, 0, 0, 0, false},
        {-0.9, 0, 0, 0, 0, 0, 0, false},
        {-2.7, -2, -2, 4294967294u, -2, 65534, -2, true},
        {4294967295.0, 4294967295LL, -1, 4294967295u, -1, 65535, -1, true},
        {-1.0, -1, -1, 4294967295u, -1, 65535, -1, true},
        {2147483648.0, 2147483648LL, INT_MIN, 2147483648u, 0, 0, 0, true},
        {4294967297.9, 4294967297LL, 1, 1u, 1, 1, 1, true},
        {40000.0, 40000, 40000, 40000u, -25536, 40000, 64, true},
        {65537.0, 65537, 65537, 65537u, 1, 1, 1, true},
        {300.0, 300, 300, 300u, 300, 300, 44, true},
        {kNaN, 0, 0, 0, 0, 0, 0, false},
        {kInf, LLONG_MAX, -1, 4294967295u, -1, 65535, -1, true},
        {1e300, LLONG_MAX, -1, 4294967295u, -1, 65535, -1, true},
        {-kInf, LLONG_MIN, 0, 0u, 0, 0, 0, true},
        {-1e300, LLONG_MIN, 0, 0u, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        // Puts the input into each failure message, since the expectations below do not name it.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ScriptToInt64(c.value), c.i64);
        EXPECT_EQ(ScriptToInt32(c.value), c.i32);
        EXPECT_EQ(ScriptToUInt32(c.value), c.u32);
        EXPECT_EQ(ScriptToInt16(c.value), c.i16);
        EXPECT_EQ(ScriptToUInt16(c.value), c.u16);
        EXPECT_EQ(ScriptToInt8(c.value), c.i8);
        // The table has no column for this type, because it holds the same eight bits as the
        // signed one: -1 there is 255 here.
        EXPECT_EQ(ScriptToUInt8(c.value), static_cast<uint8_t>(c.i8));
        EXPECT_EQ(ScriptToFlag(c.value), c.flag);
    }
}

// Both conversions keep the low 32 bits and differ in how they fill the upper half. They agree
// below 0x80000000; from there on the signed one fills the upper half with ones, so -1 becomes
// either 0xFFFFFFFF or sixteen F digits.
TEST(ScriptConversions, UnitIdsWidenWithZeroOrWithSignAndFloatsNarrow)
{
    EXPECT_EQ(ScriptToUnitId(5.0), 5u);
    EXPECT_EQ(ScriptToSignedUnitId(5.0), 5u);
    EXPECT_EQ(ScriptToUnitId(2147483648.0), 0x80000000ull);
    EXPECT_EQ(ScriptToSignedUnitId(2147483648.0), 0xFFFFFFFF80000000ull);
    EXPECT_EQ(ScriptToUnitId(-1.0), 0xFFFFFFFFull);
    EXPECT_EQ(ScriptToSignedUnitId(-1.0), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(ScriptToUnitId(4294967296.0 + 7), 7u);  // only the low 32 bits are an id

    EXPECT_EQ(ScriptToFloat(0.1), 0.1f);
    // A double beyond the float range is expected to become the infinity of its sign, not the
    // largest float.
    EXPECT_EQ(ScriptToFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ScriptToFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(ScriptToFloat(kNaN)));
}

// Test globals in the shape of the families.
static int Sum(lua_State* L)  // exactly two numbers
{
    ScriptArgs args(L);
    double a = 0, b = 0;
    // The count is tested before any value is read. The reads carry no index, so they must stand
    // in the order of the arguments.
    if (!args.Exactly(2) || !args.Number(a) || !args.Number(b)) return 0;
    ScriptResults out(L);
    out.Number(a + b);
    return out.Count();
}

static int Page(lua_State* L)  // (number, string, optional 16-bit number, default 1)
{
    ScriptArgs args(L);
    int32_t page = 0;
    std::string name;
    // No count is tested here, so a surplus argument does no harm, while Page(2) fails at the
    // string read.
    if (!args.Int32(page) || !args.String(name)) return 0;
    uint16_t selector = 1;
    // The third argument counts as optional only when it is also the last one. With four arguments
    // the test is skipped and selector stays 1; with three, an unreadable value refuses the whole
    // call.
    if (args.HasOptional(3) && !args.UInt16(selector)) return 0;
    ScriptResults out(L);
    out.Integer(page);
    out.String(name);
    out.Number(selector);
    return out.Count();
}

static int Truth(lua_State* L)  // an untested truth value with the default true, then a tested one
{
    ScriptArgs args(L);
    ScriptResults out(L);
    // Read by position and without a test, so Truth() gives the default true and Truth(0) gives
    // Lua's truth for 0, also true.
    out.Boolean(args.ReadBoolean(1, true));
    // The tested read below works from the current position, so that is set to the second argument
    // first.
    args.MoveTo(2);
    bool tested = false;
    // A failed test drops only this result; the first is already out, which is why Truth(0, 'yes')
    // still returns one value. Flag hands true back as the number 1, not as a Lua boolean.
    if (args.Boolean(tested)) out.Flag(tested);
    return out.Count();
}

static int Ids(lua_State* L)  // a 32-bit id in, the same field out as unsigned and as signed
{
    ScriptArgs args(L);
    uint32_t id = 0;
    if (!args.AtLeast(1) || !args.UInt32(id)) return 0;
    ScriptResults out(L);
    // The same 32 bits go out twice: 4294967295 returns as 4294967295 and as -1.
    out.UInt32(id);
    out.Integer(static_cast<int32_t>(id));
    return out.Count();
}

struct Row {
    int id;
    std::string name;
};
// Each entry pairs a key with a function that pushes one value for it. A record is written by
// going through this list, so a new member of Row reaches Lua only when it gets an entry here.
const ScriptField<Row> kRowFields[] = {
    {"id", [](lua_State* L, const Row& r) { luaex_pushnumber(L, r.id); }},
    {"name", [](lua_State* L, const Row& r) { luaex_pushstring(L, r.name.c_str()); }},
};
// Lives outside the test class because a C function called from Lua receives just the state. The
// tests fill it and Rows reads it.
std::vector<Row> s_rows;

static int Rows(lua_State* L)  // (kind): 1 a record, 2 the list, 3 an array of ids
{
    ScriptArgs args(L);
    int32_t kind = 0;
    if (!args.Exactly(1) || !args.Int32(kind)) return 0;
    ScriptResults out(L);
    // front() on an empty vector is undefined, so an empty source returns no value here, whereas
    // the list and the array below return an empty table.
    if (kind == 1 && !s_rows.empty()) out.Record(s_rows.front(), kRowFields);
    if (kind == 2) out.RecordList(s_rows, kRowFields);
    if (kind == 3) out.Array(s_rows, [](lua_State* S, const Row& r) { luaex_pushinteger(S, r.id); });
    return out.Count();
}

class ScriptBinding : public ScriptApiFixture {
protected:
    // The base runs first because it creates the state these globals are set on.
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        const ScriptFuncEntry globals[] = {{"Sum", Sum}, {"Page", Page}, {"Truth", Truth}, {"Ids", Ids}, {"Rows", Rows}};
        for (const ScriptFuncEntry& g : globals) {
            luaex_pushcfunction(L, g.m_pFunction);
            luaex_setglobal(L, g.m_pszName);
        }
        // The rows outlive a single test, so each one starts from an empty list.
        s_rows.clear();
    }
};

// Runs each call through Eval, which shows the count and the values. A refused call has to appear
// as "n=0", so that a script with a wrong argument goes on running with no value instead of
// stopping at an error.
TEST_F(ScriptBinding, WrongCallsReturnNoValueAndRaiseNothing)
{
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"Sum(1, 2)", "n=1:3"},
        {"Sum('3', 4)", "n=1:7"},  // a string that reads as a number passes the number test
        {"Sum(1, 2, 3)", "n=0"},   // one too many is refused like one too few
        {"Sum(1)", "n=0"},
        {"Sum()", "n=0"},
        {"Sum('x', 2)", "n=0"},
        {"Sum(1, nil)", "n=0"},
        {"Sum({}, 2)", "n=0"},
        {"Page(2, 'a')", "n=3:2:a:1"},
        {"Page(2, 5)", "n=3:2:5:1"},          // a number passes the string test
        {"Page(2, 'a', 7)", "n=3:2:a:7"},
        {"Page(2, 'a', 65537)", "n=3:2:a:1"},  // the low 16 bits
        {"Page(2, 'a', 'x')", "n=0"},          // the longer form tests its argument
        {"Page(2, 'a', 7, 8)", "n=3:2:a:1"},   // not the longer form: the default, the surplus ignored
        {"Page('a', 'b')", "n=0"},
        {"Page(2)", "n=0"},
        {"Truth()", "n=1:true"},
        {"Truth(false, true)", "n=2:false:1"},
        {"Truth(0, 'yes')", "n=1:true"},  // 0 is a true value in Lua; the second test fails
        {"Ids(2147483648)", "n=2:2147483648:-2147483648"},
        {"Ids(-1)", "n=2:4294967295:-1"},
        {"Ids(4294967295)", "n=2:4294967295:-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(c.call), c.result) << c.call;
    }
}

TEST_F(ScriptBinding, TablesFollowTheirFieldListsAndAnEmptySourceGivesAnEmptyTable)
{
    // The rows are still empty at this point: a record gives nothing, the two table kinds give
    // tables without entries.
    EXPECT_EQ(Eval("Rows(1)"), "n=0");
    // next() finds a key of any type, so it proves the tables hold nothing at all; the length
    // operator would overlook string keys.
    ASSERT_TRUE(Run("local t = Rows(2); empty = type(t) == 'table' and next(t) == nil\n"
                    "local a = Rows(3); emptyArray = type(a) == 'table' and next(a) == nil"));
    EXPECT_EQ(Eval("empty, emptyArray"), "n=2:true:true");

    s_rows = {{7, "seven"}, {9, "nine"}};
    EXPECT_EQ(Eval("Rows(1).id, Rows(1).name"), "n=2:7:seven");
    // Joins everything into one string, so that a single comparison covers length, order and
    // fields: two rows give "2:7:seven:9:nine". The indices also prove that the lists start at 1.
    ASSERT_TRUE(Run("local t = Rows(2)\n"
                    "listed = #t .. ':' .. t[1].id .. ':' .. t[1].name .. ':' .. t[2].id .. ':' .. t[2].name\n"
                    "local a = Rows(3)\n"
                    "array = #a .. ':' .. a[1] .. ':' .. a[2]"));
    EXPECT_EQ(Eval("listed, array"), "n=2:2:7:seven:9:nine:2:7:9");
}

// A small class on the method frame.
struct Thing : CReferenced {
    // Starts at 0, which is what GetValue returns for an object that was not set.
    double m_dValue = 0;
};

// Called on the class table and not on a value, hence the CLASS_TABLE test: CThing:new() passes,
// CThing.new(t) raises an error.
static int ThingNew(lua_State* L)
{
    ScriptMethodFrame frame(L, "CThing", "new");
    frame.Test({}, ScriptMethodFrame::CLASS_TABLE);
    ScriptResults out(L);
    // Holds the object while its Lua value is made. This reference ends with the function, and
    // from then on the object lives through the value Lua received.
    ref_ptr<Thing> thing = new Thing();
    out.Object(thing.get(), "CThing");
    return out.Count();
}

// Stores the number, doubled when the optional boolean is true: SetValue(4) keeps 4 and
// SetValue(4, true) keeps 8.
static int ThingSet(lua_State* L)
{
    ScriptMethodFrame frame(L, "CThing", "SetValue");
    // Raises a Lua error on a mismatch, so the unchecked reads below run only with a number at
    // index 2 and a boolean or nothing at index 3. Index 1 is self and is not in the list.
    frame.Test({kMethodNumber, kMethodOptionalBoolean});
    // The test above looks at the type alone. If the object behind the value is gone, the error
    // comes from this step.
    Thing* self = frame.Self<Thing>();
    const bool twice = luaex_toboolean(L, 3, 0) != 0;
    self->m_dValue = luaex_tonumber(L, 2, 0) * (twice ? 2 : 1);
    return 0;
}

static int ThingGet(lua_State* L)
{
    ScriptMethodFrame frame(L, "CThing", "GetValue");
    frame.Test({});
    ScriptResults out(L);
    out.Number(frame.Self<Thing>()->m_dValue);
    return out.Count();
}

static int ThingPeek(lua_State* L)  // untested: nothing without a self
{
    ScriptMethodFrame frame(L, "CThing", "Peek");
    // Gives null for a missing, wrong or dead self where the tested methods raise an error, so the
    // result must be checked before use.
    Thing* self = frame.SelfOrNull<Thing>();
    if (!self) return 0;
    ScriptResults out(L);
    out.Number(self->m_dValue);
    return out.Count();
}

// Checks first that good calls work, then that each bad one raises an error naming its function,
// and last what happens once the object is gone while its Lua value remains.
TEST_F(ScriptBinding, TestedMethodsRaiseErrorsNamingTheirFunction)
{
    const ScriptFuncEntry methods[] = {
        {"new", ThingNew}, {"SetValue", ThingSet}, {"GetValue", ThingGet}, {"Peek", ThingPeek}};
    RegisterScriptClass(L, "CThing", "", nullptr, methods);
    // Registering a class must leave nothing on the Lua stack, or what later calls find there
    // would shift.
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_TRUE(Run("t = CThing:new(); t:SetValue(4); v1 = t:GetValue(); t:SetValue(4, true); v2 = t:GetValue()"))
        << m_strError;
    EXPECT_EQ(Eval("v1, v2, t:Peek()"), "n=3:4:8:8");

    // The cases cover wrong types, missing and surplus arguments, and a wrong self. With a dot in
    // place of the colon, the 5 in t.GetValue(5) lands in the place of self.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"t:SetValue('x')", "#ferror in function 'SetValue'."},
        {"t:SetValue()", "#ferror in function 'SetValue'."},
        {"t:SetValue(1, true, 3)", "#ferror in function 'SetValue'."},  // nothing may follow
        {"t:SetValue(1, 2)", "#ferror in function 'SetValue'."},
        {"t:GetValue(1)", "#ferror in function 'GetValue'."},
        {"t.GetValue(5)", "#ferror in function 'GetValue'."},
        {"t.GetValue({})", "#ferror in function 'GetValue'."},
        {"CThing:new(1)", "#ferror in function 'new'."},
        {"CThing.new(t)", "#ferror in function 'new'."},  // a value is not the class table
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Run(c.code)) << c.code;
        EXPECT_NE(m_strError.find(c.error), std::string::npos) << c.code << " -> " << m_strError;
    }
    // The refused calls must not have touched the object: it still holds the 8 from before them.
    EXPECT_EQ(Eval("t:GetValue()"), "n=1:8");

    // A value whose object is gone passes the type test but converts to no object.
    gctest::CollectValueNow(L, "t");
    EXPECT_FALSE(Run("t:GetValue()"));
    EXPECT_NE(m_strError.find("invalid 'self' in function 'GetValue'"), std::string::npos) << m_strError;
    // The type test's own text must be absent, which shows that the value passed it and failed
    // only at the conversion to an object.
    EXPECT_EQ(m_strError.find("#ferror"), std::string::npos);
    EXPECT_EQ(Eval("t:Peek()"), "n=0");
    EXPECT_EQ(lua_gettop(L), 0);
}

// The same three-number method tested and read in one step, and by the general test then reads.
static int ThingThree(lua_State* L)
{
    ScriptMethodFrame frame(L, "CThing", "Three");
    double numbers[3];
    // The array starts unset. A failed test raises an error instead of returning, so the loop
    // below sees only numbers that were filled in.
    frame.TestedSelfNumbers<Thing>(numbers);
    ScriptResults out(L);
    for (double n : numbers) out.Number(n);
    return out.Count();
}

static int ThingThreeTested(lua_State* L)
{
    // Gives the name "Three" although it is registered as ThreeTested. Error texts contain the
    // function's name, so with its own name every failing call would differ from the other form.
    ScriptMethodFrame frame(L, "CThing", "Three");
    frame.TestedSelf<Thing>({kMethodNumber, kMethodNumber, kMethodNumber});
    ScriptResults out(L);
    // Self is at index 1, so the three numbers are at 2 to 4.
    for (int index = 2; index <= 4; ++index) out.Number(frame.ArgNumber(index));
    return out.Count();
}

// Every self and every argument list of up to four values from a pool of numbers, numeric and
// other strings, nil and other types: both forms give the same values or the same error text.
TEST_F(ScriptBinding, NumbersReadInOneStepMatchTheGeneralTestOnEveryArgumentList)
{
    const ScriptFuncEntry methods[] = {{"new", ThingNew}, {"Three", ThingThree}, {"ThreeTested", ThingThreeTested}};
    RegisterScriptClass(L, "CThing", "", nullptr, methods);
    ASSERT_TRUE(Run("t = CThing:new(); dead = CThing:new()")) << m_strError;
    gctest::CollectValueNow(L, "dead");
    // The walk builds argument lists depth first and calls both forms with each self. NIL stands
    // in for nil because ipairs would stop at a real one, and unpack gets the explicit count n so
    // that trailing nils are passed too. pcall turns an error into a result, and tostring makes
    // results joinable. At most five differences are kept, to keep the message short.
    ASSERT_TRUE(Run(R"(
        local NIL = {}
        local pool = {0, -1.5, 1e308, '0', '0x10', ' 7 ', 'abc', '', true, {}, NIL}
        local selves = {t, dead, CThing, 5}
        local function outcome(f, self, args, n)
          local r = {pcall(f, self, unpack(args, 1, n))}
          for i = 1, #r do r[i] = tostring(r[i]) end
          return table.concat(r, '|')
        end
        compared, differing = 0, {}
        local args = {}
        local function walk(n, depth)
          for _, self in ipairs(selves) do
            local a = outcome(CThing.Three, self, args, n)
            local b = outcome(CThing.ThreeTested, self, args, n)
            compared = compared + 1
            if a ~= b and #differing < 5 then differing[#differing + 1] = a .. ' vs ' .. b end
          end
          if depth == 4 then return end
          for _, v in ipairs(pool) do
            if v == NIL then args[n + 1] = nil else args[n + 1] = v end
            walk(n + 1, depth + 1)
          end
          args[n + 1] = nil
        end
        walk(0, 0)
        differing = table.concat(differing, '; ')
    )")) << m_strError;
    // Eleven pool values in lists of 0 to 4 make 1 + 11 + 121 + 1331 + 14641 = 16105, times four
    // selves is 64420. A change to the pool, the selves or the depth changes this number.
    EXPECT_EQ(Eval("compared"), "n=1:64420");
    EXPECT_EQ(Eval("differing"), "n=1:");
    // Guards against both forms agreeing on a wrong answer: '0x10' reads as 16, and the spaces
    // around 7 are ignored.
    EXPECT_EQ(Eval("CThing.Three(t, '0x10', ' 7 ', -0.5)"), "n=3:16:7:-0.5");
    EXPECT_EQ(lua_gettop(L), 0);
}

static int SubThingNew(lua_State* L)
{
    ScriptMethodFrame frame(L, "CSubThing", "new");
    frame.Test({}, ScriptMethodFrame::CLASS_TABLE);
    ScriptResults out(L);
    ref_ptr<Thing> thing = new Thing();
    // The object is a plain Thing; only the class name given here makes the Lua value a CSubThing.
    out.Object(thing.get(), "CSubThing");
    return out.Count();
}

// A method knows its own class at once; every other self still gets the full test, so a value of
// a derived class is served and anything dressed as a value is refused.
TEST_F(ScriptBinding, MethodsServeDerivedValuesAndRefuseLookAlikes)
{
    const ScriptFuncEntry methods[] = {{"new", ThingNew}, {"SetValue", ThingSet}, {"GetValue", ThingGet}, {"Peek", ThingPeek}};
    RegisterScriptClass(L, "CThing", "", nullptr, methods);
    const ScriptFuncEntry subMethods[] = {{"new", SubThingNew}};
    // The class has only new of its own, so SetValue, GetValue and Peek reach its values through
    // the parent CThing.
    RegisterScriptClass(L, "CSubThing", "CThing", nullptr, subMethods);
    // Three selves are prepared: s is a real derived value, fake is a plain table with the
    // metatable of a CThing value, and other is a real CThing value whose metatable was exchanged
    // for the derived one.
    ASSERT_TRUE(Run("s = CSubThing:new(); s:SetValue(3, true); v = s:GetValue()\n"
                    "fake = setmetatable({}, debug.getmetatable(CThing:new()))\n"
                    "other = CThing:new(); debug.setmetatable(other, debug.getmetatable(CSubThing:new()))\n"))
        << m_strError;
    // SetValue(3, true) stored 6 through the derived value, and other is served as well, with the
    // 0 of an unset object.
    EXPECT_EQ(Eval("v, s:Peek(), other:GetValue()"), "n=3:6:6:0");
    for (const char* code : {"CThing.GetValue(fake)", "CThing.SetValue(fake, 1)", "CThing.GetValue(CThing)"}) {
        EXPECT_FALSE(Run(code)) << code;
        EXPECT_NE(m_strError.find("#ferror in function"), std::string::npos) << code << " -> " << m_strError;
        EXPECT_NE(m_strError.find("argument #1: 'CThing' expected."), std::string::npos) << code << " -> " << m_strError;
    }
    EXPECT_EQ(Eval("CThing.Peek(fake)"), "n=0");
    // newproxy(true) makes a userdata with a metatable of its own, so being a userdata is not
    // enough to count as a value.
    EXPECT_EQ(Eval("CThing.Peek(newproxy(true))"), "n=0");
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
