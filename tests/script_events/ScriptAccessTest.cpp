/*
 * Tests the layer between C++ and Lua: number conversion, running script files, class binding and
 * argument access. The number test needs no Lua state, while the others work on the fixture's
 * state and its ScriptControl. The class test binds two small classes, passes a counted object
 * into the script and follows its references until it is deleted. Several checks watch the stack
 * height, because a helper that leaves a value behind or takes one too many would upset its
 * caller.
 */
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>

#include "ScriptFixture.h"
#include "support/LuaTestState.h"

namespace {

// Adds one to an outside counter when destroyed, so a test can tell that the object is gone
// without touching it. The counter must outlive the object.
struct Probe : CReferenced {
    explicit Probe(int* deleted) : m_pDeleted(deleted) {}
    ~Probe() override { ++*m_pDeleted; }
    int* m_pDeleted;
};

using ScriptAccess = ScriptFixture;

TEST(ScriptNumber, ConversionToIntegersSaturates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are dropped towards zero and NaN becomes 0. Values out of range stop at the
    // nearest limit: 4294967295 fits 64 bits but gives INT_MAX in 32, and 9.3e18 is already above
    // the 64-bit maximum of about 9.22e18.
    const struct {
        double value;
        long long as64;
        int as32;
    } cases[] = {{0.0, 0, 0},
                 {-7.9, -7, -7},
                 {nan, 0, 0},
                 {inf, LLONG_MAX, INT_MAX},
                 {-inf, LLONG_MIN, INT_MIN},
                 {4294967295.0, 4294967295LL, INT_MAX},
                 {-2147483648.0, -2147483648LL, INT_MIN},
                 {9.3e18, LLONG_MAX, INT_MAX},
                 {-9.3e18, LLONG_MIN, INT_MIN}};
    for (const auto& c : cases) {
        EXPECT_EQ(luaex_numbertoint64(c.value), c.as64) << c.value;
        EXPECT_EQ(luaex_numbertoint(c.value), c.as32) << c.value;
    }
}

TEST_F(ScriptAccess, ScriptFilesReportMissingBrokenAndFailingScripts)
{
    EXPECT_FALSE(m_pControl->executeScriptFile(std::string(GC_BINARY_DIR) + "/no_such_script.lua", ""));
    EXPECT_NE(m_pControl->getLastError().find("cannot read script file"), std::string::npos);
    EXPECT_FALSE(Run("this is not lua"));
    EXPECT_FALSE(m_pControl->getLastError().empty());
    EXPECT_FALSE(Run("local function inner() error('deep failure') end\ninner()\n"));
    EXPECT_NE(m_pControl->getLastError().find("deep failure"), std::string::npos);
    EXPECT_NE(m_pControl->getLastError().find("stack traceback"), std::string::npos);
    EXPECT_TRUE(Run("value = 42"));
    // A successful run also clears the error text left by the failed one before it.
    EXPECT_TRUE(m_pControl->getLastError().empty());

    // The three-step form leaves the caller's stack as it was.
    lua_pushnumber(L, 1);
    const int top = lua_gettop(L);
    // The handler is pushed on top of the caller's value and its index returned. That index goes
    // to executeScriptFile_impl, and the handler must stay in place until cleanupErrorHandlerFunc
    // removes it.
    const int handler = m_pControl->initErrorHandlerFunc();
    EXPECT_EQ(handler, top + 1);
    const std::string path = std::string(GC_BINARY_DIR) + "/script_events_backslash.lua";
    std::ofstream(path) << "fromBackslash = true";
    std::string windowsPath = path;
    // Only the last separator is changed. Where a backslash is an ordinary file name character,
    // the file opens only if the path is converted first.
    windowsPath.replace(windowsPath.rfind('/'), 1, "\\");
    EXPECT_TRUE(m_pControl->executeScriptFile_impl(windowsPath, "", handler, lua_gettop(L)));
    m_pControl->cleanupErrorHandlerFunc();
    EXPECT_EQ(lua_gettop(L), top);
    lua_pop(L, 1);
    lua_getglobal(L, "fromBackslash");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

// A method as a binding would write it: argument 1 must be a CBase or a class derived from it, and
// nothing may follow. The cast is unchecked and relies on the test pushing only a Probe under
// these class names.
int GetName(lua_State* state)
{
    luaex_Error err;
    if (!luaex_isusertype(state, 1, "CBase", 0, &err) || !luaex_isnoobj(state, 2, &err)) {
        luaex_error(state, "#ferror in function 'GetName'.", &err);
    }
    auto* probe = static_cast<Probe*>(luaex_tousertype(state, 1, nullptr));
    luaex_pushstring(state, probe ? "probe" : "none");
    return 1;
}

int s_collected = 0;
// Gives back the reference that pushing the object into Lua took, and counts its runs so that a
// second release would be noticed.
int CountingCollector(lua_State* state)
{
    ++s_collected;
    if (CReferenced* object = luaex_toreferencesusertype(state, 1, nullptr)) object->unref();
    return 0;
}

TEST_F(ScriptAccess, ClassesFindBaseMethodsAndCheckTheirReceivers)
{
    luaex_usertype(L, "CBase");
    luaex_usertype(L, "CDerived");
    luaex_module(L, nullptr, 0);
    luaex_beginmodule(L, nullptr);
    luaex_cclass(L, "CBase", "CBase", "", nullptr);
    luaex_beginmodule(L, "CBase");
    luaex_function(L, "GetName", GetName);
    luaex_endmodule(L);
    // CDerived has no GetName of its own, so derived:GetName() has to find it through the base
    // named here. Only this class is given a collector.
    luaex_cclass(L, "CDerived", "CDerived", "CBase", CountingCollector);
    luaex_endmodule(L);
    EXPECT_EQ(lua_gettop(L), 0);

    int deleted = 0;
    s_collected = 0;
    Probe* probe = new Probe(&deleted);
    // The test's own reference keeps the object alive after Lua lets go, so its count can still be
    // read. The push below makes it 2.
    probe->ref();
    luaex_pushreferencesusertype(L, probe, "CDerived");
    luaex_setglobal(L, "derived");
    EXPECT_EQ(probe->refCount(), 2);
    // A plain memory block without a class, used as a receiver that must be refused.
    luaex_newuserdata(L, 16);
    luaex_setglobal(L, "block");

    // The last line shows that scripts read nil for __gc on both classes and on the object, so the
    // collector is not reachable from there.
    ASSERT_TRUE(Run("rec(derived:GetName())\n"
                    "rec(pcall(CBase.GetName, block))\n"
                    "rec(pcall(CBase.GetName, derived, 1))\n"
                    "rec(CBase.__gc, CDerived.__gc, derived.__gc)\n"));
    EXPECT_EQ(Calls(),
              "probe "
              "false:#ferror in function 'GetName'.\n     argument #1: 'CBase' expected. "
              "false:#ferror in function 'GetName'.\n     argument #2: '[no object]' expected. "
              "nil:nil:nil");

    lua_getglobal(L, "CBase");
    // The relation runs one way: a CDerived passes as a CBase, but the CBase table does not pass
    // as a CDerived.
    EXPECT_TRUE(luaex_isusertable(L, -1, "CBase", 0, nullptr));
    EXPECT_FALSE(luaex_isusertable(L, -1, "CDerived", 0, nullptr));
    lua_getglobal(L, "block");
    EXPECT_EQ(luaex_tousertype(L, -1, nullptr), nullptr);
    EXPECT_NE(luaex_touserdata(L, -1, nullptr), nullptr);
    lua_pop(L, 2);

    // The class's collector releases the value's reference; the interpreter's collection, run
    // twice on the value, frees nothing twice.
    gctest::CollectValueNow(L, "derived");
    gctest::CollectValueNow(L, "derived");
    ASSERT_TRUE(Run("derived = nil\n"));
    lua_gc(L, LUA_GCCOLLECT, 0);
    // One run of the collector after two forced collections and a full one. The count of 1 left is
    // the test's own reference, and dropping it deletes the object.
    EXPECT_EQ(s_collected, 1);
    EXPECT_EQ(probe->refCount(), 1);
    probe->unref();
    EXPECT_EQ(deleted, 1);
}

TEST_F(ScriptAccess, AbsentArgumentsAndDefaults)
{
    luaex_Error err;
    // Index 1 holds a number, 2 a numeric string and 3 a boolean; higher indexes are absent. Lua
    // converts between numbers and numeric strings, so 1 and 2 each pass as the other type.
    lua_pushnumber(L, 3);
    lua_pushstring(L, "7");
    lua_pushboolean(L, 1);
    EXPECT_TRUE(luaex_isnumber(L, 2, 0, &err));
    EXPECT_TRUE(luaex_isstring(L, 1, 0, &err));
    EXPECT_FALSE(luaex_isnumber(L, 3, 0, &err));
    EXPECT_EQ(err.index, 3);
    EXPECT_FALSE(luaex_isnumber(L, 9, 0, &err));
    // The third argument says whether an absent value is acceptable, which is the only difference
    // from the check above.
    EXPECT_TRUE(luaex_isnumber(L, 9, 1, &err));
    EXPECT_TRUE(luaex_isnoobj(L, 4, &err));
    EXPECT_FALSE(luaex_isnoobj(L, 3, &err));
    EXPECT_EQ(luaex_tonumber(L, 9, 5.0), 5.0);
    EXPECT_EQ(luaex_tonumber(L, 3, 5.0), 0.0);  // present but not a number: Lua's 0, not the default
    EXPECT_EQ(luaex_tonumber(L, 2, 5.0), 7.0);
    EXPECT_STREQ(luaex_tostring(L, 3, "dflt"), "dflt");
    EXPECT_STREQ(luaex_tostring(L, 1000, "dflt"), "dflt");
    EXPECT_EQ(luaex_toboolean(L, 9, 1), 1);
    EXPECT_EQ(luaex_type(L, 500), LUA_TNONE);
    // Raw access to a non-table is refused without touching the state.
    lua_pushnumber(L, 1);
    luaex_rawseti(L, 1, 1);
    // The pushed value is consumed although nothing is stored, taking the stack from four entries
    // back to three.
    EXPECT_EQ(lua_gettop(L), 3);
    luaex_rawgeti(L, 1, 1);
    // A refused read still pushes one value, nil, so callers can pop the same amount either way.
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
}

}  // namespace
