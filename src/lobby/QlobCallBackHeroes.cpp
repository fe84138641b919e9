// Results of nameplates, heroes, talents and skins: nothing is kept, every value goes to the
// scripts as an int.
#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyLists.h"
#include "lobby/QlobCallBack.h"

using namespace lobbyevent;

void CQlobCallBack::OnEvent20102(int32_t a, int32_t b) { FireInts(kEvent20102, {a, b}); }

void CQlobCallBack::OnEvent20083(const qlob::SFourValues* records, int32_t count)
{
    // The first argument counts the records that follow, which is what the scripts walk.
    const size_t sent = EventItems(kEvent20083, DeliveredCount(records, count), 1, 2);
    Int(static_cast<int32_t>(sent));
    for (size_t i = 0; i < sent; ++i) {
        Int(static_cast<int32_t>(records[i].w));
        Int(static_cast<int32_t>(records[i].y));
    }
    Fire(kEvent20083);
}

void CQlobCallBack::OnEvent20084(int32_t a, int32_t b) { FireInts(kEvent20084, {b, a}); }
void CQlobCallBack::OnEvent20085(int32_t a, int32_t b, int32_t c) { FireInts(kEvent20085, {c, a, b}); }

void CQlobCallBack::OnEvent20101(const uint32_t* values, int32_t count)
{
    // Like 20083, the first argument counts the values that follow.
    const size_t sent = EventItems(kEvent20101, DeliveredCount(values, count), 1);
    Int(static_cast<int32_t>(sent));
    FireValues(kEvent20101, values, sent, 1);
}

void CQlobCallBack::OnEvent20097(int32_t value) { FireInts(kEvent20097, {value}); }

void CQlobCallBack::OnEvent20087(const uint32_t* values, int32_t count)
{
    const size_t delivered = DeliveredCount(values, count);
    for (size_t i = 0; i < delivered; ++i) FireInts(kEvent20087, {static_cast<int32_t>(values[i])});
}

void CQlobCallBack::OnEvent20088(int32_t a, int32_t b, int32_t c) { FireInts(kEvent20088, {a, b, c}); }
void CQlobCallBack::OnEvent20089(int32_t a, int32_t b) { FireInts(kEvent20089, {a, b}); }
void CQlobCallBack::OnEvent20090(int32_t a, int32_t b) { FireInts(kEvent20090, {a, b}); }

void CQlobCallBack::OnEvent20091(const uint32_t* values, int32_t count, const uint32_t* values2, int32_t count2)
{
    FireValues(kEvent20091, values, DeliveredCount(values, count), 0);
    FireValues(kEvent20092, values2, DeliveredCount(values2, count2), 0);
}

void CQlobCallBack::OnEvent20093(int32_t a, int32_t b) { FireInts(kEvent20093, {a, b}); }
void CQlobCallBack::OnEvent20094(int32_t a, int32_t b) { FireInts(kEvent20094, {a, b}); }
