#pragma once
// What tests and the sample see of the lobby library beyond its own interface: the requests a
// test asks to see are recorded, results are queued and delivered by the next Pump, and a small
// scripted lobby can answer the requests the sample makes: login, role, rooms, battle start;
// friends (the list, a status change, talk answered by the friend, who then invites the player
// into a team), the team's members and matchmaking, storage, wares and heroes, spirits, battle
// records, tasks, the four rankings and channels.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qlob.h"

namespace qlob::test {

struct Request {
    std::string op;  // the operation's name
    // In order: numbers in decimal, texts as UTF-8, GUIDs as 32 hex digits, a password as its
    // SecretMark (never its text), a null text as "null".
    std::vector<std::string> args;
};

using Result = std::function<void(IZorvUserHandler&)>;

// The scripted lobby's answers, read from the library's configuration file at InitQuorl:
// <QlobClient><Role id=".." name=".."/><BattleServer address=".." port=".."/></QlobClient>.
// Without a BattleServer element the scripted lobby stays off.
struct ScriptedLobby {
    bool enabled = false;
    uint32_t roleId = 10001;
    std::string roleName = "Player";
    std::string battleAddress = "127.0.0.1";
    uint16_t battlePort = 0;
    // The player's two friends; talk to the first brings its invitation into the team below.
    uint32_t friendId = 10002;
    uint32_t rivalId = 10003;
    SGuid team = {0x7EA30001u, 0x0001, 0x0002, {9, 8, 7, 6, 5, 4, 3, 2}};
};

// Forgets every request, result, object and setting (objects handed out become invalid).
void Reset();
// Delivered, in order, by the next Pump of the live social object.
void QueueResult(Result result);
size_t PendingResults();
// Requests are recorded only while a test asks for them: the last `capacity` ones (at most
// kMaxRecordedRequests), older ones dropped. 0 stops the recording and forgets the record.
constexpr size_t kMaxRecordedRequests = 1024;
void RecordRequests(size_t capacity);
// The recorded requests, oldest first.
std::vector<Request> Requests();
// Requests dropped from the full record since it was last cleared.
size_t DroppedRequests();
void ClearRequests();
// What a password is recorded as: a mark of the text under a key drawn for this process, equal
// for equal texts, that cannot be read back. A null text is recorded as "null".
std::string SecretMark(const char16_t* text);
// The logins whose objects the library still holds. A login's objects go with the release of its
// social object, except the last login's: the module may still call that user object after the
// release, so they go when a later login replaces it. Shutdown frees them all.
size_t HeldLogins();
// The answer of every request operation (true at start).
void SetAccept(bool accept);
void SetLoginFails(bool fails);
void SetScriptedLobby(const ScriptedLobby& lobby);
const ScriptedLobby& GetScriptedLobby();

bool InsidePump();
// Calls the library refuses because they came from inside Pump (a Release), or a result that
// reached the handler outside Pump.
int GuardViolations();
int InitCount();
int ShutdownCount();
int ReleaseCount();
int PumpCount();
// The last login's arguments.
struct LoginCall {
    std::string server;
    unsigned port = 0;
    unsigned long data = 0;
    unsigned long uin = 0;
    uint32_t type = 0;
};
const LoginCall& LastLogin();

}  // namespace qlob::test
