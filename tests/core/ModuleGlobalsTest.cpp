#include <gtest/gtest.h>

#include <thread>

#include "core/ModuleGlobals.h"

// Everything made at load is in place before the first call into the module.
TEST(ModuleGlobals, ReadyAtLoadWithTheirInitialValues)
{
    EXPECT_TRUE(g_strNavigator.empty());
    EXPECT_TRUE(g_vecPathBuffer.empty());

    for (ModuleLock* lock : {&g_NetworkLock, &g_FogLock}) {
        // Initialised as recursive: the owner takes it twice, and once given back another
        // thread can take it.
        EnterCriticalSection(lock->Get());
        EnterCriticalSection(lock->Get());
        LeaveCriticalSection(lock->Get());
        LeaveCriticalSection(lock->Get());
        bool otherEntered = false;
        std::thread([&] {
            EnterCriticalSection(lock->Get());
            otherEntered = true;
            LeaveCriticalSection(lock->Get());
        }).join();
        EXPECT_TRUE(otherEntered);
    }
}
