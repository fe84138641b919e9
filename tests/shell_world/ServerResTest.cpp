// Resource files loaded in the background for the scripts: one event 100005 per file, entries
// polled off the list once ready, and loads that outlive their callback.
#include <string>
#include <vector>

#include "Ludrack/map/ServerRes.h"
#include "WorldFixture.h"
#include "core/SystemEventMgr.h"

namespace worldtest {
namespace {

// Integers and strings are kept apart, each in the order they came; how the two were mixed is not
// recorded.
struct Heard {
    std::vector<int> ints;
    std::vector<std::string> texts;
};

// The handler is a plain function without access to the fixture, so what it hears goes into one
// list shared by the tests and cleared in each SetUp.
std::vector<Heard>& Events()
{
    static std::vector<Heard> events;
    return events;
}

void Record(int, int, int count, const NativeEventArg* args)
{
    Heard heard;
    for (int i = 0; i < count; ++i) {
        if (args[i].m_nType == NativeEventArg::TYPE_INT) heard.ints.push_back(args[i].m_nValue);
        // The text sits in a fixed array, so the copy stops at its end even if no terminator is
        // found.
        if (args[i].m_nType == NativeEventArg::TYPE_STRING)
            heard.texts.emplace_back(args[i].m_szValue, strnlen(args[i].m_szValue, sizeof args[i].m_szValue));
    }
    Events().push_back(heard);
}

class ServerRes : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        StartEngine(false);
        Events().clear();
        SystemEventMgr::Instance()->RegisterNativeHandler(1, 100005, -1, &Record);
        WriteFile(Work("res/a.bin"), "a");
        WriteFile(Work("res/b.bin"), "b");
    }
    // Entries and the callback go before the event manager, so that no load is left to report
    // through a manager that is gone.
    void TearDown() override
    {
        DestroyServerResList();
        DestroyResouseCallback();
        SystemEventMgr::Destroy();
        WorldTest::TearDown();
    }
    static void Frame() { zeph::GetSystem()->Process(0); }
};

TEST_F(ServerRes, EachFileIsReportedAndTheEntryLeavesOnceAllAreReady)
{
    // Built by hand because one entry is to wait for two files. Once pushed, it belongs to the
    // list.
    auto* entry = new CServerResCallback();
    entry->m_nValue1 = 11;
    entry->m_nValue2 = -2;
    entry->SetScriptName("OnRes");
    entry->Load(String("res/a.bin"));
    entry->Load(String("res/b.bin"));
    std::list<CServerRes*>& list = GetServerResList();
    list.push_back(entry);

    PollServerResources(list);
    EXPECT_EQ(list.size(), 1u) << "nothing has arrived yet";
    EXPECT_TRUE(Events().empty());

    Frame();
    ASSERT_EQ(Events().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The leading number tells the outcome, 4 for a file that arrived and 5 for one that
        // failed. The entry's two values follow.
        EXPECT_EQ(Events()[i].ints, (std::vector<int>{4, 11, -2}));
        const std::string url = i == 0 ? "res/a.bin" : "res/b.bin";
        EXPECT_EQ(Events()[i].texts, (std::vector<std::string>{"OnRes", url}));
    }
    PollServerResources(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(ServerRes, AFailedFileIsReportedAndKeepsItsEntryWhileReadyOnesLeaveInOrder)
{
    std::list<CServerRes*>& list = GetServerResList();
    CServerRes* kept[2] = {};
    // Loads 0 and 2 succeed while 1 and 3 fail, so i / 2 puts the failing entries into slots 0 and
    // 1.
    for (int i = 0; i < 4; ++i) {
        CServerResCallback* entry = LoadServerResource(String(i % 2 ? "res/none.bin" : "res/a.bin"), i, 0, "");
        if (i % 2) kept[i / 2] = entry;
    }
    Frame();
    ASSERT_EQ(Events().size(), 4u);
    EXPECT_EQ(Events()[1].ints, (std::vector<int>{5, 1, 0}));
    PollServerResources(list);
    // A failed file never becomes ready, so polling leaves its entry in the list.
    EXPECT_EQ(list, (std::list<CServerRes*>{kept[0], kept[1]}));
}

TEST_F(ServerRes, UnknownResourcesAndLoadsOutlivingTheCallbackReachNothing)
{
    // No entry asked for this resource, so the callback finds nobody to report for, though the
    // state says loaded.
    ref_ptr<zeph::FileRes> stranger(new zeph::FileRes("res/a.bin", 2));
    GetResouseCallback()->OnResourceNotify(stranger.get(), zeph::RES_STATE_LOADED);
    EXPECT_TRUE(Events().empty());

    LoadServerResource(String("res/a.bin"), 1, 2, "Late");
    // Only the callback goes; the entry stays in the list, and the poll below still removes it.
    DestroyResouseCallback();  // "DestoryMap" while the load is pending
    Frame();
    EXPECT_TRUE(Events().empty());
    PollServerResources(GetServerResList());
    EXPECT_TRUE(GetServerResList().empty()) << "the file still arrived";
}

TEST_F(ServerRes, ShutdownDestroysPendingEntries)
{
    LoadServerResource(String("res/none.bin"), 1, 2, "Never");
    LoadServerResource(String("res/a.bin"), 1, 2, "Pending");
    Frame();
    // The list now holds one failed, one ready and one unfinished entry. The two events expected
    // below come from the first two.
    LoadServerResource(String("res/b.bin"), 1, 2, "Unfinished");
    DestroyServerResList();  // the leak check of the sanitiser build sees any entry left
    Frame();
    EXPECT_EQ(Events().size(), 2u) << "the unfinished load reports to nobody";
    EXPECT_TRUE(GetServerResList().empty());
}

}  // namespace
}  // namespace worldtest
