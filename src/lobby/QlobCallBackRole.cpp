// Results about the player's own role: created, selected, signature, title, titles, and the
// information record of a role; and the notices that only forward a value.
#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/QlobCallBack.h"

using namespace lobbyevent;

// The failure flag is used up by this call: after a failed start the event carries 1, and the next
// call carries 3 unless the flag has been set again.
void CQlobCallBack::OnEvent20040()
{
    Int(m_bStartupFailed ? 1 : 3);
    m_bStartupFailed = 0;
    Fire(kStartupState);
}

void CQlobCallBack::OnCreateRole(int32_t result, uint32_t roleId)
{
    CLobbyState& state = CLobbyState::Instance();
    if (result == 0) {
        // Set before the role's information is asked for, because OnRoleInfo compares with this id
        // to recognise the local role.
        state.m_uLocalRoleId = roleId;
        state.QuerySelfInfo();
        state.m_uUserId = roleId;
    }
    Int(result);
    Fire(kCreateRole);
}

// Results outside 0 to 2 are dropped without an event. The library returns only a result, so on 0
// the new text comes from the signature kept in the state.
void CQlobCallBack::OnChangeUnderwrite(int32_t result)
{
    if (result < 0 || result > 2) return;
    Int(result);
    if (result == 0) Text(CLobbyState::Instance().m_strKeptSignature);
    Fire(kUnderwrite);
}

// Works like OnChangeUnderwrite: on 0 the kept title follows the result, while 1 and 2 go alone.
void CQlobCallBack::OnChangeTitle(int32_t result)
{
    if (result < 0 || result > 2) return;
    Int(result);
    if (result == 0) Int(static_cast<int32_t>(CLobbyState::Instance().m_uKeptTitle));
    Fire(kTitle);
}

// Each title is an event of its own, marked 1 and followed by the title. Result 1 sends a single 0
// and result 2 a single -1; success with no titles, or any other result, sends nothing.
void CQlobCallBack::OnEnumTitles(int32_t result, const uint32_t* titles, int32_t count)
{
    if (result == 0) {
        for (int32_t i = 0; titles && i < count; ++i) {
            Int(1);
            Int(static_cast<int32_t>(titles[i]));
            Fire(kTitles);
        }
    } else if (result == 1 || result == 2) {
        Int(result == 1 ? 0 : -1);
        Fire(kTitles);
    }
}

void CQlobCallBack::OnRoleInfo(int32_t result, const qlob::SRoleInfo* record)
{
    if (result != 0 || !record) return;
    CLobbyState& state = CLobbyState::Instance();
    const bool local = record->roleId == state.m_uLocalRoleId;
    const std::string name = LobbyText(record->name);
    // Only the local role's name and status are kept; the record of another role just passes
    // through to the event.
    if (local) {
        state.m_localRole.m_uId = record->roleId;
        state.m_localRole.m_strName = name;
        state.m_localRole.m_uStatus = 1;
    }
    // 34 values: the record's 33 fields and whether it is the local role's.
    Number(record->roleId);
    Text(name);
    for (int32_t value : record->values) Number(value);
    for (uint32_t value : record->counts) Number(value);
    Text(LobbyText(record->textA));
    Text(LobbyText(record->textB));
    for (uint32_t value : record->more) Number(value);
    Number(local ? 1 : 0);
    Fire(kRoleInfo);
    // Asked for after the event, so the role's information goes out before its titles are
    // requested.
    state.EnumTitles();
}

void CQlobCallBack::OnEvent20166(int32_t value)
{
    Int(value);
    Fire(kEvent20166);
}

// The result names no role, so the user id becomes the local role id. On failure that id is
// cleared, and the event's 0 takes the place of a role id.
void CQlobCallBack::OnEvent20044(int32_t result)
{
    CLobbyState& state = CLobbyState::Instance();
    if (result == 0) {
        state.m_uLocalRoleId = state.m_uUserId;
        state.QuerySelfInfo();
        Int(static_cast<int32_t>(state.m_uLocalRoleId));
    } else {
        state.m_uLocalRoleId = 0;
        Int(0);
    }
    Fire(kRoleSelected);
}

// The event carries 0 whatever the library's result was.
void CQlobCallBack::OnEvent20045(int32_t /*result*/)
{
    Int(0);
    Fire(kEvent20045);
}
