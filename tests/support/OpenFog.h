#pragma once
// A map's fog state with its fog off, so every point is visible: the state the world's render
// steps wait for, without a fog that hides anything. Replaces any fog state there was; tests
// end it with SetWarfogState(nullptr).
#include "fog/WarfogState.h"

namespace zeph {
class CTerrain;
}

namespace gctest {

inline void SetOpenFogState(const zeph::CTerrain* terrain = nullptr)
{
    SetWarfogState(nullptr);
    auto* state = new WarfogState(terrain, WarfogSettings{.width = 8, .height = 8});
    state->Enable(false);
    SetWarfogState(state);
}

}  // namespace gctest
