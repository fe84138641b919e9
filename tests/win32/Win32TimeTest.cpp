/*
 * Checks the millisecond counter and the wall clock with replacement functions that return chosen
 * values, and the real counter after its replacement has been cleared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "windows.h"

namespace {

class Win32Time : public ::testing::Test {
protected:
    // Runs even after a failed assertion, so no installed function outlives the test locals it
    // refers to.
    void TearDown() override
    {
        Win32ClearTestClock();
        Win32ClearTestWallClock();
    }
};

TEST_F(Win32Time, TestClockReplacesTheMillisecondCounterUntilCleared)
{
    DWORD now = 0xFFFFFFF0u;
    // Captures now by reference, so adding to the variable moves the clock.
    Win32SetTestClock([&] { return now; });
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    now += 0x20u;  // wraps like the system counter; differences stay right
    EXPECT_EQ(timeGetTime(), 0x10u);
    EXPECT_EQ(static_cast<DWORD>(timeGetTime() - 0xFFFFFFF0u), 0x20u);

    Win32ClearTestClock();
    const DWORD a = timeGetTime();
    Sleep(5);
    const DWORD b = timeGetTime();
    EXPECT_GE(static_cast<DWORD>(b - a), 5u);
    EXPECT_LT(static_cast<DWORD>(b - a), 60000u);
}

TEST_F(Win32Time, WallClockGivesFileTime)
{
    for (const int64_t msSince1970 : {int64_t{0}, int64_t{3661007}, int64_t{1614834367089}}) {
        Win32SetTestWallClock([&] { return msSince1970; });
        FILETIME ft {};
        GetSystemTimeAsFileTime(&ft);
        const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        // File time counts units of 100 ns from 1601. The constant is the distance to 1970, and
        // each millisecond adds 10000 units: 3661007 ms adds 36610070000.
        EXPECT_EQ(ticks, 116444736000000000ull + static_cast<uint64_t>(msSince1970) * 10000u);
    }
}

}  // namespace
