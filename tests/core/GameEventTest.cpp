/*
 * Checks event dispatch by name, the ordering of string-keyed maps and integer formatting. Helper
 * events and arguments report through pointers to locals of the test: an event records the
 * reference count it sees, and destructors mark what was deleted. Those locals must therefore
 * outlive the set and the arguments.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/GameEvent.h"

namespace {

struct CountedArgs : GameEventArgs {
    explicit CountedArgs(bool* deleted) : GameEventArgs(3), m_pDeleted(deleted) {}
    ~CountedArgs() override { *m_pDeleted = true; }
    bool* m_pDeleted;
};

struct RecordingEvent : GameEvent {
    RecordingEvent(std::vector<int>* counts, int* deleted) : m_pCounts(counts), m_pDeleted(deleted) {}
    ~RecordingEvent() override { ++*m_pDeleted; }
    // The by-value parameter is itself a reference, so the count is taken while both it and the
    // caller's pointer are alive.
    void fire(ref_ptr<GameEventArgs> args) override { m_pCounts->push_back(args->refCount()); }
    std::vector<int>* m_pCounts;
    int* m_pDeleted;
};

}  // namespace

TEST(GameEventSet, FiresOnlyKnownNamesWhileNotMutedAndAlwaysReleasesArgs)
{
    std::vector<int> seen;
    int eventsDeleted = 0;
    {
        // The inner scope destroys the set before the final count of deleted events is read.
        GameEventSet set;
        set.addEvent("recv", new RecordingEvent(&seen, &eventsDeleted));
        struct Case {
            const char* name;
            bool muted;
            bool fires;
        } cases[] = {{"recv", false, true}, {"missing", false, false}, {"recv", true, false}, {"Recv", false, false}};
        for (const Case& c : cases) {
            bool argsDeleted = false;
            seen.clear();
            set.setMuted(c.muted);
            // The temporary pointer dies at the end of this statement, so the deletion flag can be
            // checked right after it, even when no handler ran.
            set.fireEvent(c.name, ref_ptr<GameEventArgs>(new CountedArgs(&argsDeleted)));
            EXPECT_EQ(seen.size(), c.fires ? 1u : 0u) << c.name << " muted " << c.muted;
            // The handler holds a reference of its own beside the caller's.
            if (c.fires) {
                EXPECT_EQ(seen[0], 2);
            }
            EXPECT_TRUE(argsDeleted) << c.name;
        }
        // Replacing an event deletes the old one.
        set.addEvent("recv", new RecordingEvent(&seen, &eventsDeleted));
        EXPECT_EQ(eventsDeleted, 1);
        set.addEvent("other", new RecordingEvent(&seen, &eventsDeleted));
    }
    // One event went when "recv" was replaced, and the two still held went with the set.
    EXPECT_EQ(eventsDeleted, 3);
}

TEST(StringMapFind, BytewiseOrderWithShorterPrefixFirst)
{
    StringMap<int> map;
    const char high[] = {'\xE4', 'a', 0};
    for (const char* key : {"b", "ab", "a", "B", high, "abc"}) map.emplace(String(key), 0);
    std::vector<std::string> order;
    for (const auto& entry : map) order.emplace_back(entry.first.c_str());
    // Unsigned bytes: 0xE4 sorts after every ASCII letter.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "abc", "b", high}));

    // The key already exists with value 0, so this overwrites that entry and the lookup must
    // return 7.
    map[String("ab")] = 7;
    auto it = StringMapFind(map, String("ab"));
    ASSERT_NE(it, map.end());
    EXPECT_EQ(it->second, 7);
    EXPECT_EQ(StringMapFind(map, String("AB")), map.end());
    EXPECT_EQ(StringMapFind(map, String()), map.end());
}

TEST(IntToStdString, FormatsSignedDecimal)
{
    EXPECT_EQ(IntToStdString(-42), "-42");
    EXPECT_EQ(IntToStdString(0), "0");
    EXPECT_EQ(IntToStdString(2147483647), "2147483647");
}
