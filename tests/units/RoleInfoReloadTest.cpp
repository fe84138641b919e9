// The role table read again: it holds the new file's roles only, every value from the new file.
#include <functional>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "UnitsFixture.h"

namespace unitstest {
namespace {

using RoleInfoReload = UnitsTest;

// Loads two roles, then a file with only one of them, and reads every value of both. Role 1001
// must fall back to its defaults, and 2002 must show the second file's numbers.
TEST_F(RoleInfoReload, ARoleMissingFromTheNewFileTakesEveryDefault)
{
    CGameObj::Instance()->m_fUnitScale = 1.0f;
    // Each key has its own number, and the second file uses 21 to 29, so a mixed-up key or a value
    // left from the first load shows in the result.
    const char* const kValues = "WarFogOpenRange=11\nWarFogOpenRange2=12\nCanSeeHeight=13\nBloodBarHeight=14\n"
                                "MoveAllFrame=15\nMoveFrameLength=16\nSelectEffectScale=17\nCommonEffectScale=18\n"
                                "FileSize=19\n";
    WriteIni("ini/RoleInfo.ini", std::string("[1001]\n") + kValues + "[2002]\n" + kValues);
    CRoleInfoMgr* table = GetRoleInfoMgr();
    ASSERT_TRUE(table->Load());
    WriteIni("ini/RoleInfo.ini", "[2002]\nWarFogOpenRange=21\nWarFogOpenRange2=22\nCanSeeHeight=23\n"
                                 "BloodBarHeight=24\nMoveAllFrame=25\nMoveFrameLength=26\nSelectEffectScale=27\n"
                                 "CommonEffectScale=28\nFileSize=29\n");
    ASSERT_TRUE(table->Load());

    // Getters that do not return a float are wrapped in a cast, so one comparison serves all rows.
    struct Row {
        const char* what;
        std::function<float(int64_t)> get;
        float first, kept;  // 1001 (now absent: the default) and 2002 (the new value)
    };
    const Row rows[] = {
        {"fog range by day", [&](int64_t r) { return table->GetWarFogOpenRange(r); }, 0, 21},
        {"fog range by night",
         [&](int64_t r) {
             // The day flag chooses between the two fog ranges and stays set in the table, so it
             // goes back to 1 before the other reads.
             table->SetDayTimeFlag(0);
             const float v = table->GetWarFogOpenRange(r);
             table->SetDayTimeFlag(1);
             return v;
         },
         0, 22},
        {"sight height", [&](int64_t r) { return table->GetCanSeeHeight(r); }, 0, 23},
        {"bar height", [&](int64_t r) { return table->GetBloodBarHeight(r); }, 100, 24},
        {"move frames", [&](int64_t r) { return static_cast<float>(table->GetMoveAllFrame(r)); }, 0, 25},
        {"move frame length", [&](int64_t r) { return static_cast<float>(table->GetMoveFrameLength(r)); }, 300, 26},
        {"select effect scale", [&](int64_t r) { return table->GetSelectEffectScale(r); }, 1, 27},
        {"common effect scale", [&](int64_t r) { return table->GetCommonEffectScale(r); }, 1, 28},
        {"file size", [&](int64_t r) { return table->GetFileSize(r); }, 0, 29},
    };
    // The defaults are not all 0: bar height falls back to 100, move frame length to 300 and both
    // effect scales to 1.
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(row.get(1001), row.first) << row.what;
        EXPECT_FLOAT_EQ(row.get(2002), row.kept) << row.what;
    }
}

}  // namespace
}  // namespace unitstest
