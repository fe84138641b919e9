// The request members: test the platform objects each needs, convert texts to UTF-16, call the
// library, remember what the result handler reads.
#include "core/SystemEventMgr.h"
#include "core/TextUtil.h"
#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/SecretText.h"

namespace {
// Turns the library's accepted flag into the 1 or 0 that requests return. A 0 from a request
// therefore does not tell a library refusal from a missing platform object.
int Answer(bool accepted) { return accepted ? 1 : 0; }
}  // namespace

int CLobbyState::QueryValidGames()
{
    if (!HasBoth()) return 0;
    return Answer(m_pSocial->QueryValidGames());
}

// Logs in with the first entry of m_gameApps. With an empty list the library is not called: the
// login event is fired from here instead, so the scripts still get an answer, and the return value
// is 0.
int CLobbyState::LoginGameApp()
{
    if (!HasBoth()) return 0;
    if (m_gameApps.empty()) {
        // Arguments are cleared before the push so that the event carries the single value 5 and
        // nothing pushed earlier.
        SystemEventMgr::Instance()->ClearEventArgs();
        lobbyevent::Int(5);
        lobbyevent::Fire(lobbyevent::kLoginGameApp);
        return 0;
    }
    qlob::SGameAppId app;
    // The copy below is sized by the source array. If the two sizes differed it would either write
    // past app.bytes or leave its tail unset, so a mismatch stops the build.
    static_assert(sizeof(app.bytes) == sizeof(m_gameApps.front().m_bytes));
    std::copy(std::begin(m_gameApps.front().m_bytes), std::end(m_gameApps.front().m_bytes), app.bytes);
    return Answer(m_pSocial->LoginGameApp(&app));
}

int CLobbyState::GetRoleState()
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->GetRoleState());
}

int CLobbyState::CreateRole(const std::string& name, int32_t a, int32_t b)
{
    if (!HasBoth()) return 0;
    // The converted text needs a named local: c_str() points into it and has to stay valid until
    // the library call returns.
    const std::u16string wide = AnsiToWide(name);
    return Answer(m_pUser->CreateRole(wide.c_str(), a, b));
}

int CLobbyState::CheckNickName(const std::string& name)
{
    if (!HasBoth()) return 0;
    const std::u16string wide = AnsiToWide(name);
    return Answer(m_pUser->CheckNickName(wide.c_str()));
}

// Keeps the requested name only after the library took the request, so a refusal leaves the
// previous pending name untouched. The kept copy is the caller's text, not the UTF-16 conversion.
int CLobbyState::ChangeSelfNickName(const std::string& name)
{
    if (!HasBoth()) return 0;
    const std::u16string wide = AnsiToWide(name);
    if (!m_pUser->ChangeSelfNickName(wide.c_str())) return 0;
    m_strPendingNickName = name;
    return 1;
}

int CLobbyState::ChangeTitle(uint32_t title)
{
    if (!HasBoth()) return 0;
    if (!m_pUser->ChangeTitle(title)) return 0;
    // Reached only on acceptance; a refused title leaves the earlier kept one in place.
    m_uKeptTitle = title;
    return 1;
}

// Follows the order of ChangeSelfNickName: convert, call, and only then remember the text as it
// was passed in.
int CLobbyState::ChangeUnderwrite(const std::string& text)
{
    if (!HasBoth()) return 0;
    const std::u16string wide = AnsiToWide(text);
    if (!m_pUser->ChangeUnderwrite(wide.c_str())) return 0;
    m_strKeptSignature = text;
    return 1;
}

int CLobbyState::EnumTitles()
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->EnumTitles());
}

int CLobbyState::QuerySelfInfo()
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->QuerySelfInfo());
}

int CLobbyState::QueryRoleInfo(uint32_t roleId)
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->QueryRoleInfo(roleId));
}

int CLobbyState::QueryRoleQlobState()
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->QueryRoleQlobState());
}

// Needs both platform objects, although only the user object is called. The first failing step
// returns 0 and leaves m_uCreatedJudgeOption as it was.
int CLobbyState::CreateRoom(const std::string& name, const SecretText& password, int32_t a, int32_t b, int32_t c,
                            int32_t d, int32_t e, int32_t f, float g, uint16_t h)
{
    if (!m_pUser || !m_pSocial) return 0;
    const std::u16string wideName = AnsiToWide(name);
    const WideSecret widePassword(password);
    // The library takes c as a flag, so 2 or -1 count as true just like 1.
    if (!m_pUser->CreateRoom(wideName.c_str(), widePassword.CStr(), a, b, c != 0, d, e, f, g, h)) return 0;
    // The cast keeps the bits: an e of 1 is stored as 1, while -1 would be stored as 4294967295.
    m_uCreatedJudgeOption = static_cast<uint32_t>(e);
    return 1;
}

int CLobbyState::EnumRooms(int32_t first, int32_t last, uint16_t selector)
{
    if (!m_pUser || !m_pSocial) return 0;
    // The library wants the selector first, so EnumRooms(0, 9, 3) reaches it as (3, 0, 9). Keep
    // the order when editing, since the integer types convert silently.
    return Answer(m_pUser->EnumRooms(selector, first, last));
}

// Tests the user object alone, unlike EnterInviteRoom, which needs both. A null password and an
// empty one are different requests: null is passed on as null, an empty one as a pointer to a
// text.
int CLobbyState::EnterRoom(const qlob::SGuid& room, const SecretText* password)
{
    if (!m_pUser) return 0;
    // The caller may pass a reference into this object's own state, as EnterPursuedRoom does. The
    // copy gives the library call and the assignment to m_currentRoom the same value.
    const qlob::SGuid copy = room;
    bool accepted = false;
    if (password) {
        const WideSecret widePassword(*password);
        accepted = m_pUser->EnterRoom(&copy, widePassword.CStr());
    } else {
        accepted = m_pUser->EnterRoom(&copy, nullptr);
    }
    if (!accepted) return 0;
    // Set as soon as the request is accepted, before any result is pumped. EnumerateRoomUsers and
    // SendRoomTalk refuse while it is absent; a refused entry keeps the earlier room.
    m_currentRoom = copy;
    return 1;
}

int CLobbyState::EnterInviteRoom()
{
    if (!HasBoth()) return 0;
    const qlob::SGuid room = m_inviteRoom;
    bool accepted = false;
    {
        // The inner block ends the life of the UTF-16 copy before the kept password is cleared or
        // the method returns.
        const WideSecret widePassword(m_invitePassword);
        accepted = m_pUser->EnterRoom(&room, widePassword.CStr());
    }
    // Once the library took the entry the password has done its job; a refused entry may be
    // tried again and needs it. A new invitation replaces it in any case.
    if (accepted) m_invitePassword.Clear();
    return Answer(accepted);
}

int CLobbyState::LeaveRoom()
{
    if (!m_pUser) return 0;
    return Answer(m_pUser->LeaveRoom());
}

int CLobbyState::EnumerateRoomUsers()
{
    // The library call names no room, so the presence of m_currentRoom is the only test here that
    // a room was entered.
    if (!m_pUser || !m_currentRoom) return 0;
    return Answer(m_pUser->EnumerateRoomUsers());
}

int CLobbyState::KickRoomUser(uint32_t userId)
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->Kick(userId));
}

int CLobbyState::InviteToEnter(uint32_t roleId)
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->InviteToEnter(roleId));
}

int CLobbyState::PursueToEnter(uint32_t roleId)
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->PursueToEnter(roleId));
}

int CLobbyState::SetReady(bool ready)
{
    if (!m_pUser) return 0;
    if (!m_pUser->SetReady(ready)) return 0;
    // Records what was asked for, not a state the server confirmed, and only once the library
    // accepted it.
    m_bRequestedReady = ready ? 1 : 0;
    return 1;
}

int CLobbyState::SendRoomTalk(const std::string& text)
{
    // Refused before the conversion, so without a user object or a current room no text is
    // converted.
    if (!m_pUser || !m_currentRoom) return 0;
    const std::u16string wide = AnsiToWide(text);
    return Answer(m_pUser->RoomTalk(wide.c_str()));
}

int CLobbyState::SetJudgeOption(bool flag)
{
    if (!m_pUser) return 0;
    return Answer(m_pUser->SetJudgeOption(flag));
}

int CLobbyState::SelectCamp(int32_t camp)
{
    if (!m_pUser) return 0;
    if (!m_pUser->SelectCamp(camp)) return 0;
    // This is the requested camp only; m_campCounts and the camp stored with the room user are not
    // touched here.
    m_nRequestedCamp = camp;
    return 1;
}

int CLobbyState::AddRobot(const qlob::SGuid& room, int32_t value)
{
    if (!HasBoth()) return 0;
    // The library takes the GUID by pointer; it gets the address of this local, not of the
    // caller's object.
    const qlob::SGuid copy = room;
    return Answer(m_pUser->AddRobot(&copy, value));
}

int CLobbyState::StartGame()
{
    if (!m_pUser) return 0;
    return Answer(m_pUser->StartGame());
}

int CLobbyState::LoadMapComplete(int32_t value)
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->LoadMapComplete(value));
}

int CLobbyState::OffLineRestore()
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->Restore());
}

int CLobbyState::OffLineDenyRestore()
{
    if (!HasBoth()) return 0;
    return Answer(m_pUser->DenyRestore());
}
