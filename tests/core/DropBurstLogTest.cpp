// The bound's log: one line when a burst of drops starts and one summary when it ends, however
// many items the burst drops; a moved log tells its burst once.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/DropBurstLog.h"
#include "support/LogCapture.h"

namespace {

size_t CountLines(const std::string& text, const std::string& part)
{
    size_t lines = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++lines;
    return lines;
}

TEST(DropBurstLogTest, ABurstWritesOneLineAtItsStartAndOneSummaryAtItsEnd)
{
    gctest::LogCapture log;
    DropBurstLog drops(LOG_NETWORK, "test queue", "new items are dropped");
    drops.EndBurst();  // no burst yet: nothing to tell
    for (int i = 0; i < 95910; ++i) drops.Drop(4096);
    drops.Drop(4096, 90);
    EXPECT_TRUE(drops.InBurst());
    EXPECT_EQ(drops.DroppedInBurst(), 96000u);
    drops.EndBurst();
    drops.EndBurst();
    EXPECT_FALSE(drops.InBurst());
    drops.Drop(16);
    drops.Drop(16, 0);
    {
        DropBurstLog moved(std::move(drops));
        EXPECT_FALSE(drops.InBurst());
        EXPECT_EQ(moved.DroppedInAll(), 96001u);
    }  // the moved log ends the second burst; the emptied one has none left to tell
    drops.EndBurst();

    const std::string text = log.Text();
    EXPECT_EQ(CountLines(text, "test queue"), 4u) << text;
    EXPECT_EQ(CountLines(text, "NETWORK(ERR): test queue: at the bound of 4096, new items are dropped"), 1u) << text;
    EXPECT_EQ(CountLines(text, "test queue: burst at the bound of 4096 ended, 96000 dropped"), 1u) << text;
    EXPECT_EQ(CountLines(text, "test queue: at the bound of 16"), 1u) << text;
    EXPECT_EQ(CountLines(text, "test queue: burst at the bound of 16 ended, 1 dropped"), 1u) << text;
}

TEST(DropBurstLogTest, AssigningOverABurstEndsIt)
{
    gctest::LogCapture log;
    DropBurstLog kept(LOG_MAIN, "kept list", "the oldest are dropped");
    DropBurstLog other(LOG_MAIN, "other list", "the oldest are dropped");
    kept.Drop(8, 3);
    other.Drop(8);
    kept = std::move(other);
    EXPECT_EQ(kept.DroppedInBurst(), 1u);
    kept.EndBurst();
    const std::string text = log.Text();
    EXPECT_EQ(CountLines(text, "kept list: burst at the bound of 8 ended, 3 dropped"), 1u) << text;
    EXPECT_EQ(CountLines(text, "other list: burst at the bound of 8 ended, 1 dropped"), 1u) << text;
    EXPECT_EQ(CountLines(text, " dropped"), 4u) << text;
}

}  // namespace
