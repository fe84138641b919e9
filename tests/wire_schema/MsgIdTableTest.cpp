/*
 * Holds the table that maps battle-link ids to protobuf messages against a written-out list of 48
 * ids, and checks the lookups by id. MsgIdEntries gives its rows in the same order as the list,
 * each with a prototype whose descriptor names the message. FindWireDescriptor and NewWireMessage
 * give null both for an id with no row and for one that is not decoded on receipt.
 */
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include <set>
#include <string>

#include "MsgGeneration.pb.h"
#include "network/message/MsgIdTable.h"

namespace {

struct Row {
    uint16_t id;
    const char* message;
    bool decodedOnReceipt;
};

// The battle link's ids, as agreed with the server.
const Row kRows[] = {
    {1001, "MsgRegister", true},
    {1008, "MsgItemInfo", true},
    {1009, "MsgItem", true},
    {1010, "MsgAction", true},
    {1014, "MsgPlayer", true},
    {1017, "MsgUserAttrib", true},
    {1038, "MsgPing", true},
    {2511, "MsgBackPackItemSort", true},
    {4010, "MsgVirtualTime", true},
    {4030, "MsgInstance", true},
    {4041, "MsgRoom", true},
    {4042, "MsgRegister", true},
    {4043, "MsgInstanceInfo", true},
    {4044, "MsgQuit", true},
    {4045, "MsgBattleInfo", true},
    {4046, "MsgSkillInfo", true},
    {4047, "MsgPM", true},
    {4048, "MsgTalk", true},
    {4049, "MsgVoice", true},
    {4050, "MsgNameplate", true},
    {4051, "MsgEvaluate", true},
    {4052, "MsgHeroKill", true},
    {4053, "MsgRobot", true},
    {4054, "MsgLoadingInfo", true},
    {4055, "MsgFreshPlayerMoveRequest", true},
    {4056, "MsgLoadingProgress", true},
    {4060, "MsgMagicUpLevel", true},
    {4061, "MsgRandMagicInfo", true},
    {4062, "MsgInstanceGen", true},
    {4063, "MsgUseMicroItem", true},
    {4064, "MsgSpiritProp", true},
    {4065, "MsgFleePlayerInfo", true},
    {9999, "MsgTest", true},
    {10001, "MsgMonster", true},
    {10002, "MsgDelPlayer", true},
    {10005, "MsgPlayerAction", true},
    {10008, "MsgDamage", true},
    {10009, "MsgState", true},
    {10012, "MsgMasterAction", true},
    {10016, "MsgPlayerDefendRequest", true},
    {10017, "MsgPlayerHoldRequest", true},
    {10018, "MsgPlayerMoveRequest", false},
    {10019, "MsgPlayerAttackTarget", true},
    {10020, "MsgPlayerAttackPlace", true},
    {10021, "MsgSkillActive", true},
    {10023, "MsgPlayerFollowTarget", true},
    {10024, "MsgSkillSwitch", true},
    {10025, "MsgSkillCd", true},
};

}  // namespace

TEST(MsgIdTable, EveryIdBindsItsMessage)
{
    const auto entries = MsgIdEntries();
    // Stops here on a different count, because the loop uses the entry index for kRows too.
    ASSERT_EQ(entries.size(), std::size(kRows));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(entries[i].id, row.id);
        EXPECT_EQ(entries[i].prototype().GetDescriptor()->full_name(), row.message);
        EXPECT_EQ(entries[i].decodedOnReceipt, row.decodedOnReceipt);

        const auto* descriptor = FindWireDescriptor(row.id);
        auto message = NewWireMessage(row.id);
        // A send-only id still has its entry and prototype, but both lookups treat it as unknown.
        if (!row.decodedOnReceipt) {
            EXPECT_EQ(descriptor, nullptr);
            EXPECT_EQ(message, nullptr);
            continue;
        }
        ASSERT_NE(descriptor, nullptr);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(descriptor->full_name(), row.message);
        EXPECT_EQ(message->GetDescriptor(), descriptor);
        // Size zero means that no field is set: in proto2 an unset field is not written, whatever
        // its default.
        EXPECT_EQ(message->ByteSizeLong(), 0u);
    }
}

TEST(MsgIdTable, CoversEveryTopLevelMessageOnce)
{
    // MsgRegister has two receive ids and the move request only a send id.
    std::set<std::string> names;
    int registerIds = 0;
    for (const MsgIdEntry& e : MsgIdEntries()) {
        const std::string name = e.prototype().GetDescriptor()->full_name();
        // The comparison adds 1 for a match and 0 otherwise.
        registerIds += name == "MsgRegister";
        names.insert(name);
    }
    EXPECT_EQ(registerIds, 2);
    // The 48 entries make 47 names, one for each message in the schema file, so a message added
    // there without an id fails here.
    EXPECT_EQ(static_cast<int>(names.size()), MsgDamage::descriptor()->file()->message_type_count());
    EXPECT_EQ(MSGID_PLAYER_MOVE_REQUEST, 10018);
}

TEST(MsgIdTable, BothRegisterIdsCreateSeparateMessages)
{
    auto a = NewWireMessage(1001);
    auto b = NewWireMessage(4042);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two objects of one type: what is set in one id's message does not appear in the other's.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->GetDescriptor(), MsgRegister::descriptor());
    EXPECT_EQ(b->GetDescriptor(), MsgRegister::descriptor());
}

TEST(MsgIdTable, IdsWithoutASchemaMessageCreateNothing)
{
    // Link ids that are not schema messages, neighbours of real ids, and the extremes.
    for (uint16_t id : {0, 1, 1000, 1002, 1004, 1052, 2510, 4000, 4057, 4066, 9998, 10000, 10003,
                        10018, 10022, 10026, 10030, 10050, 65535}) {
        // 10018 is among these although it has an entry, because it is not decoded on receipt.
        EXPECT_EQ(FindWireDescriptor(id), nullptr) << id;
        EXPECT_EQ(NewWireMessage(id), nullptr) << id;
    }
}
