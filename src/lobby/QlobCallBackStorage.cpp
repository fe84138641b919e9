// Results of storage, the store, the altar and gold: the keyed record list, and events that hand
// the records' values to the scripts in the orders the scripts expect.
#include <cstdio>

#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/QlobCallBack.h"
#include "win32_shell.h"

using namespace lobbyevent;

namespace {

// Lets unsigned fields stand in the signed lists of FireInts. The bits stay the same, so a value
// above 2147483647 arrives negative.
int32_t I(uint32_t value) { return static_cast<int32_t>(value); }

// The third and fourth values go over swapped.
void FireStorageItem(int eventId, const qlob::SStorageItem& item)
{
    // With a to g holding 1 to 7 the event carries 1, 2, 4, 3, 5, 6, 7.
    FireInts(eventId, {I(item.a), I(item.b), I(item.d), I(item.c), I(item.e), I(item.f), I(item.g)});
}

// Only the key is kept, and before the event fires; the record's other values live in the event
// alone. OnEvent20080 later takes the key out again.
void KeepAndFireKeyed(int eventId, const qlob::SKeyedRecord& record)
{
    CLobbyState& state = CLobbyState::Instance();
    state.m_keyedRecords.Append(record.key, state.m_nMaxListEntries);
    // The order is not that of the fields: key 9 with a to d holding 1 to 4 goes as 9, 3, 4, 2, 1,
    // and then e and f follow as numbers.
    for (uint32_t value : {record.key, record.c, record.d, record.b, record.a}) Int(I(value));
    Number(static_cast<double>(record.e));
    Number(static_cast<double>(record.f));
    Fire(eventId);
}

void FireWare(int eventId, const qlob::SWareInfo& ware)
{
    FireInts(eventId, {I(ware.id), I(ware.a), I(ware.b), ware.c});
}

// 0 and 1 pass, every other result is 2.
int32_t ComposeCode(int32_t result) { return result == 0 || result == 1 ? result : 2; }

}  // namespace

void CQlobCallBack::OnEvent20054(int32_t value) { FireInts(kEvent20054, {value}); }
void CQlobCallBack::OnEvent20055(int32_t a, int32_t b) { FireInts(kEvent20055, {a, b}); }

// One event per item and none to close the list, so an empty storage fires nothing.
void CQlobCallBack::OnStorageItemList(const qlob::SStorageItem* records, int32_t count)
{
    const size_t delivered = DeliveredCount(records, count);
    for (size_t i = 0; i < delivered; ++i) FireStorageItem(kStorageItem, records[i]);
}

void CQlobCallBack::OnAddStorageItem(const qlob::SStorageItem* record)
{
    if (record) FireStorageItem(kAddStorageItem, *record);
}

void CQlobCallBack::OnUpdateStorageItem(int32_t a, int32_t b) { FireInts(kUpdateStorageItem, {a, b}); }
void CQlobCallBack::OnEvent20081(int32_t value) { FireInts(kEvent20081, {value}); }
void CQlobCallBack::OnUseStorageItem(int32_t result, int32_t a, int32_t b)
{
    FireInts(kUseStorageItem, {result, a, b});
}
void CQlobCallBack::OnEvent20144(int32_t a, int32_t b, int32_t c) { FireInts(kEvent20144, {a, b, c}); }

void CQlobCallBack::OnComposeItem(uint32_t a, int32_t b, int32_t c)
{
    char trace[256];
    // snprintf never writes past the buffer and always ends the text, so a longer message would be
    // cut at 255 bytes. It goes only to the debugger's output.
    std::snprintf(trace, sizeof trace, "★★★★★★★★★★★合成物品：%u, %d, %d★★★★★★★★★★", a, b, c);
    OutputDebugStringA(trace);
    FireInts(kComposeItem, {I(a), b, c});
}

void CQlobCallBack::OnEvent20086(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5, int32_t value)
{
    // Only the low 16 bits of these five are passed on: 0x12345 goes as 0x2345, which is 9029. The
    // last argument, value, is sent whole.
    for (uint32_t v : {v1, v2, v3, v4, v5}) Int(static_cast<int32_t>(v & 0xFFFFu));
    FireInts(kEvent20086, {value});
}

void CQlobCallBack::OnEvent20080(uint32_t key)
{
    // A key that is not in the list fires no event, so handlers hear only of keys that were kept.
    if (!CLobbyState::Instance().m_keyedRecords.RemoveFirst(key)) return;
    FireInts(kEvent20080, {I(key)});
}

void CQlobCallBack::OnEvent20079(const qlob::SKeyedRecord* record)
{
    if (record) KeepAndFireKeyed(kEvent20079, *record);
}

// The records are added to those already kept; the list is not emptied first. Each goes through
// the same steps as the single record of OnEvent20079, under its own event id.
void CQlobCallBack::OnEvent20078(const qlob::SKeyedRecord* records, int32_t count)
{
    const size_t delivered = DeliveredCount(records, count);
    for (size_t i = 0; i < delivered; ++i) KeepAndFireKeyed(kEvent20078, records[i]);
}

void CQlobCallBack::OnEvent20057(const qlob::SValuePair* pairs, int32_t count)
{
    const size_t delivered = DeliveredCount(pairs, count);
    // The second value goes first: a pair of 3 and 8 arrives as 8, 3.
    for (size_t i = 0; i < delivered; ++i) FireInts(kEvent20057, {I(pairs[i].second), I(pairs[i].first)});
}

void CQlobCallBack::OnEvent20058(const qlob::SValueTriple* triples, int32_t count)
{
    const size_t delivered = DeliveredCount(triples, count);
    // The last two change places: 1, 2, 3 arrives as 1, 3, 2.
    for (size_t i = 0; i < delivered; ++i)
        FireInts(kEvent20058, {I(triples[i].first), I(triples[i].third), I(triples[i].second)});
}

// Success sends two values, 0 and value; a failure sends just its code. Codes 1 to 4 pass
// unchanged and all others become 5, so both 7 and -1 arrive as 5.
void CQlobCallBack::OnUpLevHero(int32_t result, int32_t value)
{
    if (result == 0) {
        FireInts(kUpLevHero, {0, value});
    } else {
        FireInts(kUpLevHero, {result >= 1 && result <= 4 ? result : 5});
    }
}

// Shares ComposeCode with OnComposeGem, so a handler sees only 0, 1 or 2: a result of 5 or -1
// arrives as 2.
void CQlobCallBack::OnComposeFragment(int32_t result) { FireInts(kComposeFragment, {ComposeCode(result)}); }
void CQlobCallBack::OnComposeGem(int32_t result) { FireInts(kComposeGem, {ComposeCode(result)}); }

void CQlobCallBack::OnEvent20073(const qlob::SWareInfo* ware)
{
    if (ware) FireWare(kEvent20073, *ware);
}

void CQlobCallBack::OnEvent20062(const std::vector<qlob::SWareInfo>& wares)
{
    // One event per ware in the order of the vector; an empty vector fires nothing. The values are
    // laid out as in OnEvent20073.
    for (const qlob::SWareInfo& ware : wares) FireWare(kEvent20062, ware);
}

void CQlobCallBack::OnQueryPrice(const qlob::SWarePrice* price)
{
    // The result goes first and the three values follow even when it reports a failure. Only a
    // null price fires nothing.
    if (price) FireInts(kQueryPrice, {price->result, I(price->a), I(price->b), I(price->c)});
}

void CQlobCallBack::OnBuyWare(const qlob::SWarePurchase* purchase)
{
    // Without a purchase record there is no result to report either, so no event goes out.
    if (!purchase) return;
    FireInts(kBuyWare, {purchase->result, I(purchase->a), I(purchase->b), I(purchase->c), I(purchase->d)});
}

void CQlobCallBack::OnEvent20064(int32_t value) { FireInts(kEvent20064, {value}); }
void CQlobCallBack::OnEvent20130(int32_t value) { FireInts(kEvent20130, {value}); }
void CQlobCallBack::OnEvent20131(int32_t value) { FireInts(kEvent20131, {value}); }
void CQlobCallBack::OnEvent20136(int32_t value) { FireInts(kEvent20136, {value}); }
void CQlobCallBack::OnEvent20137(int32_t value) { FireInts(kEvent20137, {value}); }
void CQlobCallBack::OnEvent20132(int32_t value) { FireInts(kEvent20132, {value}); }
void CQlobCallBack::OnExchgGold(int32_t result) { FireInts(kExchgGold, {result}); }
void CQlobCallBack::OnEvent20133(int32_t a, int32_t b, int32_t c) { FireInts(kEvent20133, {a, b, c}); }
void CQlobCallBack::OnEvent20134(int32_t value) { FireInts(kEvent20134, {value}); }
void CQlobCallBack::OnEvent20135(int32_t value) { FireInts(kEvent20135, {value}); }

void CQlobCallBack::OnEvent20170(const uint32_t* values, int32_t count)
{
    // Nothing is put in front of the values, hence the 0, where the one-key spirit events pass 1
    // or 5.
    FireValues(kEvent20170, values, DeliveredCount(values, count), 0);
}

void CQlobCallBack::OnEvent20148(int32_t value) { FireInts(kEvent20148, {value}); }
