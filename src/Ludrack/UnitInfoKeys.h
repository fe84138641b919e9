#pragma once
// Keys of the unit attributes (CPlayer::GetInfoInt / SetInfo) that several parts of the shell
// read, so that each is spelt once. Keys one file alone uses stay beside their reader.

constexpr int kRoleTypeKey = 1043;
constexpr int kCampKey = 1044;
constexpr int kOwnerKey = 1049;   // the owner's id, kept in 32 bits
constexpr int kStealthKey = 1050;
constexpr int kLifeKey = 2007;
constexpr int kKindKey = 2101;
constexpr int kDetectedKey = 2138;
constexpr int kJumpingKey = 2143;  // 1 while a jump is under way

// The kind (kKindKey) of a hero.
constexpr int kHeroKind = 1;
