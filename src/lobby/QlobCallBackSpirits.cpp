// Results of spirits: the spirit list, and the events of searching, selling, picking up,
// equipping, devouring and fusing.
#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/QlobCallBack.h"

using namespace lobbyevent;

namespace {

// The last argument tells a single search (0) from a record of a one-key search (1).
void FireSearch(const qlob::SSpiritSearch& record, int32_t oneKey)
{
    Int(static_cast<int32_t>(record.w));
    Int(static_cast<int32_t>(record.x));
    Number(record.y);
    Int(static_cast<int32_t>(record.z));
    Int(oneKey);
    Fire(kSearchSpiritArea);
}

// An id list after the result, each id as a number.
void FireIds(int eventId, int32_t result, const uint32_t* ids, int32_t count)
{
    // The result goes first, and the 1 passed below matches this one value ahead of the ids;
    // OnDevourSpiritOneKey passes 5 after its five. Put another value in front and that number has
    // to change too.
    Int(result);
    FireValues(eventId, ids, DeliveredCount(ids, count), 1, true);
}

}  // namespace

// Each call replaces the whole list, as there is no result to check. The event has no values, so a
// handler reads the spirits from the state.
void CQlobCallBack::OnQueryRoleSpirit(const qlob::SSpiritInfo* records, int32_t count)
{
    CLobbyState& state = CLobbyState::Instance();
    state.m_spirits.Replace(DeliveredCount(records, count), state.m_nMaxListEntries, [&](size_t i) {
        return SLobbySpirit{records[i].id, records[i].spiritId, records[i].pos, records[i].exp};
    });
    Fire(kRoleSpirit);
}

// A null record fires nothing. The 0 marks a single search, because both kinds of search share one
// event id.
void CQlobCallBack::OnSearchSpiritArea(const qlob::SSpiritSearch* record)
{
    if (record) FireSearch(*record, 0);
}

// Each record goes out as a search event, then one closing event gives the library's count. Three
// records make three events marked 1 and then one carrying 3, so a handler can tell when the batch
// is complete.
void CQlobCallBack::OnSearchSpiritAreaOneKey(const qlob::SSpiritSearch* records, int32_t count)
{
    const size_t delivered = DeliveredCount(records, count);
    for (size_t i = 0; i < delivered; ++i) FireSearch(records[i], 1);
    FireInts(kSearchSpiritAreaOneKey, {count});
}

// Only reports the sale. The kept spirit list is not touched here and changes only when
// OnQueryRoleSpirit delivers it again.
void CQlobCallBack::OnSellSpirit(int32_t result, uint32_t spiritId)
{
    Int(result);
    Number(spiritId);
    Fire(kSellSpirit);
}

// Same shape as OnPickupSpiritOneKey: the result, then the ids, in a single event.
void CQlobCallBack::OnSellSpiritOneKey(int32_t result, const uint32_t* ids, int32_t count)
{
    FireIds(kSellSpiritOneKey, result, ids, count);
}

void CQlobCallBack::OnPickupSpirit(int32_t result, uint32_t spiritId)
{
    Int(result);
    Number(spiritId);
    Fire(kPickupSpirit);
}

void CQlobCallBack::OnPickupSpiritOneKey(int32_t result, const uint32_t* ids, int32_t count)
{
    FireIds(kPickupSpiritOneKey, result, ids, count);
}

void CQlobCallBack::OnUnLockSpiritBagCell(int32_t a, int32_t b, int32_t c)
{
    FireInts(kUnLockSpiritBagCell, {a, b, c});
}

// The event has four values, result, spirit id, c and d, whatever the result was.
void CQlobCallBack::OnEquipSpirit(int32_t result, uint32_t spiritId, int32_t c, int32_t d)
{
    Int(result);
    Number(spiritId);
    FireInts(kEquipSpirit, {c, d});
}

void CQlobCallBack::OnUnEquipSpirit(int32_t result, uint32_t spiritId, int32_t c)
{
    Int(result);
    Number(spiritId);
    FireInts(kUnEquipSpirit, {c});
}

void CQlobCallBack::OnDevourSpirit(int32_t a, uint32_t b, int32_t c, uint32_t d, int32_t e,
                                   const qlob::SSpiritInfo* spirit)
{
    // Without a record the devoured spirit's values go over as 0.
    const qlob::SSpiritInfo record = spirit ? *spirit : qlob::SSpiritInfo{};
    // The event has nine values: the five arguments, then the record's id, spiritId, pos and exp.
    // The unsigned ones go through Number and the signed ones through Int.
    Int(a);
    Number(b);
    Int(c);
    Number(d);
    Int(e);
    Number(record.id);
    FireInts(kDevourSpirit, {record.spiritId, record.pos, record.exp});
}

void CQlobCallBack::OnDevourSpiritOneKey(int32_t a, const qlob::SSpiritInfo* spirit, const uint32_t* ids,
                                         int32_t count)
{
    // A null spirit gives an empty record, so the ids behind it keep their places in the event.
    const qlob::SSpiritInfo record = spirit ? *spirit : qlob::SSpiritInfo{};
    // Here the record's id comes after exp, while OnDevourSpirit sends it before spiritId. The two
    // events can't be read by the same positions.
    for (int32_t value : {a, record.spiritId, record.pos, record.exp}) Int(value);
    Number(record.id);
    // Five values are already in front of the ids: a, spiritId, pos, exp and id.
    FireValues(kDevourSpiritOneKey, ids, DeliveredCount(ids, count), 5, true);
}

void CQlobCallBack::OnFuseSpirit(int32_t a, int32_t b, uint32_t c)
{
    Int(a);
    Int(b);
    Number(c);
    Fire(kFuseSpirit);
}

void CQlobCallBack::OnEvent20119(int32_t value) { FireInts(kEvent20119, {value}); }
void CQlobCallBack::OnEvent20120(int32_t value) { FireInts(kEvent20120, {value}); }
void CQlobCallBack::OnEvent20121(int32_t value) { FireInts(kEvent20121, {value}); }
