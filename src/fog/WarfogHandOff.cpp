/*
 * Holds the one atomic hand-off state, which starts out idle.
 */
#include "fog/WarfogRequest.h"

std::atomic<int32_t>& WarfogHandOff()
{
    static std::atomic<int32_t> value{WARFOG_IDLE};
    return value;
}
