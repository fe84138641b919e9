// Routing of received battle frames by id, the lock-step gate, the world's parked frames and the
// native skill presentation, with real script handlers.
#include <cstdint>
#include <string>
#include <vector>

#include "DispatchFixture.h"
#include "Ludrack/world/GameObj.h"
#include "MsgGeneration.pb.h"
#include "network/CMessageParse.h"
#include "support/RecordingBattleSink.h"
#include "units/PlayerMgr.h"

namespace {

std::vector<uint8_t> ActionFrame(uint32_t user)
{
    MsgAction action;
    action.set_iduser(user);
    action.set_idspirit(2);
    action.set_action(MsgAction::actionWalk);
    return ProtoFrame(1010, action);
}

std::vector<uint8_t> DamageFrame(uint32_t frameNumber, uint32_t player = 3)
{
    MsgDamage damage;
    damage.set_framenum(frameNumber);
    damage.set_playerid(player);
    damage.set_skill(4);
    damage.set_effect(5);
    return ProtoFrame(10008, damage);
}

std::vector<uint8_t> MasterActionFrame(uint32_t frameNumber, uint32_t player)
{
    MsgMasterAction action;
    action.set_framenum(frameNumber);
    action.set_playerid(player);
    action.set_skill(9);
    action.set_mousrx(1);
    action.set_mousry(2);
    action.set_action(1);
    return ProtoFrame(10012, action);
}

std::vector<uint8_t> PlayerActionFrame(uint64_t player)
{
    MsgPlayerAction action;
    action.set_u64playerid(player);
    action.set_uaction(6);
    return ProtoFrame(10005, action);
}

class FrameDispatch : public DispatchFixture {
protected:
    void SetUp() override
    {
        DispatchFixture::SetUp();
        // Every battle message is recorded as "id:<a field>:<whether the argument is msg>".
        ASSERT_TRUE(Run("function watch(id, field)\n"
                        "  local name = 'on' .. id\n"
                        "  _G[name] = function(m)\n"
                        "    local v = m[field]\n"
                        "    if type(v) == 'table' then v = v[1] end\n"
                        "    rec(id, v, rawequal(m, msg))\n"
                        "  end\n"
                        "  RegisterSystemEvent(5003, id, name)\n"
                        "end\n"
                        "watch(1010, 'idUser') watch(9999, 'accountid') watch(10008, 'FrameNum')\n"
                        "watch(10012, 'FrameNum') watch(10005, 'uAction') watch(10001, 'FrameNum')\n"))
            << m_strError;
    }
};

TEST_F(FrameDispatch, FramesAreRoutedById)
{
    gctest::RecordingBattleSink sink;  // in place of the world
    sink.parks = false;                // as a world without a navigation map
    const std::vector<uint8_t> announce = RawFrame(10040, std::vector<uint8_t>{1, 2, 3, 4});

    Receive(ActionFrame(77));                                        // decoded at once
    Receive(RawFrame(1004, std::vector<uint8_t>{8, 1}));             // dropped
    Receive(RawFrame(10022, std::vector<uint8_t>{0, 0, 0, 0}));      // dropped, not parked
    Receive(announce);                                               // handed up
    Receive(RawFrame(5555, std::vector<uint8_t>{8, 1}));             // unknown below 10000: dropped
    Receive(RawFrame(10000, std::vector<uint8_t>{}));                // not parked: to the scripts
    MsgTest test;
    test.add_accountid(5);
    Receive(ProtoFrame(9999, test));                                 // decoded at once
    EXPECT_EQ(Calls(), "1010:77:true 9999:5:true");
    EXPECT_TRUE(sink.parked.empty());

    sink.parks = true;
    Receive(RawFrame(10000, std::vector<uint8_t>{}));                // parked
    Receive(RawFrame(10030, std::vector<uint8_t>{}));
    Receive(RawFrame(10050, std::vector<uint8_t>{9}));
    ASSERT_EQ(sink.navigation.size(), 3u);
    EXPECT_EQ(sink.navigation[0], announce);  // the whole frame, header included
    EXPECT_EQ(sink.parked.size(), 1u);
    EXPECT_EQ(LogText(), "");
}

TEST_F(FrameDispatch, WithoutANavigationMapTheWorldDropsNavigationFramesAndParksNothing)
{
    RecordingRtsMap navigation;
    const std::vector<uint8_t> announce = RawFrame(10040, std::vector<uint8_t>{1, 2, 3, 4});
    Receive(announce);
    Receive(RawFrame(10000, std::vector<uint8_t>{}));
    EXPECT_EQ(Parked(), 0u);
    CGameObj::Instance()->m_pRtsMap = &navigation;
    Receive(announce);
    Receive(RawFrame(10000, std::vector<uint8_t>{}));
    ASSERT_EQ(navigation.m_pushed.size(), 1u);
    EXPECT_EQ(Parked(), 1u);
}

TEST_F(FrameDispatch, FrameWhoseLengthDisagreesWithItsHeaderIsDropped)
{
    std::vector<uint8_t> frame = ActionFrame(1);
    frame[0] = static_cast<uint8_t>(frame.size() + 40);  // the header claims bytes the copy lacks
    Receive(frame);
    std::vector<uint8_t> parked = RawFrame(10000, std::vector<uint8_t>{1});
    parked[0] = 200;
    Receive(parked);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Parked(), 0u);
}

TEST_F(FrameDispatch, GateDefersStampedFramesAboveTheLimit)
{
    struct Case {
        std::vector<uint8_t> frame;
        bool gate;
        uint32_t limit;
        bool taken;
        const char* calls;
    };
    const Case cases[] = {
        {DamageFrame(5), true, 5, true, "10008:5:true"},
        {DamageFrame(6), true, 5, false, ""},
        {DamageFrame(6), false, 0, true, "10008:6:true"},  // without the gate numbers do not count
        {MasterActionFrame(300, 1), true, 299, false, ""},
        {DamageFrame(1u << 20), true, 1u << 20, true, "10008:1048576:true"},  // multi-byte varint
        {PlayerActionFrame(1), true, 0, true, "10005:6:true"},  // carries no frame number
        {RawFrame(10001, std::vector<uint8_t>{}), true, 0, true, "10001:nil:true"},  // no number: not held
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run("calls = {}"));
        EXPECT_EQ(WorldMessageParse()->ReceiveProtoMessage(c.frame.data(), c.gate, c.limit), c.taken) << c.calls;
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(FrameDispatch, ParkedFramesLeaveInArrivalOrderWhenDue)
{
    RecordingRtsMap navigation;
    CGameObj* world = CGameObj::Instance();
    world->m_pRtsMap = &navigation;
    Receive(DamageFrame(5));
    Receive(DamageFrame(7));
    Receive(DamageFrame(6));
    ASSERT_EQ(Parked(), 3u);
    world->ProcessQueuedMessages(6);
    EXPECT_EQ(Calls(), "10008:5:true");
    EXPECT_EQ(Parked(), 2u);
    world->ProcessQueuedMessages(7);
    EXPECT_EQ(Calls(), "10008:5:true 10008:7:true 10008:6:true");
    EXPECT_EQ(Parked(), 0u);

    // ExecuteMsg releases up to the first frame stamped above 0; an unstamped id and one that
    // cannot be decoded never hold the queue.
    ASSERT_TRUE(Run("calls = {}"));
    Receive(DamageFrame(0));
    Receive(RawFrame(10000, std::vector<uint8_t>{1, 2}));
    Receive(PlayerActionFrame(8));
    Receive(DamageFrame(3));
    Receive(PlayerActionFrame(9));
    ASSERT_TRUE(Run("ExecuteMsg()")) << m_strError;
    EXPECT_EQ(Calls(), "10008:0:true 10005:6:true");
    EXPECT_EQ(Parked(), 2u);
}

TEST_F(FrameDispatch, HandlerReleasingParkedFramesItselfLosesNoneAndRepeatsNone)
{
    ASSERT_TRUE(Run("function on10008(m) rec(10008, m.FrameNum) if m.FrameNum == 1 then ExecuteMsg() end end"))
        << m_strError;
    RecordingRtsMap navigation;
    CGameObj::Instance()->m_pRtsMap = &navigation;
    for (uint32_t n : {1u, 0u, 2u, 0u}) Receive(DamageFrame(n));
    CGameObj::Instance()->ProcessQueuedMessages(1);
    // Inside the first handler, frame 0 is released; then the outer walk stops at frame 2.
    EXPECT_EQ(Calls(), "10008:1 10008:0");
    ASSERT_EQ(Parked(), 2u);
    CGameObj::Instance()->ProcessQueuedMessages(2);
    EXPECT_EQ(Calls(), "10008:1 10008:0 10008:2 10008:0");
    EXPECT_EQ(Parked(), 0u);
}

// A registered unit of the kind and look; owned by the unit ownerId when that is not 0.
ref_ptr<CPlayer> RegisteredUnit(uint64_t id, int kind, int look, int ownerId = 0)
{
    ref_ptr<CPlayer> unit(new CPlayer());
    unit->SetID(id);
    unit->SetInfo(2101, kind);
    unit->SetInfo(1049, ownerId);
    unit->SetLook(look);
    CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
    return unit;
}

TEST_F(FrameDispatch, SimpleUnitsSkillsArePresentedNativelyOthersReachTheScripts)
{
    auto deliver = [&](const std::vector<uint8_t>& frame) {
        EXPECT_TRUE(WorldMessageParse()->ReceiveProtoMessage(frame.data(), false, 0));
    };

    // No unit is known yet: everything reaches the scripts.
    deliver(DamageFrame(1, 7));
    deliver(MasterActionFrame(2, 7));
    EXPECT_EQ(Calls(), "10008:1:true 10012:2:true");

    ASSERT_TRUE(Run("calls = {}"));
    RegisteredUnit(7, 2, 115);
    RegisteredUnit(8, 1, 115);
    deliver(DamageFrame(3, 7));        // presented
    deliver(DamageFrame(4, 8));        // not a simple unit
    deliver(MasterActionFrame(6, 7));  // presented
    EXPECT_EQ(Calls(), "10008:4:true");
}

TEST_F(FrameDispatch, OnlySimpleUnitsOfLooks110To120ThatDoNotCopyTheirOwnersLookPresentNatively)
{
    RegisteredUnit(50, 1, 115);  // an owner of look 115
    struct Case {
        uint32_t id;
        int kind, look, owner;
        bool presented;
    } cases[] = {
        {1, 2, 110, 0, true},   {2, 2, 120, 0, true},   {3, 2, 109, 0, false}, {4, 2, 121, 0, false},
        {5, 12, 115, 0, false}, {6, 2, 115, 50, false},  // copies its owner's look
        {7, 2, 116, 50, true},  {8, 2, 115, 99, true},   // an owner that does not exist
    };
    for (const Case& c : cases) RegisteredUnit(c.id, c.kind, c.look, c.owner);
    std::string scripts;  // the damage of every unit not presented natively reaches the scripts
    for (const Case& c : cases) {
        if (!c.presented) scripts += (scripts.empty() ? "" : " ") + std::string("10008:") + std::to_string(c.id) + ":true";
        EXPECT_TRUE(WorldMessageParse()->ReceiveProtoMessage(DamageFrame(c.id, c.id).data(), false, 0));
    }
    EXPECT_EQ(Calls(), scripts);
}

}  // namespace
