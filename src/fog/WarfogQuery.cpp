#include "fog/WarfogQuery.h"

#include "fog/WarfogState.h"

int IsPointInWarfog(float x, float y)
{
    const WarfogState* state = GetWarfogState();
    return state ? state->Query(x, y) : 2;
}
