#pragma once
// The battle frame ids the module itself acts on, so that each is spelt once. Which schema
// message each id carries is the message-id table's business.
#include <cstdint>

inline constexpr uint16_t kIdDropped = 1004;
inline constexpr uint16_t kIdScriptLoopback = 9999;
// Lock-step frames start here; navigation frames are the range below.
inline constexpr uint16_t kIdFirstLockStep = 10000;
inline constexpr uint16_t kIdMonster = 10001;
inline constexpr uint16_t kIdDelPlayer = 10002;
inline constexpr uint16_t kIdDamage = 10008;
inline constexpr uint16_t kIdState = 10009;
inline constexpr uint16_t kIdMasterAction = 10012;
// The move order is built natively and sent under this id; the server never sends it back,
// so no received frame of this id is decoded.
inline constexpr uint16_t MSGID_PLAYER_MOVE_REQUEST = 10018;
inline constexpr uint16_t kIdFirstNavigation = 10030;
inline constexpr uint16_t kIdLastNavigation = 10050;
