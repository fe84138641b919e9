// The current room's results, one row each: what the lobby state holds afterwards, the events the
// scripts get with their arguments, and the requests the lobby sends on.
#include <cstdio>

#include "LobbyFixture.h"
#include "core/SystemEventMgr.h"

namespace {
using qlob::IZorvUserHandler;
// The leading zero byte is part of the check: a room text that dropped padding would not begin
// with the 00ABCDEF that Summary prints from the first eight characters.
const qlob::SGuid kRoom = {0x00ABCDEFu, 0x0102, 0x0A0B, {0xF0, 1, 2, 3, 4, 5, 6, 0xFF}};
// EnterTheRoom never lists this room, so the rows that use it name a room the lobby does not hold
// in its list. Its first eight digits, 11111111, cannot be confused with those of kRoom.
const qlob::SGuid kOtherRoom = {0x11111111u, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
constexpr uint32_t kSelf = 11;
constexpr uint32_t kOther = 12;

// A test calls EnterTheRoom, delivers one or more library results through Deliver, then compares
// Summary with the expected state, and Calls and Requests with the expected traffic. All expected
// texts are relative to the state that EnterTheRoom leaves.
class LobbyRoomResults : public LobbyFixture {
protected:
    // The row loop below also calls this by hand, so the extra handlers are defined and registered
    // again for each fresh lobby. The common setup has to run first, because the loop here already
    // uses Lua and the event manager.
    void SetUp() override
    {
        LobbyFixture::SetUp();
        // The events the common fixture does not listen to.
        for (int id : {20030, 20069, 20070, 20071, 20072, 20146, 20150}) {
            // For 20030 this yields a Lua function E20030 that passes its own event number and all
            // its arguments to rec. That is why Calls shows "20030" for an event without arguments
            // and "20150:t:7:3" for one with three.
            const std::string name = "E" + std::to_string(id);
            Lua(name + " = function(...) rec(" + std::to_string(id) + ", ...) end");
            SystemEventMgr::Instance()->RegisterHandler(id, -1, name);
        }
    }

    // A room of two: the local user (camp 0, not ready) and its owner (camp 1, ready).
    void EnterTheRoom()
    {
        // Requests are refused before the login, and results are not pumped, so this has to come
        // before the deliveries below.
        LogIn();
        // The id is written straight into the state, so that user 11 in the list delivered below
        // is the local user. Results that carry no user id, such as OnSelectCamp(0), then change
        // that entry.
        State().m_uUserId = kSelf;
        qlob::SZorvRoomInfo listed;
        listed.guid = kRoom;
        listed.maxUsers = 6;
        listed.seatsPerSide = 3;
        listed.name = u"Room";
        listed.ownerName = u"Owner";
        Deliver([&](IZorvUserHandler& h) { h.OnEnumRooms(0, 0, 0, &listed, 1); });
        // The current room is set by hand instead of through EnterRoom, so the rows do not depend
        // on how entering works.
        State().m_currentRoom = kRoom;
        qlob::SZorvUserInfo_EnumUser self, owner;
        self.userId = kSelf;
        self.name = u"Me";
        self.camp = 0;
        self.ready = 0;
        owner.userId = kOther;
        owner.name = u"Owner";
        owner.camp = 1;
        owner.ready = 1;
        const qlob::SUserInfo_EnumUser* users[] = {&self, &owner};
        Deliver([&](IZorvUserHandler& h) { h.OnEnumRoomUsers(0, users, 2, 1); });
        State().m_strEnteringRoomKey = RoomKeyText(kRoom);
        // Calls and Requests hand over what was recorded and start afresh. Dropping both here
        // means a row sees only what its own result caused, not the traffic of logging in and
        // entering.
        Calls();
        Requests();
    }

    // owner, current room, listed rooms, judge option, camp counts, then each user as camp/previous/ready.
    std::string Summary()
    {
        // The whole state becomes one line, so a row can check with a single comparison that
        // nothing else moved. User 12 in camp 1, with previous camp 1 and ready, prints as
        // "12:1/1/1".
        const CLobbyState& s = State();
        char text[160];
        // The temporary string behind c_str() lives until the end of this full expression, so the
        // pointer is valid while snprintf reads it. Storing the pointer in a variable first would
        // leave it dangling.
        std::snprintf(text, sizeof text, "owner=%u room=%s list=%zu judge=%u camps=%u,%u,%u", s.m_uOwnerId,
                      s.m_currentRoom ? RoomKeyText(*s.m_currentRoom).substr(0, 8).c_str() : "-",
                      s.m_roomList.size(), s.m_uJudgeOption, s.m_campCounts[0], s.m_campCounts[1],
                      s.m_campCounts[2]);
        // The text has to be copied out before the loop, which writes each user into the same
        // buffer.
        std::string out = text;
        for (const _roomuserinfo& user : s.m_roomUsers) {
            std::snprintf(text, sizeof text, " %u:%d/%d/%d", user.m_uUserId, user.m_nCamp, user.m_nPrevCamp,
                          user.m_bReady);
            out += text;
        }
        return out;
    }
};

// This is the state EnterTheRoom leaves: one listed room, one user in each of the first two camps,
// and only user 12 ready. If EnterTheRoom changes, this line and the expected states in the table
// have to follow.
const char* const kBefore = "owner=12 room=00ABCDEF list=1 judge=0 camps=1,1,0 11:0/0/0 12:1/1/1";
}  // namespace

TEST_F(LobbyRoomResults, EachResultSetsTheRoomAndTellsTheScripts)
{
    // The order of use is before, result, then the three comparisons. A library result often
    // carries only a code, so the value it confirms has to be in the state already:
    // OnSelectCamp(0) moves the local user to the m_nRequestedCamp that before has set.
    struct Row {
        const char* what;
        std::function<void(CLobbyState&)> before;  // what the scripts asked for earlier
        qlob::test::Result result;
        // The comparison is with kBefore itself, not with the state after before has run. The row
        // "another owner" first sets owner 99 and still expects owner=12, which proves that the
        // result wrote the owner. In the same way the 20150 row proves that the event puts the
        // judge option back to 0.
        const char* state;  // nullptr: as before
        const char* events;
        const char* requests;
    };
    // For results that need no earlier request, either because they carry their values themselves
    // or because they only report a code.
    const auto none = [](CLobbyState&) {};
    // In event 20020 the last three arguments are the camp counts: when user 11 moves from camp 0
    // to camp 1 they become 0:2:0, and the user reads 1/0/0 because the old camp is kept as the
    // previous one. Leaving and closing clear owner, room and list but keep the users and counts.
    // Becoming owner sends SetReady(1), while a change to another owner sends nothing. Event 20021
    // follows a ready change only when both users are ready.
    const Row rows[] = {
        {"left the room", none, [](IZorvUserHandler& h) { h.OnLeaveRoom(0); },
         "owner=0 room=- list=0 judge=0 camps=1,1,0 11:0/0/0 12:1/1/1", "20024:0", ""},
        {"leaving refused", none, [](IZorvUserHandler& h) { h.OnLeaveRoom(2); }, nullptr, "20024:2", ""},
        {"room closed", none, [](IZorvUserHandler& h) { h.OnRoomClosed(); },
         "owner=0 room=- list=0 judge=0 camps=1,1,0 11:0/0/0 12:1/1/1", "20030", ""},
        {"camp chosen", [](CLobbyState& s) { s.m_nRequestedCamp = 1; },
         [](IZorvUserHandler& h) { h.OnSelectCamp(0); },
         "owner=12 room=00ABCDEF list=1 judge=0 camps=0,2,0 11:1/0/0 12:1/1/1", "20020:12:2:0:0:2:0 10018", ""},
        {"camp full", [](CLobbyState& s) { s.m_nRequestedCamp = 1; }, [](IZorvUserHandler& h) { h.OnSelectCamp(6); },
         nullptr, "10018:阵营选择:所选阵营人数已满:1", ""},
        {"camp invalid", [](CLobbyState& s) { s.m_nRequestedCamp = 1; },
         [](IZorvUserHandler& h) { h.OnSelectCamp(3); }, nullptr, "10018", ""},
        {"another user's camp: recount", none, [](IZorvUserHandler& h) { h.OnRoomUserCampChanged(kOther, 2); },
         "owner=12 room=00ABCDEF list=1 judge=0 camps=1,0,1 11:0/0/0 12:2/1/1", "20020:12:2:0:1:0:1", ""},
        {"ready: everyone is", [](CLobbyState& s) { s.m_bRequestedReady = 1; },
         [](IZorvUserHandler& h) { h.OnSetReady(0); },
         "owner=12 room=00ABCDEF list=1 judge=0 camps=1,1,0 11:0/0/1 12:1/1/1", "20020:12:2:0:1:1:0 20021", ""},
        {"unready", [](CLobbyState& s) { s.m_bRequestedReady = 0; }, [](IZorvUserHandler& h) { h.OnSetReady(0); },
         nullptr, "20020:12:2:0:1:1:0", ""},
        {"ready refused", [](CLobbyState& s) { s.m_bRequestedReady = 1; },
         [](IZorvUserHandler& h) { h.OnSetReady(2); }, nullptr, "", ""},
        {"another user unready", none, [](IZorvUserHandler& h) { h.OnRoomUserReady(kOther, false); },
         "owner=12 room=00ABCDEF list=1 judge=0 camps=1,1,0 11:0/0/0 12:1/1/0", "20020:12:2:0:1:1:0", ""},
        {"the last user ready", none, [](IZorvUserHandler& h) { h.OnRoomUserReady(kSelf, true); },
         "owner=12 room=00ABCDEF list=1 judge=0 camps=1,1,0 11:0/0/1 12:1/1/1", "20020:12:2:0:1:1:0 20021", ""},
        {"judge option set", [](CLobbyState& s) { s.m_bJudgeOptionWanted = 1; },
         [](IZorvUserHandler& h) { h.OnSetJudgeOption(0); },
         "owner=12 room=00ABCDEF list=1 judge=1 camps=1,1,0 11:0/0/0 12:1/1/1", "20022:1", ""},
        {"judge option refused", [](CLobbyState& s) { s.m_bJudgeOptionWanted = 1; },
         [](IZorvUserHandler& h) { h.OnSetJudgeOption(1); }, nullptr, "", ""},
        {"judge option outside a room",
         [](CLobbyState& s) {
             s.m_bJudgeOptionWanted = 1;
             // With no current room a successful answer is dropped: the option stays 0 although 1
             // was wanted, and the scripts get no event.
             s.m_currentRoom.reset();
         },
         [](IZorvUserHandler& h) { h.OnSetJudgeOption(0); },
         "owner=12 room=- list=1 judge=0 camps=1,1,0 11:0/0/0 12:1/1/1", "", ""},
        {"judge option changed", none, [](IZorvUserHandler& h) { h.OnJudgeOptionChanged(7); },
         "owner=12 room=00ABCDEF list=1 judge=1 camps=1,1,0 11:0/0/0 12:1/1/1", "20022:1", ""},
        {"judge option cleared", [](CLobbyState& s) { s.m_uJudgeOption = 1; },
         [](IZorvUserHandler& h) { h.OnJudgeOptionChanged(0); }, nullptr, "20022:0", ""},
        {"the local user owns the room", none, [](IZorvUserHandler& h) { h.OnRoomOwnerChanged(kSelf); },
         "owner=11 room=00ABCDEF list=1 judge=0 camps=1,1,0 11:0/0/0 12:1/1/1", "20021", "SetReady(1)"},
        {"owner 0 is the local user", none, [](IZorvUserHandler& h) { h.OnRoomOwnerChanged(0); },
         "owner=11 room=00ABCDEF list=1 judge=0 camps=1,1,0 11:0/0/0 12:1/1/1", "20021", "SetReady(1)"},
        {"another owner", [](CLobbyState& s) { s.m_uOwnerId = 99; },
         [](IZorvUserHandler& h) { h.OnRoomOwnerChanged(kOther); }, nullptr, "20021", ""},
        {"pursued without a password", [](CLobbyState& s) { s.m_currentRoom.reset(); },
         [](IZorvUserHandler& h) { h.OnPursueToEnter(&kOtherRoom, nullptr); },
         "owner=12 room=11111111 list=1 judge=0 camps=1,1,0 11:0/0/0 12:1/1/1", "",
         "EnterRoom(11111111222233330404040404040404,null)"},
        {"pursued with a password", [](CLobbyState& s) { s.m_currentRoom.reset(); },
         [](IZorvUserHandler& h) { h.OnPursueToEnter(&kOtherRoom, u"需要密码"); },
         "owner=12 room=- list=1 judge=0 camps=1,1,0 11:0/0/0 12:1/1/1", "20149:需要密码", ""},
        {"kick done", none, [](IZorvUserHandler& h) { h.OnKickRoomUser(0); }, nullptr, "20020:12:2:0:1:1:0",
         "EnumerateRoomUsers()"},
        {"kick refused", none, [](IZorvUserHandler& h) { h.OnKickRoomUser(3); }, nullptr, "", ""},
        {"created, result past the list", none, [](IZorvUserHandler& h) { h.OnCreateRoom(9, &kOtherRoom); },
         nullptr, "20018:6", ""},
        {"invitation sent", none, [](IZorvUserHandler& h) { h.OnInviteToEnter(4); }, nullptr, "20146:4", ""},
        {"event 20150", [](CLobbyState& s) { s.m_uJudgeOption = 1; },
         [](IZorvUserHandler& h) { h.OnEvent20150(u"t", 3, 7); }, nullptr, "20150:t:7:3", ""},
        {"event 20069", none, [](IZorvUserHandler& h) { h.OnEvent20069(-5); }, nullptr, "20069:-5", ""},
        {"event 20070", none, [](IZorvUserHandler& h) { h.OnEvent20070(kOther, 65535); }, nullptr,
         "20070:12:65535", ""},
        {"event 20071", none, [](IZorvUserHandler& h) { h.OnEvent20071(1, -2, 3); }, nullptr, "20071:1:-2:3", ""},
        {"event 20072", none, [](IZorvUserHandler& h) { h.OnEvent20072(3, -4); }, nullptr, "20072:3:-4", ""},
    };
    // EXPECT is used throughout, so a failing row does not stop the others, and its what text
    // names it in the output.
    for (const Row& row : rows) {
        // The address comparison picks out the first row, which uses the lobby the test framework
        // has already set up. The framework also tears down the last one, so SetUp and TearDown
        // stay paired.
        if (&row != rows) {  // every row starts from a fresh lobby
            TearDown();
            SetUp();
        }
        EnterTheRoom();
        // This has to follow EnterTheRoom, which sets the current room and the user list. Run
        // earlier, a row's m_currentRoom.reset() would be overwritten.
        row.before(State());
        Deliver(row.result);
        EXPECT_EQ(Summary(), row.state ? row.state : kBefore) << row.what;
        // Calls are compared in order, so "20020:12:2:0:1:1:0 20021" also demands that the room
        // update arrives before 20021.
        EXPECT_EQ(Calls(), row.events) << row.what;
        EXPECT_EQ(Requests(), row.requests) << row.what;
    }
}

// The pursued room's key is what the scripts enter through, with or without a password.
TEST_F(LobbyRoomResults, PursuingNamesTheRoomToEnter)
{
    // Unlike the two pursuit rows in the table, this test leaves the local user in kRoom while the
    // pursuit arrives.
    EnterTheRoom();
    Deliver([](IZorvUserHandler& h) { h.OnPursueToEnter(&kOtherRoom, u"x"); });
    // EnterTheRoom stored the key of kRoom here, so a match with kOtherRoom shows that the pursuit
    // replaced it.
    EXPECT_EQ(State().m_strEnteringRoomKey, RoomKeyText(kOtherRoom));
    // This is an ASSERT because the next line dereferences the optional, which would be undefined
    // if it were empty.
    ASSERT_TRUE(State().m_pursuedRoom.has_value());
    EXPECT_EQ(RoomKeyText(*State().m_pursuedRoom), RoomKeyText(kOtherRoom));
}
