/*
 * Overwrites a range of bytes with zeros.
 */
#include "lobby/WipeMemory.h"

#include <cstdint>

void WipeMemory(void* data, size_t length)
{
    // Volatile writes must be carried out even if nothing reads the memory again.
    volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
    while (length--)
        *p++ = 0;
}
