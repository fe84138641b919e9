/*
 * Maps a 16-bit frame id to its protobuf message class through one constant table sorted by id.
 * Received ids go through FindDecodedEntry, a binary search that also hides rows not meant for
 * decoding; FindWireDescriptor and NewWireMessage both build on it, so they agree on which ids are
 * known. MsgIdEntries bypasses that filter and exposes the whole table. The descriptors sit in a
 * second array with the same row order, filled on first use.
 */
#include "network/message/MsgIdTable.h"

#include <algorithm>
#include <array>

#include "MsgGeneration.pb.h"

namespace {

// The table holds the address of this function, not of the message instance, so it can be a
// compile-time constant; the library's default instance is touched only when the function is
// called.
template <class T>
const google::protobuf::Message& Prototype()
{
    return T::default_instance();
}

// Kept sorted by id for the binary search below. MsgRegister is bound to two ids.
constexpr MsgIdEntry kEntries[] = {
    {1001, &Prototype<MsgRegister>, true},
    {1008, &Prototype<MsgItemInfo>, true},
    {1009, &Prototype<MsgItem>, true},
    {1010, &Prototype<MsgAction>, true},
    {1014, &Prototype<MsgPlayer>, true},
    {1017, &Prototype<MsgUserAttrib>, true},
    {1038, &Prototype<MsgPing>, true},
    {2511, &Prototype<MsgBackPackItemSort>, true},
    {4010, &Prototype<MsgVirtualTime>, true},
    {4030, &Prototype<MsgInstance>, true},
    {4041, &Prototype<MsgRoom>, true},
    {4042, &Prototype<MsgRegister>, true},
    {4043, &Prototype<MsgInstanceInfo>, true},
    {4044, &Prototype<MsgQuit>, true},
    {4045, &Prototype<MsgBattleInfo>, true},
    {4046, &Prototype<MsgSkillInfo>, true},
    {4047, &Prototype<MsgPM>, true},
    {4048, &Prototype<MsgTalk>, true},
    {4049, &Prototype<MsgVoice>, true},
    {4050, &Prototype<MsgNameplate>, true},
    {4051, &Prototype<MsgEvaluate>, true},
    {4052, &Prototype<MsgHeroKill>, true},
    {4053, &Prototype<MsgRobot>, true},
    {4054, &Prototype<MsgLoadingInfo>, true},
    {4055, &Prototype<MsgFreshPlayerMoveRequest>, true},
    {4056, &Prototype<MsgLoadingProgress>, true},
    {4060, &Prototype<MsgMagicUpLevel>, true},
    {4061, &Prototype<MsgRandMagicInfo>, true},
    {4062, &Prototype<MsgInstanceGen>, true},
    {4063, &Prototype<MsgUseMicroItem>, true},
    {4064, &Prototype<MsgSpiritProp>, true},
    {4065, &Prototype<MsgFleePlayerInfo>, true},
    {kIdScriptLoopback, &Prototype<MsgTest>, true},
    {kIdMonster, &Prototype<MsgMonster>, true},
    {kIdDelPlayer, &Prototype<MsgDelPlayer>, true},
    {10005, &Prototype<MsgPlayerAction>, true},
    {kIdDamage, &Prototype<MsgDamage>, true},
    {kIdState, &Prototype<MsgState>, true},
    {kIdMasterAction, &Prototype<MsgMasterAction>, true},
    {10016, &Prototype<MsgPlayerDefendRequest>, true},
    {10017, &Prototype<MsgPlayerHoldRequest>, true},
    {MSGID_PLAYER_MOVE_REQUEST, &Prototype<MsgPlayerMoveRequest>, false},
    {10019, &Prototype<MsgPlayerAttackTarget>, true},
    {10020, &Prototype<MsgPlayerAttackPlace>, true},
    {10021, &Prototype<MsgSkillActive>, true},
    {10023, &Prototype<MsgPlayerFollowTarget>, true},
    {10024, &Prototype<MsgSkillSwitch>, true},
    {10025, &Prototype<MsgSkillCd>, true},
};

// Null covers three cases: an id past the last row, a gap, and a row not decoded on receipt. Id
// 1011, for example, lands on the row for 1014 and fails the equality test. A row added out of
// order would make the search miss ids.
const MsgIdEntry* FindDecodedEntry(uint16_t id)
{
    const auto* it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                                      [](const MsgIdEntry& e, uint16_t key) { return e.id < key; });
    if (it == std::end(kEntries) || it->id != id || !it->decodedOnReceipt)
        return nullptr;
    return it;
}

}  // namespace

std::span<const MsgIdEntry> MsgIdEntries()
{
    return kEntries;
}

const google::protobuf::Descriptor* FindWireDescriptor(uint16_t id)
{
    // Taken from the prototypes once: each look-up of a message's descriptor goes through the
    // library's once-only initialisation check, and a send or receive asks for one every time.
    static const auto descriptors = [] {
        // One slot for each table row, send-only rows included, so that a row's index is also the
        // index of its descriptor.
        std::array<const google::protobuf::Descriptor*, std::size(kEntries)> all{};
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = kEntries[i].prototype().GetDescriptor();
        return all;
    }();
    const MsgIdEntry* entry = FindDecodedEntry(id);
    // The distance from the table's start is the row number, which picks the matching slot in the
    // array.
    return entry ? descriptors[static_cast<size_t>(entry - std::begin(kEntries))] : nullptr;
}

std::unique_ptr<google::protobuf::Message> NewWireMessage(uint16_t id)
{
    const MsgIdEntry* entry = FindDecodedEntry(id);
    if (!entry)
        return nullptr;
    // New() on the shared default instance makes a separate heap object, which the caller owns.
    return std::unique_ptr<google::protobuf::Message>(entry->prototype().New());
}
