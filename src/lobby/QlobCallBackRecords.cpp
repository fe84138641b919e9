// Results of battle records, tasks and rankings: eight lists kept as the library delivers them,
// four rankings with their names converted, and the notices that only forward their values.
#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/QlobCallBack.h"

using namespace lobbyevent;

namespace {

// Replaces a list with copies of the records the library handed over.
template <class T>
void CopyRecords(LobbyBoundedList<T>& list, const T* records, int32_t count)
{
    // The function returns each record by value, so what reaches the list is a copy and not a
    // reference into the library's array. The same limit on entries holds for each list filled
    // here.
    list.Replace(DeliveredCount(records, count), CLobbyState::Instance().m_nMaxListEntries,
                 [&](size_t i) { return records[i]; });
}

// A ranking: its list replaced whatever the result, a null entry skipped; the event carries the
// library's count.
void TakeRanking(LobbyBoundedList<SLobbyTopEntry>& list, int eventId, int32_t result, int32_t value,
                 const qlob::STopInfo* const* entries, int32_t count)
{
    // Positions of the entries that are not null, so the list is sized by these and not by count.
    // With entries {A, null, B} present is {0, 2}: list position 1 reads entries[2], and the list
    // gets two rows while the event below still says 3.
    const std::vector<size_t> present = PresentEntries(entries, count);
    list.Replace(present.size(), CLobbyState::Instance().m_nMaxListEntries, [&](size_t i) {
        const qlob::STopInfo& entry = *entries[present[i]];
        // The fields are set by position, so their order must follow the declaration of
        // SLobbyTopEntry.
        return SLobbyTopEntry{entry.roleId, entry.place, LobbyText(entry.roleName), entry.score};
    });
    // Fired last, so that a handler which reads the list on this event finds the new ranking.
    FireInts(eventId, {result, value, count});
}

// Sends one record as one event with its four values in the order w, x, y, z.
void FireFour(int eventId, const qlob::SFourValues& record)
{
    FireInts(eventId, {static_cast<int32_t>(record.w), static_cast<int32_t>(record.x), static_cast<int32_t>(record.y),
                       static_cast<int32_t>(record.z)});
}

// Sends one event per delivered record with only the first four of its values; the rest are
// dropped. With no record there is no event at all.
void FireFirstFour(int eventId, const qlob::SSevenValues* records, int32_t count)
{
    const size_t delivered = DeliveredCount(records, count);
    for (size_t i = 0; i < delivered; ++i) {
        const uint32_t* v = records[i].values;
        // The unsigned values keep their 32 bits but are read as signed, so 4294967295 arrives as
        // -1.
        FireInts(eventId, {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                           static_cast<int32_t>(v[3])});
    }
}

}  // namespace

// The list is replaced whatever the result, unlike in OnQueryZorvHistory, so a failed query can
// leave it empty or changed. The event carries result, role id and count in that order.
void CQlobCallBack::OnQueryBattleProfile(int32_t result, uint32_t roleId, const qlob::SWarRecord* records,
                                         int32_t count)
{
    CLobbyState& state = CLobbyState::Instance();
    CopyRecords(state.m_warRecords, records, count);
    // Kept beside the list so that a reader can tell whose records it holds; both are set in the
    // same call and must stay in step.
    state.m_uWarRecordRoleId = roleId;
    Int(result);
    Number(roleId);
    FireInts(kBattleProfile, {count});
}

// Only result 0 replaces the history. After any other result the list still holds the earlier
// records, perhaps those of another role, yet the event goes out all the same, so a handler has to
// look at the result before it reads the list.
void CQlobCallBack::OnQueryZorvHistory(int32_t result, uint32_t roleId, const qlob::SHistoryRecord* records,
                                       int32_t count)
{
    if (result == 0) CopyRecords(CLobbyState::Instance().m_battleHistory, records, count);
    Int(result);
    Number(roleId);
    Number(static_cast<uint32_t>(count));
    Fire(kZorvHistory);
}

// As with the history, a failed query leaves the earlier heroes in place. The event has four
// values: result, role id, value and count.
void CQlobCallBack::OnFrequecyHero(int32_t result, uint32_t roleId, int32_t value, const qlob::SHeroUsage* records,
                                   int32_t count)
{
    if (result == 0) CopyRecords(CLobbyState::Instance().m_freqHeroes, records, count);
    Int(result);
    Number(roleId);
    FireInts(kFrequecyHero, {value, count});
}

// The scores are replaced even when the result is not 0. The event names only result and role id,
// so the number of scores has to be taken from the list itself.
void CQlobCallBack::OnQueryZorvScore(int32_t result, uint32_t roleId, const qlob::SScoreRecord* records,
                                     int32_t count)
{
    CopyRecords(CLobbyState::Instance().m_scores, records, count);
    Int(result);
    Number(roleId);
    Fire(kZorvScore);
}

// The four ranking results share TakeRanking and differ only in the list they fill and the event
// they fire, so a change to the event's values belongs there.
void CQlobCallBack::OnQueryLadderTops(int32_t result, int32_t value, const qlob::STopInfo* const* entries,
                                      int32_t count)
{
    TakeRanking(CLobbyState::Instance().m_ladderTops, kLadderTops, result, value, entries, count);
}

void CQlobCallBack::OnQueryMVPTops(int32_t result, int32_t value, const qlob::STopInfo* const* entries, int32_t count)
{
    TakeRanking(CLobbyState::Instance().m_mvpTops, kMVPTops, result, value, entries, count);
}

void CQlobCallBack::OnQueryWinTops(int32_t result, int32_t value, const qlob::STopInfo* const* entries, int32_t count)
{
    TakeRanking(CLobbyState::Instance().m_winTops, kWinTops, result, value, entries, count);
}

void CQlobCallBack::OnQueryTotalGamesTops(int32_t result, int32_t value, const qlob::STopInfo* const* entries,
                                          int32_t count)
{
    TakeRanking(CLobbyState::Instance().m_totalGamesTops, kTotalGamesTops, result, value, entries, count);
}

// There is no result to check, so each call replaces the tasks. The event has no values; a handler
// reads the tasks from the state.
void CQlobCallBack::OnQueryRoleTask(const qlob::STaskInfo* records, int32_t count)
{
    CopyRecords(CLobbyState::Instance().m_tasks, records, count);
    Fire(kRoleTask);
}

void CQlobCallBack::OnEvent20099(int32_t a, int32_t b) { FireInts(kEvent20099, {a, b}); }
void CQlobCallBack::OnEvent20100(int32_t a, int32_t b) { FireInts(kEvent20100, {a, b}); }
void CQlobCallBack::OnEvent20103(int32_t value) { FireInts(kEvent20103, {value}); }

// Two separate arrays give two kinds of event, and all records go before the first single value.
// Two records and three values make two kEvent20127 events followed by three kEvent20104 events.
void CQlobCallBack::OnEvent20127(const qlob::SFourValues* records, int32_t count, const uint32_t* values,
                                 int32_t count2)
{
    const size_t delivered = DeliveredCount(records, count);
    for (size_t i = 0; i < delivered; ++i) FireFour(kEvent20127, records[i]);
    const size_t deliveredValues = DeliveredCount(values, count2);
    for (size_t i = 0; i < deliveredValues; ++i) FireInts(kEvent20104, {static_cast<int32_t>(values[i])});
}

void CQlobCallBack::OnEvent20105(int32_t a, int32_t b) { FireInts(kEvent20105, {a, b}); }
void CQlobCallBack::OnEvent20122(int32_t a, int32_t b) { FireInts(kEvent20122, {a, b}); }
void CQlobCallBack::OnEvent20123(int32_t a, int32_t b) { FireInts(kEvent20123, {a, b}); }
void CQlobCallBack::OnEvent20124(int32_t a, int32_t b, int32_t c) { FireInts(kEvent20124, {a, b, c}); }

// A null record fires nothing, so a handler never gets made-up zeros here.
void CQlobCallBack::OnEvent20125(const qlob::SFourValues* record)
{
    if (record) FireFour(kEvent20125, *record);
}

void CQlobCallBack::OnEvent20126(int32_t a, int32_t b, int32_t c, int32_t d) { FireInts(kEvent20126, {a, b, c, d}); }
// Same shape as OnEvent20129, one event per record with its first four values; only the event id
// differs.
void CQlobCallBack::OnEvent20128(const qlob::SSevenValues* records, int32_t count)
{
    FireFirstFour(kEvent20128, records, count);
}
void CQlobCallBack::OnEvent20129(const qlob::SSevenValues* records, int32_t count)
{
    FireFirstFour(kEvent20129, records, count);
}
