#pragma once
// The records the lobby state keeps: its own copies of what the library hands over, which is
// valid only during the call.
#include <cstdint>
#include <string>

#include "qlob.h"

// One game application's opaque identity, handed back to the library unchanged.
struct SLobbyGameApp {
    uint8_t m_bytes[16] = {};
};

// One role of the lobby.
struct SLobbyRoleInfo {
    uint32_t m_uId = 0;
    std::string m_strName;
    uint32_t m_uStatus = 0;
    int32_t m_nValue = 0;
};

// A room of the room list, with its own copies of the two texts (the record's text pointers
// are left null).
struct SLobbyRoom {
    qlob::SZorvRoomInfo m_info;
    std::u16string m_strName;
    std::u16string m_strOwnerName;
};

// One user of the current room.
struct _roomuserinfo {
    virtual ~_roomuserinfo() = default;
    uint32_t m_uUserId = 0;
    std::string m_strNickName;
    int32_t m_nCamp = -1;
    int32_t m_nPrevCamp = -1;
    uint8_t m_bReady = 0;
    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;
    uint32_t m_uValue3 = 0;
    uint8_t m_bFlag = 0;
    uint32_t m_uValue4 = 0;
    uint32_t m_uValue5 = 0;
    float m_fValue6 = 0.0f;
};

// The room key: "%04X%04X_%04X_%04X_%02X..." of Data1 (upper, lower half), Data2, Data3, Data4.
std::string RoomKeyText(const qlob::SGuid& guid);
