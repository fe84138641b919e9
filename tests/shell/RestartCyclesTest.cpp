// Fifty starts and shutdowns of the game in one process: every start comes up and carries a
// message through the wire schema, and once the first starts have filled what stays for the
// process, later cycles leave no more heap in use, no descriptor and no thread behind them.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdio>
#include <string>

#include "ModuleHost.h"
#include "support/ProcessFigures.h"
#include "zeph_log.h"
#include "zeph_switch_record.h"

namespace {

constexpr int kCycles = 50;
// The cycles that may still fill what stays for the process (the log, the layer's tables).
constexpr int kSettlingCycles = 3;
// Room for the C library's own bookkeeping; the window class and brush each start once left
// behind came to about 250 bytes a cycle.
constexpr size_t kHeapSlack = 2 * 1024;

}  // namespace

TEST(ShellRestartCycles, FiftyStartsAndShutdownsLeaveNothingBehind)
{
    ModuleHost host;
    host.WriteGame();
    host.WriteFile("main_nopack.lua",
                   "function OnTestMessage(m) TestMessages = (TestMessages or 0) + 1 end\n"
                   "RegisterSystemEvent(5003, 9999, 'OnTestMessage')\n");
    gctest::ProcessFigures settled;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        ASSERT_NE(host.Init(true), nullptr);
        ASSERT_TRUE(host.Tick(2));
        ASSERT_EQ(host.GameUpMessages(), cycle);
        lua_State* L = host.Lua();
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(luaL_dostring(L, "SendProtoBufMsg({INFO = {'hi'}}, 9999)"), 0);
        ASSERT_EQ(host.LuaNumber("TestMessages"), 1);
        ASSERT_TRUE(host.Shutdown());
        // The layer's kept log lines and scene switches are rings of their own bound, not leaks.
        zeph::ClearSwitchCalls();
        zeph::ClearEngineLog();
        if (cycle == kSettlingCycles) settled = gctest::ProcessFigures();
    }
    const gctest::ProcessFigures last;
    std::printf("restart cycles: heap in use after cycle %d: %zu bytes, after cycle %d: %zu bytes\n",
                kSettlingCycles, settled.heap, kCycles, last.heap);
    // The sanitizers' allocator counts the bytes handed out; the C library's figure also moves
    // with its own free lists, so the plain build only reports it.
    if (gctest::kExactHeapFigure) {
        EXPECT_LE(last.heap, settled.heap + kHeapSlack);
    }
    EXPECT_EQ(last.descriptors, settled.descriptors);
    EXPECT_EQ(last.threads, settled.threads);
}
