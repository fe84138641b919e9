// Results of chat channels: the channel list and a channel's member list, their names kept in
// UTF-16 until a getter reads them, and the notices that only forward their values.
#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/QlobCallBack.h"

using namespace lobbyevent;

namespace {
// The null test is needed because building a std::u16string from a null pointer is undefined. The
// result owns its text, so the cache does not depend on the library's buffer.
std::u16string Copy(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
}  // namespace

void CQlobCallBack::OnEvent20156(int32_t value) { FireInts(kEvent20156, {value}); }
void CQlobCallBack::OnEvent20157(int32_t value) { FireInts(kEvent20157, {value}); }
void CQlobCallBack::OnEvent20158(int32_t value) { FireInts(kEvent20158, {value}); }
void CQlobCallBack::OnEvent20159(int32_t value) { FireInts(kEvent20159, {value}); }

void CQlobCallBack::OnQueryChannelList(int32_t result, int32_t value, const qlob::SChannelInfo* const* records,
                                       int32_t count)
{
    CLobbyState& state = CLobbyState::Instance();
    // Holds indexes into records, not the records themselves: with the second of three entries
    // left out, index 1 here leads to records[2].
    const std::vector<size_t> present = PresentEntries(records, count);
    state.m_channels.Replace(present.size(), state.m_nMaxListEntries, [&](size_t i) {
        // Dereferenced with no further test, so this relies on PresentEntries having left out null
        // entries.
        const qlob::SChannelInfo& record = *records[present[i]];
        SLobbyChannel channel;
        channel.m_nChanId = static_cast<int32_t>(record.chanId);
        channel.m_nChanType = static_cast<int32_t>(record.chanType);
        channel.m_strChanName = Copy(record.chanName);
        channel.m_uOwnerId = record.ownerId;
        channel.m_strOwnerName = Copy(record.ownerName);
        channel.m_nUserLimit = static_cast<int32_t>(record.userLimit);
        channel.m_nUserCount = static_cast<int32_t>(record.userCount);
        return channel;
    });
    // Sends the count as the library gave it, which may differ from the number of channels cached
    // above.
    FireInts(kChannelList, {result, count, value});
}

void CQlobCallBack::OnQueryChannelRole(int32_t result, const qlob::SChannelRoleInfo* const* records, int32_t count)
{
    CLobbyState& state = CLobbyState::Instance();
    const std::vector<size_t> present = PresentEntries(records, count);
    // Replaces the previous member list, so the cache holds the members of one answer at a time.
    // No channel id is stored with them.
    state.m_channelRoles.Replace(present.size(), state.m_nMaxListEntries, [&](size_t i) {
        const qlob::SChannelRoleInfo& record = *records[present[i]];
        return SLobbyChannelRole{record.roleId, Copy(record.roleName), static_cast<int32_t>(record.status)};
    });
    FireInts(kChannelRole, {result, count});
}

void CQlobCallBack::OnEvent20162(const qlob::SChannelNotice* notice)
{
    if (!notice) return;
    Number(notice->a);
    Text(LobbyText(notice->t1));
    // These three stand between the first and second text; together with the two ints at the end
    // the event has ten arguments.
    for (uint32_t value : {notice->b, notice->c, notice->d}) Int(static_cast<int32_t>(value));
    Text(LobbyText(notice->t2));
    Number(notice->e);
    Text(LobbyText(notice->t3));
    FireInts(kEvent20162, {static_cast<int32_t>(notice->f), static_cast<int32_t>(notice->g)});
}

void CQlobCallBack::OnEvent20163(int32_t value) { FireInts(kEvent20163, {value}); }

void CQlobCallBack::OnEvent20164(uint32_t roleId, int32_t value, const char16_t* text)
{
    // The id goes through Number, which spares it the cast to a signed int used for other unsigned
    // values here.
    Number(roleId);
    Int(value);
    Text(LobbyText(text));
    Fire(kEvent20164);
}
