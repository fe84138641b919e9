// The lobby library layer: operations sit at their places in the interfaces, results reach the
// handler only inside the pump, and a release from inside the pump is refused.
#include <gtest/gtest.h>

#include <cstring>

#include "lobby/QlobCallBack.h"
#include "qlob_test.h"

namespace {

// The place of a virtual operation in its table, from the member pointer's representation
// (the byte offset in the table plus one, for virtual operations).
template <class F>
size_t Place(F member)
{
    // Only the first word of the member pointer is copied, as the pointer may be larger than an
    // integer. With 8-byte pointers the third operation is stored as 17, and (17 - 1) / 8 gives
    // place 2.
    uintptr_t raw = 0;
    std::memcpy(&raw, &member, sizeof(raw));
    return (raw - 1) / sizeof(void*);
}

}  // namespace

// A virtual call goes through a place in the table, not a name. A declaration added, removed or
// moved in an interface shifts the ones after it, and a caller built for the old order would then
// reach another operation.
TEST(QlobLayer, OperationsSitAtTheirPlaces)
{
    using H = qlob::IZorvUserHandler;
    using U = qlob::CZorvUser;
    using S = qlob::IZorvSocial;
    // Each row pairs the place found with the place required. OnRoomUserLeft has two overloads, so
    // a cast has to choose which one is meant: the one taking a number is at 33, the one taking a
    // notice at 35.
    const std::pair<size_t, size_t> places[] = {
        {Place(&H::OnLogin), 0},
        {Place(&H::OnValidGameApps), 16},
        {Place(&H::OnRestoreGame), 26},
        {Place(&H::OnCreateRoom), 28},
        {Place(static_cast<void (H::*)(uint32_t)>(&H::OnRoomUserLeft)), 33},
        {Place(static_cast<void (H::*)(qlob::SUserLeftNotice)>(&H::OnRoomUserLeft)), 35},
        {Place(&H::OnNotifyZorvStartup), 47},
        {Place(&H::OnEnumRooms), 52},
        {Place(&H::OnEvent20040), 58},
        {Place(&H::OnRoleInfo), 86},
        {Place(&H::OnRoleState), 88},
        {Place(&H::OnMakeFriend), 4},
        {Place(&H::OnFriendRequest), 6},
        {Place(&H::OnAcceptToMakeFriend), 8},
        {Place(&H::OnEvent20046), 13},
        {Place(&H::OnEnumerateFriends), 15},
        {Place(&H::OnEvent20067), 18},
        {Place(&H::OnGmForbidTalk), 25},
        {Place(&H::OnJoinMatch), 63},
        {Place(&H::OnAcceptJoinTeamAck), 81},
        {Place(&H::OnQueryBattleProfile), 82},
        {Place(&H::OnQueryZorvScore), 85},
        {Place(&H::OnEvent20054), 89},
        {Place(&H::OnEvent20064), 111},
        {Place(&H::OnEvent20102), 112},
        {Place(&H::OnEvent20094), 124},
        {Place(&H::OnQueryLadderTops), 125},
        {Place(&H::OnEvent20129), 141},
        {Place(&H::OnQueryRoleSpirit), 142},
        {Place(&H::OnEvent20121), 157},
        {Place(&H::OnEvent20130), 158},
        {Place(&H::OnEvent20148), 168},
        {Place(&H::OnReportPlayer), 169},
        {Place(&H::OnEvent20156), 170},
        {Place(&H::OnEvent20164), 178},
        {Place(&H::OnEvent20166), 179},
        {Place(&H::OnEvent20045), 182},
        {Place(&U::Restore), 0},
        {Place(&U::CreateRoom), 3},
        {Place(&U::StartGame), 12},
        {Place(&U::SetJudgeOption), 15},
        {Place(&U::CreateRole), 21},
        {Place(&U::QuerySelfInfo), 40},
        {Place(&U::GetRoleState), 44},
        {Place(&U::QueryRoleQlobState), 49},
        {Place(&U::LoadMapComplete), 61},
        {Place(&U::AddRobot), 62},
        {Place(&U::QueryBattleProfile), 17},
        {Place(&U::QueryZorvScore), 20},
        {Place(&U::JoinMatch), 25},
        {Place(&U::CancelTeamMatch), 35},
        {Place(&U::TeamTalk), 37},
        {Place(&U::SetTeamReady), 39},
        {Place(&U::QueryRoleStorage), 45},
        {Place(&U::MergeStorageItem), 48},
        {Place(&U::QueryWares), 50},
        {Place(&U::BuyWare), 52},
        {Place(&U::UplevHero), 57},
        {Place(&U::QueryRoleNameplate), 58},
        {Place(&U::BuyNameplate), 60},
        {Place(&U::QueryRoleTask), 63},
        {Place(&U::CommitTask), 65},
        {Place(&U::QueryRoleHero), 66},
        {Place(&U::QuerySoulItem), 71},
        {Place(&U::QueryRoleTalent), 73},
        {Place(&U::BuyHeroSkin), 79},
        {Place(&U::QueryLadderTops), 80},
        {Place(&U::RiseRank), 84},
        {Place(&U::QueryRoleSpirit), 85},
        {Place(&U::FuseSpirit), 97},
        {Place(&U::ExchgGold), 98},
        {Place(&U::CollectGift), 100},
        {Place(&U::ReportPlayer), 101},
        {Place(&U::CreateChannel), 102},
        {Place(&U::ChannelTalk), 108},
        {Place(&S::Release), 0},
        {Place(&S::Pump), 1},
        {Place(&S::MakeFriend), 2},
        {Place(&S::GmForbidTalk), 10},
        {Place(&S::QueryValidGames), 11},
        {Place(&S::LoginGameApp), 12},
    };
    // Every row is checked even after a mismatch, so one shifted declaration shows as a run of
    // failing rows. Row numbers start at 0, which is OnLogin.
    for (size_t i = 0; i < std::size(places); ++i) EXPECT_EQ(places[i].first, places[i].second) << "row " << i;
}

TEST(QlobLayer, ResultsWaitForThePumpAndAReleaseInsideItIsRefused)
{
    // The scripted lobby's state is shared by the whole process, so each of these tests resets it
    // on entry and again at the end.
    qlob::test::Reset();
    CQlobCallBack handler;
    qlob::CZorvUser* user = qlob::LoginZorvUser(u"127.0.0.1", 4000, 1, qlob::ACCOUNT_TYPE_ZORV, 2, handler, 0);
    ASSERT_NE(user, nullptr);
    qlob::IZorvSocial* social = user->m_pSocial;
    int delivered = 0;
    // Starts as true so that the false checked below can only come from the refused release.
    bool releaseAnswer = true;
    // The callback holds references to this function's locals, so it has to be delivered before
    // the test returns.
    qlob::test::QueueResult([&](qlob::IZorvUserHandler&) {
        ++delivered;
        EXPECT_TRUE(qlob::test::InsidePump());
        releaseAnswer = social->Release();
        // Queued during this pump: waits for the next one.
        qlob::test::QueueResult([&](qlob::IZorvUserHandler&) { ++delivered; });
    });
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(social->Pump());
    EXPECT_EQ(delivered, 1);
    EXPECT_FALSE(releaseAnswer);
    // The refused release is counted as a violation and not as a release, and the login stays
    // usable: the next pump still delivers.
    EXPECT_EQ(qlob::test::GuardViolations(), 1);
    EXPECT_EQ(qlob::test::ReleaseCount(), 0);
    EXPECT_TRUE(social->Pump());
    EXPECT_EQ(delivered, 2);
    // The same call succeeds once no pump is running.
    EXPECT_TRUE(social->Release());
    EXPECT_FALSE(social->Pump());  // released: nothing more is delivered
    qlob::ShutdownQuorl(0);
    qlob::test::Reset();
}

TEST(QlobLayer, RequestsAreRecordedOnlyWhenAskedInABoundedRingWithPasswordsAsMarks)
{
    qlob::test::Reset();
    CQlobCallBack handler;
    qlob::CZorvUser* user = qlob::LoginZorvUser(u"127.0.0.1", 4000, 1, qlob::ACCOUNT_TYPE_ZORV, 2, handler, 0);
    ASSERT_NE(user, nullptr);
    const qlob::SGuid room = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_TRUE(user->EnterRoom(&room, u"before-recording"));
    EXPECT_TRUE(qlob::test::Requests().empty()) << "nothing is kept until a test asks";

    // Six requests follow into a ring of three: four kicks, a room creation and a room entry. The
    // first three kicks fall out, so the oldest one kept is Kick 4 and the dropped count is 3.
    qlob::test::RecordRequests(3);
    for (uint32_t id = 1; id <= 4; ++id) user->Kick(id);
    user->CreateRoom(u"Room", u"open sesame", 1, 2, true, 3, 4, 5, 0.5f, 6);
    user->EnterRoom(&room, nullptr);
    const std::vector<qlob::test::Request> kept = qlob::test::Requests();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(qlob::test::DroppedRequests(), 3u);
    EXPECT_EQ(kept[0].op, "Kick");
    EXPECT_EQ(kept[0].args, std::vector<std::string>{"4"});
    EXPECT_EQ(kept[1].op, "CreateRoom");
    // CreateRoom was called with ten arguments, and each has its own entry, so the password is at
    // index 1.
    ASSERT_EQ(kept[1].args.size(), 10u);
    EXPECT_EQ(kept[1].args[0], "Room");
    // The password is a mark: the same text gives the same mark, another text another one.
    EXPECT_EQ(kept[1].args[1], qlob::test::SecretMark(u"open sesame"));
    EXPECT_NE(kept[1].args[1], qlob::test::SecretMark(u"open sesamE"));
    EXPECT_NE(kept[1].args[1], qlob::test::SecretMark(u""));
    EXPECT_EQ(kept[1].args[1].find("sesame"), std::string::npos);
    // The id is printed field by field in hex with leading zeros: 00000001, 0002, 0003, then the
    // eight bytes 04 to 0B. A null password is written as "null", which keeps it apart from the
    // mark of an empty one.
    EXPECT_EQ(kept[2].args, (std::vector<std::string>{"00000001000200030405060708090A0B", "null"}));

    // A size of 0 turns recording off and also empties what was kept.
    qlob::test::RecordRequests(0);
    user->Kick(9);
    EXPECT_TRUE(qlob::test::Requests().empty());
    // The size asked for is above the limit, and two requests more than the limit are sent.
    // Without the cap all of them would fit and the count would come out two too high.
    qlob::test::RecordRequests(qlob::test::kMaxRecordedRequests + 5);
    for (size_t n = 0; n < qlob::test::kMaxRecordedRequests + 2; ++n) user->Kick(1);
    EXPECT_EQ(qlob::test::Requests().size(), qlob::test::kMaxRecordedRequests);
    qlob::ShutdownQuorl(0);
    qlob::test::Reset();
}

// A login's objects are held until it has been both released and replaced by a later login, in
// either order; a shutdown drops whatever is left. HeldLogins follows this through the test.
TEST(QlobLayer, ALoginsObjectsGoWithItsRelease)
{
    qlob::test::Reset();
    CQlobCallBack handler;
    auto login = [&] { return qlob::LoginZorvUser(u"127.0.0.1", 4000, 1, qlob::ACCOUNT_TYPE_ZORV, 2, handler, 0); };
    qlob::CZorvUser* first = login();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->m_pSocial->Release());
    // The last login's user object still serves the requests that need only it.
    EXPECT_EQ(qlob::test::HeldLogins(), 1u);
    EXPECT_TRUE(first->StartGame());

    qlob::CZorvUser* second = login();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(qlob::test::HeldLogins(), 1u) << "the released login goes once a later one replaces it";
    // A failed login returns null and replaces nothing, so the second login is still the one held.
    qlob::test::SetLoginFails(true);
    EXPECT_EQ(login(), nullptr);
    EXPECT_EQ(qlob::test::HeldLogins(), 1u);
    qlob::test::SetLoginFails(false);

    qlob::CZorvUser* third = login();  // the second is replaced before its release
    ASSERT_NE(third, nullptr);
    // The second login has been replaced but not released, so its objects stay beside the third's.
    EXPECT_EQ(qlob::test::HeldLogins(), 2u);
    // This release completes the pair for the second login, so its objects go at once, and the
    // third still pumps afterwards.
    EXPECT_TRUE(second->m_pSocial->Release());
    EXPECT_EQ(qlob::test::HeldLogins(), 1u);
    EXPECT_TRUE(third->m_pSocial->Pump());
    // The third login was never released; the shutdown drops it and the count reaches 0.
    qlob::ShutdownQuorl(0);
    EXPECT_EQ(qlob::test::HeldLogins(), 0u);
    qlob::test::Reset();
}
