/*
 * Formats a GUID as the text of a room key.
 */
#include "lobby/LobbyRecords.h"

#include <cstdio>

std::string RoomKeyText(const qlob::SGuid& guid)
{
    // 32 hex digits and 3 underscores make 35 characters, 36 bytes with the terminator.
    char text[40];
    std::snprintf(text, sizeof(text), "%04X%04X_%04X_%04X_%02X%02X%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(guid.Data1 >> 16), static_cast<unsigned>(guid.Data1 & 0xFFFFu),
                  static_cast<unsigned>(guid.Data2), static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}
