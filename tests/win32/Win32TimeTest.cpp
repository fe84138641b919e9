#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "windows.h"

namespace {

class Win32Time : public ::testing::Test {
protected:
    void TearDown() override
    {
        Win32ClearTestClock();
        Win32ClearTestWallClock();
    }
};

TEST_F(Win32Time, TestClockReplacesTheMillisecondCounterUntilCleared)
{
    DWORD now = 0xFFFFFFF0u;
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

TEST_F(Win32Time, WallClockGivesFileTimeAndLocalCalendarTime)
{
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        int64_t msSince1970;
        WORD year, month, day, hour, minute, second, ms, dayOfWeek;
    };
    const Case cases[] = {
        {0, 1970, 1, 1, 0, 0, 0, 0, 4},
        {3661007, 1970, 1, 1, 1, 1, 1, 7, 4},
        {1614834367089, 2021, 3, 4, 5, 6, 7, 89, 4},
    };
    for (const Case& c : cases) {
        Win32SetTestWallClock([&] { return c.msSince1970; });
        FILETIME ft {};
        GetSystemTimeAsFileTime(&ft);
        const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        EXPECT_EQ(ticks, 116444736000000000ull + static_cast<uint64_t>(c.msSince1970) * 10000u);

        SYSTEMTIME st {};
        GetLocalTime(&st);
        EXPECT_EQ(st.wYear, c.year);
        EXPECT_EQ(st.wMonth, c.month);
        EXPECT_EQ(st.wDay, c.day);
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek);
        EXPECT_EQ(st.wHour, c.hour);
        EXPECT_EQ(st.wMinute, c.minute);
        EXPECT_EQ(st.wSecond, c.second);
        EXPECT_EQ(st.wMilliseconds, c.ms);
    }
}

}  // namespace
