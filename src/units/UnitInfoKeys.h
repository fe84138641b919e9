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
constexpr int kNoVisionKey = 2088;      // 1: gives no vision, shown without its second visibility flag
constexpr int kRevealedKey = 2133;      // 1: revealed through the fog
constexpr int kSharesVisionKey = 2135;  // 1: gives vision to the local camp whatever its camp
constexpr int kSharesVision2Key = 2204;
constexpr int kFogRuleKey = 2150;       // 3: a kind-2000 unit follows the heroes' fog rule

// The kind (kKindKey) of a hero.
constexpr int kHeroKind = 1;
