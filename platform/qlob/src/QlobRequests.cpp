// The request operations whose arguments the module's built families pass: each records its
// arguments in order.
#include <cstdio>

#include "QlobObjects.h"

namespace qlob {

// Turns each request on rooms, the role and the game into its name plus a list of argument texts
// and returns the answer of Record unchanged. Nothing is checked here: numbers of any range and
// null pointers are written down as they come. N takes a long long, so signed and unsigned 32-bit
// arguments both keep their value, such as -1 and 4294967295. The name and the ordered texts are
// all that tests and the scripted lobby get to see of a call.
bool ZorvUserImpl::Restore() { return Record("Restore", {}); }
bool ZorvUserImpl::DenyRestore() { return Record("DenyRestore", {}); }
bool ZorvUserImpl::CreateRoom(const char16_t* name, const char16_t* password, int32_t a, int32_t b, bool c, int32_t d,
                              int32_t e, int32_t f, float g, uint16_t h)
{
    // The order follows the parameters, so index 1 is the password's mark, index 4 the bool as 0
    // or 1, and index 8 the float in %g form.
    return Record("CreateRoom", {T(name), SecretArg(password), N(a), N(b), N(c), N(d), N(e), N(f), F(g), N(h)});
}
bool ZorvUserImpl::EnterRoom(const SGuid* room, const char16_t* password)
{
    // A null room is recorded as null, and the password as a mark that is equal for equal texts
    // within this process.
    return Record("EnterRoom", {GuidText(room), SecretArg(password)});
}
bool ZorvUserImpl::LeaveRoom() { return Record("LeaveRoom", {}); }
bool ZorvUserImpl::EnumRooms(uint16_t selector, int32_t first, int32_t last)
{
    return Record("EnumRooms", {N(selector), N(first), N(last)});
}
bool ZorvUserImpl::EnumerateRoomUsers() { return Record("EnumerateRoomUsers", {}); }
bool ZorvUserImpl::Kick(uint32_t userId) { return Record("Kick", {N(userId)}); }
bool ZorvUserImpl::InviteToEnter(uint32_t roleId) { return Record("InviteToEnter", {N(roleId)}); }
bool ZorvUserImpl::PursueToEnter(uint32_t roleId) { return Record("PursueToEnter", {N(roleId)}); }
bool ZorvUserImpl::SetReady(bool ready) { return Record("SetReady", {N(ready)}); }
bool ZorvUserImpl::StartGame() { return Record("StartGame", {}); }
bool ZorvUserImpl::RoomTalk(const char16_t* text) { return Record("RoomTalk", {T(text)}); }
bool ZorvUserImpl::SetJudgeOption(bool flag) { return Record("SetJudgeOption", {N(flag)}); }
bool ZorvUserImpl::SelectCamp(int32_t camp) { return Record("SelectCamp", {N(camp)}); }
bool ZorvUserImpl::CreateRole(const char16_t* name, int32_t a, int32_t b)
{
    return Record("CreateRole", {T(name), N(a), N(b)});
}
bool ZorvUserImpl::ChangeUnderwrite(const char16_t* text) { return Record("ChangeUnderwrite", {T(text)}); }
bool ZorvUserImpl::ChangeTitle(uint32_t title) { return Record("ChangeTitle", {N(title)}); }
bool ZorvUserImpl::EnumTitles() { return Record("EnumTitles", {}); }
bool ZorvUserImpl::QuerySelfInfo() { return Record("QuerySelfInfo", {}); }
bool ZorvUserImpl::QueryRoleInfo(uint32_t roleId) { return Record("QueryRoleInfo", {N(roleId)}); }
bool ZorvUserImpl::ChangeSelfNickName(const char16_t* name) { return Record("ChangeSelfNickName", {T(name)}); }
bool ZorvUserImpl::CheckNickName(const char16_t* name) { return Record("CheckNickName", {T(name)}); }
bool ZorvUserImpl::GetRoleState() { return Record("GetRoleState", {}); }
bool ZorvUserImpl::QueryRoleQlobState() { return Record("QueryRoleQlobState", {}); }
bool ZorvUserImpl::LoadMapComplete(int32_t value) { return Record("LoadMapComplete", {N(value)}); }
bool ZorvUserImpl::AddRobot(const SGuid* room, int32_t value) { return Record("AddRobot", {GuidText(room), N(value)}); }

bool SocialImpl::QueryValidGames() { return Record("QueryValidGames", {}); }
bool SocialImpl::LoginGameApp(const SGameAppId* app)
{
    std::string id;
    if (app) {
        // Two digits and the NUL, reused for each byte.
        char hex[3];
        for (uint8_t byte : app->bytes) {
            // %02X keeps the leading zero, so byte 10 gives 0A and the text has two digits per
            // byte.
            std::snprintf(hex, sizeof(hex), "%02X", byte);
            id += hex;
        }
    }
    // The test of app keeps a null pointer from being recorded as an empty id.
    return Record("LoginGameApp", {app ? id : "null"});
}

}  // namespace qlob
