/*
 * Derives both values in unsigned 32-bit arithmetic, so sums wrap and shifted-out bits are
 * dropped.
 */
#include "network/HandshakeValues.h"

#include <bit>

uint32_t MakeConnectCheckValue(uint32_t userId, uint32_t loginValue)
{
    return (userId + loginValue) ^ std::rotl(userId, 16);
}

uint32_t MakeRekeyValue(uint32_t userId, uint32_t loginValue, uint32_t constant)
{
    return ((userId ^ loginValue) + constant) ^ (userId << 13);
}
