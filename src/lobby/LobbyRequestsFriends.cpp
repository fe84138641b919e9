// The requests of friends, talk and reports. All but the report go to the social object.
#include "core/TextUtil.h"
#include "lobby/LobbyState.h"

// One flag chooses between two library calls: true sends MakeFriend, false sends BreakFriend, with
// the same role id. Both answers come back through the same 1 or 0, and m_friendList is not
// changed here.
int CLobbyState::MakeOrBreakFriend(uint32_t roleId, bool make)
{
    return SocialRequest([&](qlob::IZorvSocial& s) { return make ? s.MakeFriend(roleId) : s.BreakFriend(roleId); });
}

int CLobbyState::MakeFriendByName(const std::string& name)
{
    // Lives until the method ends, which covers the whole call made inside SocialRequest.
    const std::u16string wide = AnsiToWide(name);
    return SocialRequest([&](qlob::IZorvSocial& s) { return s.MakeFriendByName(wide.c_str()); });
}

int CLobbyState::LookUpUserByName(const std::string& name)
{
    const std::u16string wide = AnsiToWide(name);
    return SocialRequest([&](qlob::IZorvSocial& s) { return s.LookUpUserByName(wide.c_str()); });
}

// A refusal is sent too: accept = false still makes the library call, so a return of 1 means that
// the answer was taken, not that a friend was added.
int CLobbyState::AnswerFriendRequest(uint32_t roleId, bool accept)
{
    return SocialRequest([&](qlob::IZorvSocial& s) { return s.AcceptToMakeFriend(roleId, accept); });
}

int CLobbyState::EnumerateFriends()
{
    return SocialRequest([](qlob::IZorvSocial& s) { return s.EnumerateFriends(); });
}

int CLobbyState::TalkToFriend(uint32_t roleId, const std::string& text)
{
    const std::u16string wide = AnsiToWide(text);
    // SocialRequest also demands the user object, so talk is refused when either of the two is
    // missing.
    return SocialRequest([&](qlob::IZorvSocial& s) { return s.FriendTalk(roleId, wide.c_str()); });
}

int CLobbyState::WorldTalk(const std::string& text)
{
    const std::u16string wide = AnsiToWide(text);
    return SocialRequest([&](qlob::IZorvSocial& s) { return s.WorldTalk(wide.c_str()); });
}

int CLobbyState::GmForbidTalk(const std::string& text, uint32_t value)
{
    const std::u16string wide = AnsiToWide(text);
    return SocialRequest([&](qlob::IZorvSocial& s) { return s.GmForbidTalk(wide.c_str(), value); });
}

int CLobbyState::ReportPlayer(uint32_t a, uint32_t b, const std::string& text)
{
    const std::u16string wide = AnsiToWide(text);
    // Goes through UserRequest because ReportPlayer belongs to the user object; the text is the
    // last argument.
    return UserRequest([&](qlob::CZorvUser& u) { return u.ReportPlayer(a, b, wide.c_str()); });
}
