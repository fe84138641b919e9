#pragma once
// The pure geometry behind the aiming globals: points ahead of a facing, turned directions,
// the quarter-turn between world and role headings, and the winding test of a point against a
// path of five integer vertices. No state, no log.
#include <cstdint>

#include "types/MathTypes.h"

// position + length x the unit direction that the rotation gives (0, -1, 0).
zeph::Vector3 PointAhead(const zeph::Vector3& position, const zeph::Quaternion& rotation, float length);
// from + length x the unit direction from -> to, turned by degrees about +z (from +x toward +y).
zeph::Vector3 PointTurnedToward(const zeph::Vector3& from, const zeph::Vector3& to, float degrees, float length);
// (angle + 90) remainder 360, the remainder taking the sign of the dividend (the exact sum, also
// for angles near the ends of the 64-bit range).
int64_t QuarterTurnDegrees(int64_t angle);

struct IntPoint {
    int32_t x, y;
};
// True when the point lies inside the path P1 -> ... -> P5 by its winding (the path is not
// closed here) or on one of its four edges or at P2 to P5. The arithmetic is exact for every
// 32-bit coordinate: differences in 64 bits, cross products in 128.
bool PointInPathByWinding(const IntPoint (&path)[5], IntPoint point);
