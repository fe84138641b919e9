// The connect-time probe of a game server against loopback listeners: the mean over a clock the
// test drives, the arguments that make no connect, the cap on attempts, and a server that never
// answers costing no more than the attempts' time limits.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "network/ServerProbe.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "win32_time.h"

namespace {

// The process's open descriptors, to see that every attempt's socket was closed.
int OpenDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

// The connects the listener has queued, each taken and closed.
int TakeQueued(const gctest::LoopbackSocket& listener)
{
    int taken = 0;
    for (int fd; (fd = listener.Accept(50)) >= 0; ++taken) close(fd);
    return taken;
}

class ServerProbe : public ::testing::Test {
protected:
    void TearDown() override { Win32ClearTestClock(); }

    // timeGetTime answers these values in turn, two per attempt.
    void DriveClock(std::vector<DWORD> values)
    {
        m_clock = std::move(values);
        m_next = 0;
        Win32SetTestClock([this] { return m_next < m_clock.size() ? m_clock[m_next++] : m_clock.back(); });
    }

    gctest::LoopbackSocket m_listener{SOCK_STREAM};
    std::vector<DWORD> m_clock;
    size_t m_next = 0;
};

TEST_F(ServerProbe, MeanOfTheConnectedAttemptsInWholeMilliseconds)
{
    struct Case {
        std::vector<DWORD> clock;
        uint32_t mean;
    };
    // The last case wraps the 32-bit clock between the start and the end of an attempt.
    const Case cases[] = {{{0, 10, 100, 111, 200, 213}, 11}, {{0, 10, 50, 60, 70, 81}, 10}, {{0xFFFFFFFBu, 4}, 9}};
    for (const Case& c : cases) {
        DriveClock(c.clock);
        const int before = OpenDescriptors();
        const auto mean = ProbeConnectTime("127.0.0.1", m_listener.Port(), static_cast<int32_t>(c.clock.size() / 2),
                                           BattleLinkSettings());
        ASSERT_TRUE(mean.has_value());
        EXPECT_EQ(*mean, c.mean);
        EXPECT_EQ(OpenDescriptors(), before);
        EXPECT_EQ(TakeQueued(m_listener), static_cast<int>(c.clock.size() / 2));
    }
}

TEST_F(ServerProbe, NoHostNoCountOrNoServerGiveNothing)
{
    const BattleLinkSettings settings;
    EXPECT_FALSE(ProbeConnectTime("", 0, 3, settings).has_value());
    EXPECT_FALSE(ProbeConnectTime("127.0.0.1", m_listener.Port(), 0, settings).has_value());
    EXPECT_FALSE(ProbeConnectTime("127.0.0.1", m_listener.Port(), -2, settings).has_value());
    EXPECT_EQ(TakeQueued(m_listener), 0);
    // The port may come with the host text; a refused connect counts nothing.
    EXPECT_TRUE(ProbeConnectTime(m_listener.HostPort(), 0, 1, settings).has_value());
    EXPECT_FALSE(ProbeConnectTime("127.0.0.1", gctest::RefusingPort(), 2, settings).has_value());
}

TEST_F(ServerProbe, AttemptsBeyondTheCapAreNotMadeAndSaySo)
{
    BattleLinkSettings settings;
    settings.probeMaxAttempts = 2;
    gctest::LogCapture log;
    EXPECT_TRUE(ProbeConnectTime("127.0.0.1", m_listener.Port(), 5, settings).has_value());
    EXPECT_EQ(TakeQueued(m_listener), 2);
    EXPECT_NE(log.Text().find("5 attempts asked, 2 made"), std::string::npos) << log.Text();
}

TEST_F(ServerProbe, AServerThatNeverAnswersCostsOnlyTheTimeLimits)
{
    gctest::UnansweredListener unanswered;
    ASSERT_TRUE(unanswered.Filled());
    BattleLinkSettings settings;
    settings.probeConnectTimeoutMs = 150;
    const auto start = std::chrono::steady_clock::now();
    // A connect still pending at the limit is a failed attempt, not one of no time.
    EXPECT_FALSE(ProbeConnectTime("127.0.0.1", unanswered.Port(), 3, settings).has_value());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(3 * 150));
    EXPECT_LT(elapsed, std::chrono::milliseconds(3 * 150 + 1000));
}

}  // namespace
