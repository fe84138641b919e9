// The lobby globals' argument rules: what each call sends to the library, or that it sends nothing.
#include "LobbyFixture.h"

// Runs Lua calls against a logged-in lobby and compares the requests the library layer recorded,
// and the values the calls returned, with the expected text. The first test takes a table of calls
// and empties the request record after each one, so a request cannot leak into the next case.
// Where the return value matters, the call is wrapped in rec('r', ...) and all those values are
// compared at the end. The second test covers LoginServer and the web login flag, where the number
// and kind of the Lua arguments decide the outcome.
TEST_F(LobbyFixture, ScriptCallsSendTheirRequestsOrNothing)
{
    struct Case {
        const char* call;
        std::string requests;
    };
    // Page 2 of size 10 becomes the range 11 to 20. Page 0, a negative size and size 16 return 0
    // and send nothing, while size 0 is still sent as the range 1 to 0. A third argument is sent
    // first, but with a fourth present a 1 is sent instead. The room number has 100000000 added: 5
    // gives 100000005, and 4294967295 wraps to 99999999.
    const Case cases[] = {
        {"rec('r', PlayerEnumRooms(2, 10))", "EnumRooms(1,11,20)"},
        {"rec('r', PlayerEnumRooms(1, 16))", ""},
        {"rec('r', PlayerEnumRooms(1, -1))", ""},
        {"rec('r', PlayerEnumRooms(0, 10))", ""},
        {"rec('r', PlayerEnumRooms(1, 0))", "EnumRooms(1,1,0)"},
        {"rec('r', PlayerEnumRooms(1, 10, 7))", "EnumRooms(7,1,10)"},
        {"rec('r', PlayerEnumRooms(1, 10, 7, 8))", "EnumRooms(1,1,10)"},
        {"rec('r', PlayerCreateRoom('n', 'p', 5, 1, 2, 3, 4, 5, 0.25))", "CreateRoom(n," + Mark("p") + ",100000005,1,1,3,4,5,0.25,1)"},
        // The sum wraps in 32 unsigned bits.
        {"rec('r', PlayerCreateRoom('n', 'p', 4294967295, 0, 0, 0, 0, 0, 0, 9))",
         "CreateRoom(n," + Mark("p") + ",99999999,0,0,0,0,0,0,9)"},
        {"PlayerSelectCamp(3) PlayerSelectCamp(-1) PlayerSelectCamp(2)", "SelectCamp(2)"},
        {"PlayerSetJudgeOption(0) PlayerSetJudgeOption(nil)", "SetJudgeOption(1) SetJudgeOption(0)"},
        {"ChangeQLOBRoleTitle(0) ChangeQLOBRoleTitle(3)", "ChangeTitle(3)"},
        {"CreateQLOBRole('', 1, 2) CreateQLOBRole('Ann', 1, 2)", "CreateRole(Ann,1,2)"},
        {"PlayerKickRoomUsers(0) PlayerSetGameReady(0.5) PlayerAddRobot(1)", "SetReady(0)"},
        {"PlayerSendRoomTalkMsg('hi')", ""},  // no current room
        {"QueryQLOBGameApp() PlayerQuerySelfInfo() PlayerQueryRoleQlobState()",
         "QueryValidGames() QuerySelfInfo() QueryRoleQlobState()"},
        {"PlayerStartGame() PlayerLoadMapComplete(2) PlayerOffLineRestore() PlayerOffLineDenyRestore()",
         "StartGame() LoadMapComplete(2) Restore() DenyRestore()"},
    };
    // Without the login every call would be refused, and the cases that expect no request would
    // prove nothing.
    LogIn();
    for (const Case& c : cases) {
        Lua(c.call);
        EXPECT_EQ(Requests(), c.requests) << c.call;
    }
    // There are nine values, one for each wrapped call: seven room listings, of which three are
    // refused, and two room creations.
    EXPECT_EQ(Calls(), "r:1 r:0 r:0 r:0 r:1 r:1 r:1 r:1 r:1");
}

TEST_F(LobbyFixture, LoginServerInitialisesAndStoresOnlyWithAServerName)
{
    // With four arguments the call returns nothing and does not open the library.
    EXPECT_EQ(Shown("LoginServer('a', 'b', 'c', 'd')"), "n=0");
    EXPECT_EQ(qlob::test::InitCount(), 0);
    EXPECT_EQ(Shown("LoginServer('a', 'b', '', 'd', 0)"), "n=0");
    EXPECT_EQ(qlob::test::InitCount(), 1);
    // The library was opened by the call before, so the count stays at 1 although this call
    // succeeds.
    EXPECT_EQ(Shown("LoginServer('a', 'b', 'c', 'd', 0)"), "n=1:1");
    EXPECT_EQ(qlob::test::InitCount(), 1);
    // The value is above the signed 32-bit maximum of 2147483647, so a signed conversion on the
    // way to Lua would show a negative number.
    State().m_uUserId = 4000000000u;
    EXPECT_EQ(Shown("GetAccountID()"), "n=1:4000000000");
    // Called without an argument, it means true.
    Lua("SetWebLogin()");
    EXPECT_EQ(Shown("IsWebLogin()"), "n=1:true");
    Lua("SetWebLogin(false)");
    EXPECT_EQ(Shown("IsWebLogin()"), "n=1:false");
    // In Lua the number 0 counts as true. The flag was false just before, so the change is
    // visible.
    Lua("SetWebLogin(0)");
    EXPECT_EQ(Shown("IsWebLogin()"), "n=1:true");
}
