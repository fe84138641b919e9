#pragma once
// Script event ids the lobby fires (category 1, sub-id -1), in one list.
namespace lobbyevent {
constexpr int kLoginStage = 10004;      // int 1 lobby login started, int 2 role state arrived
constexpr int kMessage = 10018;         // caption, message, int 1
constexpr int kLoginFailed = 10027;     // int 1027, the login thread's result text
constexpr int kLogin = 20017;
constexpr int kCreateRoom = 20018;
constexpr int kEnumRooms = 20019;
constexpr int kRoomUpdate = 20020;
constexpr int kRoomReady = 20021;
constexpr int kJudgeOption = 20022;
constexpr int kEnterRoom = 20023;
constexpr int kLeaveRoom = 20024;
constexpr int kRoomTalk = 20025;
constexpr int kRoomClosed = 20030;
constexpr int kRoleInfo = 20032;
constexpr int kStartup = 20034;
constexpr int kNickName = 20036;
constexpr int kOfflineReset = 20037;
constexpr int kRestorable = 20038;
constexpr int kRestore = 20039;
constexpr int kStartupState = 20040;
constexpr int kOffline = 20041;
constexpr int kCreateRole = 20042;
constexpr int kRoleState = 20043;
constexpr int kRoleSelected = 20044;
constexpr int kEvent20045 = 20045;
constexpr int kTitle = 20047;
constexpr int kUnderwrite = 20048;
constexpr int kTitles = 20049;
constexpr int kGameApps = 20050;
constexpr int kLoginGameApp = 20051;
constexpr int kEvent20069 = 20069;
constexpr int kEvent20070 = 20070;
constexpr int kEvent20071 = 20071;
constexpr int kEvent20072 = 20072;
constexpr int kInviteToEnter = 20146;
constexpr int kInvitedToRoom = 20147;
constexpr int kPursueToEnter = 20149;
constexpr int kEvent20150 = 20150;
constexpr int kEvent20166 = 20166;
constexpr int kEvent20175 = 20175;
}  // namespace lobbyevent
