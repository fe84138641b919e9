#include "lobby/LobbyEvents.h"

#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"

namespace lobbyevent {
void Int(int32_t value) { SystemEventMgr::Instance()->PushArgInt(value); }
void Number(double value) { SystemEventMgr::Instance()->PushArgDouble(value); }
void Text(const std::string& text) { SystemEventMgr::Instance()->PushArgString(text); }
void Fire(int eventId) { SystemEventMgr::Instance()->FireEvent(kScriptCategory, eventId, kEverySubId); }
}  // namespace lobbyevent
