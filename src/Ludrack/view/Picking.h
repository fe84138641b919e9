#pragma once
// Turning a screen point into a unit and a ground point, and putting a world point onto the
// ground. Rays go through the physics operator first, with the current terrain as fallback.
// Main thread only.
#include <cstdint>

#include "types/MathTypes.h"

class CPlayer;

// Ray-cast camp filters: any unit, the local hero's camp, the other camps.
constexpr int kPickAnyCamp = 0;
constexpr int kPickOwnCamp = 1;
constexpr int kPickOtherCamps = 2;

// Picks at (x, y) in client pixels. groundPoint becomes the ray's ground hit (physics with the
// terrain group when groundOnly is 1, else with the unit and object groups too; then the
// terrain probe), and stays as given without either. unitId becomes the unit under the point
// (0 for none), preferring heroes, then units passing the camp filter, then the nearest anchor.
// False with the outputs untouched when no ray can be made through the point.
bool PickUnderScreenPoint(int x, int y, uint64_t& unitId, zeph::Vector3& groundPoint, int groundOnly, int campFilter);

// Puts the point on the ground. True and unchanged without a terrain. Otherwise z takes the
// terrain height; false when requireVisible is set and the point is outside the main camera's
// view, or when the physics ray down through the point meets no ground; on a hit the point
// becomes the hit point, kept no lower than the terrain.
bool SnapPointToGround(zeph::Vector3& point, bool requireVisible);

// A unit's hit box in screen pixels around its anchor.
struct UnitHitBox {
    float m_fLeft = 0.0f;
    float m_fUp = 0.0f;
    float m_fRight = 0.0f;
    float m_fDown = 0.0f;
};
// All zero for a null unit.
UnitHitBox GetUnitHitBox(const CPlayer* unit);
