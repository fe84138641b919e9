/*
 * Gives each event id from 20017 to 20190 a script handler, logs in, and compares the events of
 * queued results row by row.
 */
#include "LobbyFeatureFixture.h"

#include "core/SystemEventMgr.h"

void LobbyFeatureFixture::SetUp()
{
    LobbyFixture::SetUp();
    Lua("for id = 20017, 20190 do local n = 'E' .. id; _G[n] = _G[n] or function(...) rec(id, ...) end end");
    for (int id = 20017; id <= 20190; ++id)
        SystemEventMgr::Instance()->RegisterHandler(id, -1, "E" + std::to_string(id));
    LogIn();
    // Reading empties the log before the test starts.
    Requests();
}

void LobbyFeatureFixture::ExpectRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        Deliver(row.result);
        EXPECT_EQ(Calls(), row.events) << row.name;
    }
}
