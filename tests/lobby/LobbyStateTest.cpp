// The lobby state's life: the library opened once, the login, the request convention, the pump's
// gating and the order of destruction.
#include <atomic>
#include <cstddef>
#include <functional>

#include "FreedBlocks.h"
#include "LobbyFixture.h"
#include "lobby/LoginThread.h"
#include "support/LogCapture.h"

namespace {

// Pairs a member call with the exact text it must leave in the record, so one table serves both
// the refused and the forwarded runs.
struct RequestCase {
    std::string expected;  // the operation and its arguments as the layer records them
    std::function<int(CLobbyState&)> call;
};

// Every byte of the last two thirds differs from its neighbours, so a swapped byte would show in
// the text 0102A0B0030405060708090A0B0C0D0E.
const qlob::SGuid kGuid = {0x0102A0B0u, 0x0304, 0x0506, {7, 8, 9, 10, 11, 12, 13, 14}};

// The table is built on the first call and shared afterwards, so repeated runs use the same
// entries.
const std::vector<RequestCase>& Cases()
{
    // The arguments are not always passed on as given: EnumRooms(11, 20, 1) is recorded as
    // EnumRooms(1,11,20), and the 9 given to CreateRoom is sent as 1. The value 0.5 is exact in a
    // float, so its text cannot pick up rounding digits.
    static const std::vector<RequestCase> cases = {
        {"QueryValidGames()", [](CLobbyState& s) { return s.QueryValidGames(); }},
        {"GetRoleState()", [](CLobbyState& s) { return s.GetRoleState(); }},
        {"CreateRole(Ann,3,-4)", [](CLobbyState& s) { return s.CreateRole("Ann", 3, -4); }},
        {"CheckNickName(Bo)", [](CLobbyState& s) { return s.CheckNickName("Bo"); }},
        {"ChangeSelfNickName(Cy)", [](CLobbyState& s) { return s.ChangeSelfNickName("Cy"); }},
        {"ChangeTitle(12)", [](CLobbyState& s) { return s.ChangeTitle(12); }},
        {"ChangeUnderwrite(hi)", [](CLobbyState& s) { return s.ChangeUnderwrite("hi"); }},
        {"EnumTitles()", [](CLobbyState& s) { return s.EnumTitles(); }},
        {"QuerySelfInfo()", [](CLobbyState& s) { return s.QuerySelfInfo(); }},
        {"QueryRoleInfo(77)", [](CLobbyState& s) { return s.QueryRoleInfo(77); }},
        {"QueryRoleQlobState()", [](CLobbyState& s) { return s.QueryRoleQlobState(); }},
        {"CreateRoom(R," + LobbyFixture::Mark("pw") + ",100000005,2,1,5,1,6,0.5,1)",
         [](CLobbyState& s) { return s.CreateRoom("R", SecretText("pw"), 100000005, 2, 9, 5, 1, 6, 0.5f, 1); }},
        {"EnumRooms(1,11,20)", [](CLobbyState& s) { return s.EnumRooms(11, 20, 1); }},
        {"EnterRoom(0102A0B0030405060708090A0B0C0D0E,null)", [](CLobbyState& s) { return s.EnterRoom(kGuid, nullptr); }},
        {"LeaveRoom()", [](CLobbyState& s) { return s.LeaveRoom(); }},
        {"Kick(5)", [](CLobbyState& s) { return s.KickRoomUser(5); }},
        {"InviteToEnter(6)", [](CLobbyState& s) { return s.InviteToEnter(6); }},
        {"PursueToEnter(8)", [](CLobbyState& s) { return s.PursueToEnter(8); }},
        {"SetReady(1)", [](CLobbyState& s) { return s.SetReady(true); }},
        {"SetJudgeOption(0)", [](CLobbyState& s) { return s.SetJudgeOption(false); }},
        {"SelectCamp(2)", [](CLobbyState& s) { return s.SelectCamp(2); }},
        {"AddRobot(0102A0B0030405060708090A0B0C0D0E,3)", [](CLobbyState& s) { return s.AddRobot(kGuid, 3); }},
        {"StartGame()", [](CLobbyState& s) { return s.StartGame(); }},
        {"LoadMapComplete(4)", [](CLobbyState& s) { return s.LoadMapComplete(4); }},
        {"Restore()", [](CLobbyState& s) { return s.OffLineRestore(); }},
        {"DenyRestore()", [](CLobbyState& s) { return s.OffLineDenyRestore(); }},
        {"EnterRoom(0102A0B0030405060708090A0B0C0D0E," + LobbyFixture::Mark("pw") + ")",
         [](CLobbyState& s) {
             // EnterRoom takes the password by pointer, with nullptr for none, so this case needs
             // a named object that outlives the call.
             const SecretText password("pw");
             return s.EnterRoom(kGuid, &password);
         }},
    };
    return cases;
}

}  // namespace

// A request returns 1 when the library accepts it and 0 otherwise. The 0 has two causes, told
// apart here by the record: without the platform objects nothing is sent, while a refusal by the
// library comes after the request was sent.
TEST_F(LobbyFixture, RequestsAreRefusedWithoutThePlatformObjectsAndForwardedInOrderWithThem)
{
    // Only the library is opened here. Without a login there is no user or social object yet.
    State().Init();
    for (const RequestCase& c : Cases()) {
        EXPECT_EQ(c.call(State()), 0) << c.expected;
    }
    // One check after the loop is enough, because no case may have left anything in the record.
    EXPECT_EQ(Requests(), "");

    LogIn();
    // The refusing run still expects each request in the record, since the answer does not change
    // what is sent.
    for (bool accept : {true, false}) {
        qlob::test::SetAccept(accept);
        for (const RequestCase& c : Cases()) {
                EXPECT_EQ(c.call(State()), accept ? 1 : 0) << c.expected;
            // Reading the record inside the loop ties each text to its own call and empties it for
            // the next one.
            EXPECT_EQ(Requests(), c.expected);
        }
    }
}

// After the release the user object is still there, so a request has to be checked against the
// object it really uses.
TEST_F(LobbyFixture, RequestsNeedingTheSocialObjectAreRefusedAfterItsRelease)
{
    LogIn();
    Lua("ReleaseQlobZorvUser()");
    EXPECT_EQ(qlob::test::ReleaseCount(), 1);
    EXPECT_EQ(State().QueryValidGames(), 0);
    EXPECT_EQ(State().QuerySelfInfo(), 0);
    EXPECT_EQ(State().StartGame(), 1);  // the user object alone serves it
    // The two refused queries left no trace: only the request that was served is in the record.
    EXPECT_EQ(Requests(), "StartGame()");
}

// LoginServer opens the library first, so the Init that follows has to find it open and leave the
// count at 1.
TEST_F(LobbyFixture, InitOpensTheLibraryOnceAndLoginTakesBothObjects)
{
    Lua("LoginServer('a', 'b', '', 'd', 1)");
    State().Init();
    EXPECT_EQ(qlob::test::InitCount(), 1);
    LogIn();
    EXPECT_NE(State().m_pUser, nullptr);
    // The lobby keeps the same pointer the user object holds, not a second social object.
    EXPECT_EQ(State().m_pSocial, State().m_pUser->m_pSocial);
    EXPECT_EQ(qlob::test::LastLogin().type, 2u);
    EXPECT_EQ(qlob::test::LastLogin().uin, 7u);
    EXPECT_EQ(qlob::test::LastLogin().data, 9u);
}

// Bad arguments return 0. The host and port may appear in the log, but the first and last
// arguments of LoginLobby may not.
TEST_F(LobbyFixture, LoginRefusesBadArgumentsAndNeverLogsTheSessionValues)
{
    State().Init();
    // The capture has to exist before the first attempt, so that refused logins are searched for
    // the session values too.
    gctest::LogCapture log;
    EXPECT_EQ(State().LoginLobby(123456789, nullptr, 4000, 987654321), 0);
    EXPECT_EQ(State().LoginLobby(123456789, "127.0.0.1", 0, 987654321), 0);
    // Cut to 16 bits it would name port 4464 of the same host.
    EXPECT_EQ(State().LoginLobby(123456789, "127.0.0.1", 70000, 987654321), 0);
    EXPECT_EQ(State().LoginLobby(123456789, "127.0.0.1", 4000, 987654321), 1);
    // The text is taken once, after all four attempts, so each search below covers the refused
    // logins and the successful one.
    const std::string text = log.Text();
    EXPECT_NE(text.find("login param error"), std::string::npos) << text;
    EXPECT_NE(text.find("Login lobby server 127.0.0.1 port 4000"), std::string::npos) << text;
    EXPECT_NE(text.find("Login to Lobby platform OK!"), std::string::npos) << text;
    // These long numbers occur nowhere else in the test, so finding one in the log could only mean
    // that a session value was written.
    EXPECT_EQ(text.find("123456789"), std::string::npos) << text;
    EXPECT_EQ(text.find("987654321"), std::string::npos) << text;
    EXPECT_EQ(qlob::test::LastLogin().port, 4000u);
}

// Two conditions gate the pump, and each is tested alone: first enabled without a login, then
// logged in but disabled.
TEST_F(LobbyFixture, PumpRunsOnlyWhenEnabledAndLoggedIn)
{
    qlob::test::QueueResult([](qlob::IZorvUserHandler& h) { h.OnEvent20045(3); });
    State().PumpResults();  // not logged in
    // The count belongs to the library, so 0 means that the library was not even asked for
    // results.
    EXPECT_EQ(qlob::test::PumpCount(), 0);
    Lua("SetQLOBMessageHandle(0)");  // before the login: no effect
    EXPECT_TRUE(State().m_bPumpEnabled);

    LogIn();
    Lua("SetQLOBMessageHandle(0)");
    // The result is queued while the pump is off, so no event may reach the scripts yet.
    Deliver([](qlob::IZorvUserHandler& h) { h.OnEvent20045(3); });
    EXPECT_EQ(Calls(), "");
    Lua("SetQLOBMessageHandle(1)");
    // The result held back above is still queued and arrives now, which shows that switching the
    // pump off delays results and does not discard them.
    State().PumpResults();
    EXPECT_EQ(Calls(), "20045:0");
}

// The timeout is reported from inside the library's pump, which still has work to do on return.
// Releasing the social object there would pull it away from the running library, so the release
// has to wait.
TEST_F(LobbyFixture, LoginTimeoutReleasesTheSocialObjectOnlyAfterThePumpReturns)
{
    LogIn();
    qlob::test::QueueResult([](qlob::IZorvUserHandler& h) { h.OnLogin(4, 0); });
    // This second result sits behind the timeout in the same pump. It must still be handled, which
    // the event 20045 in the expected calls confirms.
    qlob::test::QueueResult([](qlob::IZorvUserHandler& h) { h.OnEvent20045(1); });
    State().PumpResults();
    EXPECT_EQ(qlob::test::GuardViolations(), 0);
    EXPECT_EQ(qlob::test::ReleaseCount(), 1);
    EXPECT_EQ(State().m_pSocial, nullptr);
    // Only the social object goes. The user object stays, but QueryValidGames needs the social
    // object and is refused below.
    EXPECT_NE(State().m_pUser, nullptr);
    EXPECT_EQ(Calls(), "20017:4 20045:0");
    EXPECT_EQ(State().QueryValidGames(), 0);
}

namespace {
// The handler cannot be swapped for a recording one, so its deletion is seen where its memory
// goes back: the library's counts at that moment tell what happened before it.
std::atomic<const void*> s_watched{nullptr};
// The value -1 means that the deletion was never seen, which no real count can equal.
std::atomic<int> s_releasesAtDelete{-1};
std::atomic<int> s_shutdownsAtDelete{-1};

// The observer is told of freed blocks in general, so it compares addresses and ignores all
// others. It only reads counters and stores numbers, and so allocates and frees nothing itself.
void NoteDelete(const void* block, size_t /*bytes*/)
{
    if (s_watched.load(std::memory_order_relaxed) != block) return;
    // The watch ends at the first match. A later block at the same address would otherwise
    // overwrite the counts, and the null also tells the test that the deletion happened.
    s_watched.store(nullptr, std::memory_order_relaxed);
    s_releasesAtDelete = qlob::test::ReleaseCount();
    s_shutdownsAtDelete = qlob::test::ShutdownCount();
}
}  // namespace

// The library may call the handler until it is shut down, so the handler has to be deleted last.
TEST_F(LobbyFixture, DestructionReleasesAndShutsDownBeforeTheHandlerGoes)
{
    LogIn();
    s_releasesAtDelete = s_shutdownsAtDelete = -1;
    // The address has to be read before Destroy, and before the observer is installed.
    s_watched = State().m_pHandler;
    SetFreedBlockObserver(NoteDelete);
    CLobbyState::Destroy();
    // The observer is removed straight after Destroy, so frees made by the checks below are not
    // watched.
    SetFreedBlockObserver(nullptr);
    // If this fails, the two counts below are still -1 and say nothing about the order.
    EXPECT_EQ(s_watched.load(), nullptr) << "the handler was not deleted";
    EXPECT_EQ(s_releasesAtDelete, 1) << "the social object must be released before the handler goes";
    EXPECT_EQ(s_shutdownsAtDelete, 1) << "the library must be shut down before the handler goes";
    EXPECT_EQ(qlob::test::GuardViolations(), 0);
}

namespace {
std::vector<WPARAM> s_posted;
void RecordPost(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/) { s_posted.push_back(wParam); }
}  // namespace

// The failed login is reported twice: by the return value -1, which differs from the 0 for bad
// arguments, and by a posted message whose text is fetched separately.
TEST_F(LobbyFixture, AFailedLibraryLoginPostsTheFailureForTheHandOff)
{
    // The list is shared by the whole file, so entries from an earlier run have to go first.
    s_posted.clear();
    LoginThread::Instance().SetResultPoster(RecordPost);
    State().Init();
    qlob::test::SetLoginFails(true);
    EXPECT_EQ(State().LoginLobby(7, "127.0.0.1", 4000, 9), -1);
    // LoginThread is a single shared instance, so the recorder is taken out before the checks and
    // does not stay active for later tests.
    LoginThread::Instance().SetResultPoster(nullptr);
    // Comparing the whole list demands exactly one post, with the value 1.
    EXPECT_EQ(s_posted, std::vector<WPARAM>{1});
    EXPECT_EQ(TakeLoginResultText(), "登陆平台服务器错误");
    // A failed login must leave neither object behind, since their presence is what lets requests
    // through.
    EXPECT_EQ(State().m_pUser, nullptr);
    EXPECT_EQ(State().m_pSocial, nullptr);
}
