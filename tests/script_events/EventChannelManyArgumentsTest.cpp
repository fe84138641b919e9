// Events carrying far more arguments than a Lua stack has room for by default.
#include <string>

#include "ScriptFixture.h"
#include "core/SystemEventMgr.h"

namespace {

using EventChannelManyArguments = ScriptFixture;

TEST_F(EventChannelManyArguments, EveryArgumentArrivesInOrder)
{
    // Argument i must equal i, so a lost, repeated or swapped value turns inOrder false.
    ASSERT_TRUE(Run("function Many(...)\n"
                    "  local n, inOrder = select('#', ...), true\n"
                    "  for i = 1, n do inOrder = inOrder and select(i, ...) == i end\n"
                    "  rec(n, tostring(inOrder))\n"
                    "end\n"
                    "RegisterSystemEvent(7, 'Many')\n"));
    // Lua guarantees a C function 20 free stack slots, so 21 is the first count that needs more
    // room. Each firing consumes its arguments, so every count starts from none.
    for (int count : {21, 40, 300, 2000}) {
        ClearCalls();
        for (int i = 1; i <= count; ++i) SystemEventMgr::Instance()->PushArgInt(i);
        SystemEventMgr::Instance()->FireEvent(1, 7, -1);
        EXPECT_EQ(Calls(), std::to_string(count) + ":true") << count;
    }
}

}  // namespace
