/*
 * Pushes arguments one at a time into the event manager and then fires the event, so the push
 * order is the argument order. Lists are first cut to what one event can carry.
 */
#include "lobby/LobbyEvents.h"

#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"

namespace lobbyevent {
void Int(int32_t value) { SystemEventMgr::Instance()->PushArgInt(value); }
void Number(double value) { SystemEventMgr::Instance()->PushArgDouble(value); }
void Text(const std::string& text) { SystemEventMgr::Instance()->PushArgString(text); }
void Fire(int eventId) { SystemEventMgr::Instance()->FireEvent(kScriptCategory, eventId, kEverySubId); }

void FireInts(int eventId, std::initializer_list<int32_t> values)
{
    for (int32_t value : values) Int(value);
    Fire(eventId);
}

size_t EventItems(int eventId, size_t items, size_t fixedArgs, size_t perItem)
{
    // The guards prevent an unsigned wrap and a division by zero. With 8 places left and 3
    // arguments per item, 2 items fit.
    const size_t room = fixedArgs < kMaxEventArgs && perItem > 0 ? (kMaxEventArgs - fixedArgs) / perItem : 0;
    if (items <= room) return items;
    LogPrintf(LOG_MAIN, LOG_ERR, "lobby event %d carries %zu of %zu entries", eventId, room, items);
    return room;
}

void FireValues(int eventId, const uint32_t* values, size_t delivered, size_t fixedArgs, bool asNumbers)
{
    // The caller pushes its fixedArgs arguments beforehand; here they only reduce the room.
    const size_t sent = EventItems(eventId, delivered, fixedArgs);
    for (size_t i = 0; i < sent; ++i) {
        // As a number 4000000000 keeps its value; as an int it becomes -294967296.
        if (asNumbers)
            Number(values[i]);
        else
            Int(static_cast<int32_t>(values[i]));
    }
    Fire(eventId);
}
}  // namespace lobbyevent
