// The engine's script classes on a bare state, and class chains that would loop.
#include <gtest/gtest.h>

#include <string>

#include "luaex.h"
#include "support/LuaTestState.h"
#include "zeph.h"

namespace zephtest {
namespace {

TEST(LuaClasses, EngineClassesDeriveFromTheNodeAndNoClassBecomesItsOwnBase)
{
    lua_State* L = luaex_newstate();
    luaL_openlibs(L);
    luaex_open(L);
    ref_ptr<zeph::CNode> node = zeph::CreateNode();
    luaex_pushreferencesusertype(L, node.get(), "CEffect");
    luaex_pushreferencesusertype(L, node.get(), "CNode");
    EXPECT_TRUE(luaex_isusertype(L, 1, "CNode", 0, nullptr));
    EXPECT_FALSE(luaex_isusertype(L, 2, "CEffect", 0, nullptr));
    EXPECT_FALSE(luaex_isusertype(L, 2, "CRole", 0, nullptr));

    // "CNode" on a class that derives from it would close a loop: it is refused and logged.
    zeph::ClearEngineLog();
    luaex_module(L, nullptr, 0);
    luaex_beginmodule(L, nullptr);
    luaex_cclass(L, "CRole", "CRole", "CRole", nullptr);
    luaex_cclass(L, "CNode", "CNode", "CRole", nullptr);
    luaex_endmodule(L);
    EXPECT_TRUE(zeph::EngineLogContains("luaex: class CNode cannot take CRole as its base"));
    EXPECT_TRUE(zeph::EngineLogContains("luaex: class CRole cannot take CRole as its base"));
    EXPECT_FALSE(luaex_isusertype(L, 2, "CRole", 0, nullptr));
    lua_settop(L, 0);

    std::string error;
    ASSERT_TRUE(gctest::RunLua(L, "assert(CNode.Missing == nil and CRole.Missing == nil)\n"
                                  "assert(getmetatable(CRole) == CNode)\n",
                               error))
        << error;
    luaex_close(L);
    EXPECT_EQ(node->refCount(), 1);
}

}  // namespace
}  // namespace zephtest
