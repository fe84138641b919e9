#pragma once
// The records the library hands to the handlers of friends, teams, storage and the store,
// heroes, spirits, battle records, rankings and channels. Like every record the library hands
// over, they and their texts (UTF-16, NUL-terminated) are valid only during the handler call.
#include <cstdint>

namespace qlob {

// Friends and talk.
struct SFriendInfo {
    uint32_t reserved = 0;
    uint32_t roleId = 0;
    const char16_t* name = nullptr;
    uint32_t value = 0;
    uint32_t reserved2 = 0;
    uint32_t reserved3 = 0;
    uint8_t status = 0;
};

// One entry of a name list, handed over as an array of pointers.
struct SNameInfo {
    const char16_t* name = nullptr;
    uint8_t flag = 0;
};

// Teams.
struct STeamMemberInfo {
    uint32_t roleId = 0;
    uint32_t lookface = 0;
    int32_t score = 0;
    int32_t rank = 0;
    int32_t level = 0;
    int32_t load = 0;
    uint8_t ready = 0;
    const char16_t* name = nullptr;
};

// Storage, store, items and gold.
struct SStorageItem {
    uint32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
};

struct SKeyedRecord {
    uint32_t key = 0;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    uint32_t reserved = 0;
    int64_t e = 0;
    int64_t f = 0;
};

struct SValuePair {
    uint32_t first = 0, second = 0;
};

struct SValueTriple {
    uint32_t first = 0, second = 0, third = 0;
};

struct SWareInfo {
    uint32_t id = 0, a = 0, b = 0;
    uint8_t c = 0;
};

struct SWarePrice {
    uint32_t reserved = 0;
    uint32_t a = 0, b = 0;
    int32_t result = 0;
    uint32_t c = 0;
};

struct SWarePurchase {
    uint32_t a = 0, b = 0, c = 0, d = 0;
    int32_t result = 0;
};

// Heroes, tasks and the notices that carry plain values.
struct SFourValues {
    uint32_t w = 0, x = 0, y = 0, z = 0;
};

struct SSevenValues {
    uint32_t values[7] = {};
};

// Spirits.
struct SSpiritInfo {
    uint32_t id = 0;
    int32_t spiritId = 0;
    int32_t pos = 0;
    int32_t exp = 0;
};

struct SSpiritSearch {
    uint32_t w = 0, x = 0, y = 0, z = 0;
    uint32_t reserved[2] = {};
};

// Battle records, kept by the module as they come.
struct SWarRecord {
    uint16_t ucLevel = 0;
    float escapeRate = 0.0f;
    int32_t dwRMB = 0;
    int32_t u64Exp = 0;  // 32 bits wide despite its name
    int32_t nTotalizeGame = 0;
    int32_t nWinGame = 0;
    int32_t nKillHeroAmount = 0;
    int32_t nAssistAmount = 0;
    int32_t nKillEmplacementAmount = 0;
    int32_t nKillDogfaceAmount = 0;
    int32_t nMvpAmount = 0;
    int32_t nPdAmount = 0;
    int32_t nPjpAmount = 0;
    int32_t nYlAmount = 0;
    int32_t nXsAmount = 0;
    int32_t nPyAmount = 0;
    int32_t nFhAmount = 0;
    int32_t nDhAmount = 0;
    int32_t gameMode = 0;
};

struct SHistoryRecord {
    uint32_t nGameResult = 0;
    uint32_t nExp = 0;
    uint32_t nGold = 0;
    int32_t score = 0;
    int32_t dwLook = 0;
    int32_t nType1 = 0, nType2 = 0, nType3 = 0, nType4 = 0, nType5 = 0, nType6 = 0;
    int32_t nKillHeroAmount = 0;
    int32_t nSecondaryAttackAmount = 0;
    int32_t nKillemplacementAmount = 0;
    int32_t nKillSoldiersAmount = 0;
    int32_t nKillBuildAmount = 0;
    int32_t nKillNeutralityAmount = 0;
    uint32_t nMoney = 0;
    int32_t nSeriesKill = 0;
    int32_t nMoreKill = 0;
    int32_t nOutputDamage = 0;
    int32_t nOutputNormalDamage = 0;
    int32_t nOutputMagicDamage = 0;
    int32_t nSupportDamage = 0;
    int32_t nSupportNormalDamage = 0;
    int32_t nSupportMagicDamage = 0;
    int32_t nDieAmount = 0;
    uint32_t tEvaluate = 0;  // bits 0 to 7
    int32_t nMap = 0;
    int32_t GameMode = 0;
    int32_t nGameTime = 0;
    int32_t nEndTime = 0;
    int32_t gameMode = 0;
};

struct SHeroUsage {
    uint32_t values[11] = {};
};

struct SScoreRecord {
    int32_t score = 0;
    int32_t historyMaxScore = 0;
    int32_t gameMode = 0;
};

struct STaskInfo {
    uint32_t task = 0;
    uint32_t taskflag = 0;
    uint32_t taskValue = 0;
};

// One ranking entry, handed over as an array of pointers.
struct STopInfo {
    uint32_t roleId = 0;
    const char16_t* roleName = nullptr;
    uint32_t place = 0;
    uint32_t score = 0;
};

// Channels, handed over as arrays of pointers; the notice by pointer.
struct SChannelInfo {
    uint32_t chanId = 0;
    uint32_t chanType = 0;
    const char16_t* chanName = nullptr;
    uint32_t ownerId = 0;
    const char16_t* ownerName = nullptr;
    uint32_t userLimit = 0;
    uint32_t userCount = 0;
};

struct SChannelRoleInfo {
    uint32_t roleId = 0;
    const char16_t* roleName = nullptr;
    uint32_t status = 0;
};

struct SChannelNotice {
    uint32_t a = 0;
    const char16_t* t1 = nullptr;
    uint32_t b = 0, c = 0, d = 0;
    const char16_t* t2 = nullptr;
    uint32_t e = 0;
    const char16_t* t3 = nullptr;
    uint32_t f = 0, g = 0;
};

}  // namespace qlob
