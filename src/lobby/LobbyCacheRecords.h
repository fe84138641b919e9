#pragma once
// The records of the lobby's caches that hold texts: the module's own copies of team members,
// spirits, ranking entries, channels and channel members. Team members' and channels' names stay
// in UTF-16 as the library gave them and are converted when a getter reads them.
#include <cstdint>
#include <string>

#include "core/TextUtil.h"

// One member of the player's team.
struct SLobbyTeamMember {
    uint32_t m_uRoleId = 0;
    uint32_t m_uLookface = 0;
    int32_t m_nScore = 0;
    int32_t m_nRank = 0;
    int32_t m_nLevel = 0;
    int32_t m_nLoad = 0;
    uint8_t m_bReady = 0;
    std::u16string m_strName;  // pszName
    std::string Name() const { return WideToAnsi(m_strName); }
};

// One spirit of the role.
struct SLobbySpirit {
    uint32_t m_uId = 0;
    int32_t m_nSpiritId = 0;
    int32_t m_nPos = 0;
    int32_t m_nExp = 0;
};

// One entry of a ranking.
struct SLobbyTopEntry {
    uint32_t m_uRoleId = 0;
    uint32_t m_uPlace = 0;
    std::string m_strRoleName;  // converted when it arrived
    uint32_t m_uScore = 0;
};

// One chat channel.
struct SLobbyChannel {
    int32_t m_nChanId = 0;
    int32_t m_nChanType = 0;
    std::u16string m_strChanName;
    uint32_t m_uOwnerId = 0;
    std::u16string m_strOwnerName;
    int32_t m_nUserLimit = 0;
    int32_t m_nUserCount = 0;
    std::string ChanName() const { return WideToAnsi(m_strChanName); }
    std::string OwnerName() const { return WideToAnsi(m_strOwnerName); }
};

// One member of a chat channel.
struct SLobbyChannelRole {
    uint32_t m_uRoleId = 0;
    std::u16string m_strRoleName;
    int32_t m_nStatus = 0;
    std::string RoleName() const { return WideToAnsi(m_strRoleName); }
};
