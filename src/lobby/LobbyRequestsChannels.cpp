// The requests of chat channels.
#include "core/TextUtil.h"
#include "lobby/LobbyState.h"

int CLobbyState::CreateChannel(const std::string& name)
{
    // Converted before UserRequest tests the platform objects, so the work is done even when the
    // request is then refused. The lambda may capture it by reference because UserRequest runs the
    // lambda before returning.
    const std::u16string wide = AnsiToWide(name);
    return UserRequest([&](qlob::CZorvUser& u) { return u.CreateChannel(wide.c_str()); });
}

int CLobbyState::BreakChannel() { return UserRequest([](qlob::CZorvUser& u) { return u.BreakChannel(); }); }

int CLobbyState::ChangeChannel(uint32_t a, uint32_t b)
{
    // UserRequest tests both objects before it dereferences m_pUser, so the lambda is not run at
    // all while one is missing and the result is 0.
    return UserRequest([&](qlob::CZorvUser& u) { return u.ChangeChannel(a, b); });
}

int CLobbyState::LeaveChannel(uint32_t a) { return UserRequest([&](qlob::CZorvUser& u) { return u.LeaveChannel(a); }); }

int CLobbyState::QueryChannelList(uint32_t a, const std::string& text, uint32_t c, uint32_t d)
{
    // Only the text needs converting; the three numbers reach the library unchanged and in the
    // same order.
    const std::u16string wide = AnsiToWide(text);
    return UserRequest([&](qlob::CZorvUser& u) { return u.QueryChannelList(a, wide.c_str(), c, d); });
}

int CLobbyState::QueryChannelRole(uint32_t a)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.QueryChannelRole(a); });
}

int CLobbyState::ChannelTalk(uint32_t a, const std::string& text)
{
    const std::u16string wide = AnsiToWide(text);
    return UserRequest([&](qlob::CZorvUser& u) { return u.ChannelTalk(a, wide.c_str()); });
}
