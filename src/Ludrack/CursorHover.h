#pragma once
// The unit the cursor highlights and the per-frame outline flashes of the units. The cursor's
// hover update writes the hovered id; the outline flash leaves that unit's outline on. Main
// thread only.
#include <cstdint>

// 0 when no unit is highlighted.
uint64_t GetHoveredUnitId();
void SetHoveredUnitId(uint64_t id);

// One outline-flash step for every unit among the skins of the last render.
void UpdateEdgeFlashes();
