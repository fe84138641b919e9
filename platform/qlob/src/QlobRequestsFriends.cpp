// The request operations of friends, talk and reports: each records its arguments in order.
#include "QlobObjects.h"

namespace qlob {

// Records the friend and talk requests of the social object and the user object's ReportPlayer,
// each returning the answer of Record. That answer only says whether the request was accepted; a
// result arrives through the handler at a later Pump.
bool SocialImpl::MakeFriend(uint32_t roleId) { return Record("MakeFriend", {N(roleId)}); }
bool SocialImpl::MakeFriendByName(const char16_t* name) { return Record("MakeFriendByName", {T(name)}); }
bool SocialImpl::LookUpUserByName(const char16_t* name) { return Record("LookUpUserByName", {T(name)}); }
bool SocialImpl::BreakFriend(uint32_t roleId) { return Record("BreakFriend", {N(roleId)}); }
bool SocialImpl::AcceptToMakeFriend(uint32_t roleId, bool accept)
{
    // The bool is written as 1 to accept and 0 to refuse.
    return Record("AcceptToMakeFriend", {N(roleId), N(accept)});
}
bool SocialImpl::EnumerateFriends() { return Record("EnumerateFriends", {}); }
bool SocialImpl::FriendTalk(uint32_t roleId, const char16_t* text)
{
    return Record("FriendTalk", {N(roleId), T(text)});
}
bool SocialImpl::WorldTalk(const char16_t* text) { return Record("WorldTalk", {T(text)}); }
bool SocialImpl::GmForbidTalk(const char16_t* text, uint32_t value)
{
    // The text comes first here, unlike in FriendTalk, where the number does.
    return Record("GmForbidTalk", {T(text), N(value)});
}
bool ZorvUserImpl::ReportPlayer(uint32_t a, uint32_t b, const char16_t* text)
{
    return Record("ReportPlayer", {N(a), N(b), T(text)});
}

}  // namespace qlob
