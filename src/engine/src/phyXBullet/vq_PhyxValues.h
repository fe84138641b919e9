#pragma once
// Which poses and scales the physics world takes. A value that is not a number, or a scale that
// collapses a shape, would give Bullet a bounding box it cannot sort, after which rays miss
// objects that are still there; the world and the layers above it refuse such values here.
#include <cfloat>

#include "types/MathTypes.h"
#include "types/MathUtil.h"

namespace zeph {

// The smallest scale magnitude a shape is made at: below it the shape collapses and a
// transform's rotation can no longer be read back from it.
constexpr float PHYX_MIN_SCALE = 1e-6f;

// Finite and at least PHYX_MIN_SCALE in magnitude; a negative factor mirrors.
inline bool PhyxUsableScale(float scale)
{
    return IsFiniteFloat(scale) && !(scale > -PHYX_MIN_SCALE && scale < PHYX_MIN_SCALE);
}

inline bool PhyxUsableScale(const Vector3& scale)
{
    return PhyxUsableScale(scale.x) && PhyxUsableScale(scale.y) && PhyxUsableScale(scale.z);
}

inline bool PhyxFiniteVector(const Vector3& v)
{
    return IsFiniteFloat(v.x) && IsFiniteFloat(v.y) && IsFiniteFloat(v.z);
}

// A position of numbers and a rotation (w, x, y, z) of numbers that is not all but zero: Bullet
// divides by the rotation's squared length.
inline bool PhyxUsablePose(const float position[3], const float rotation[4])
{
    for (int i = 0; i < 3; ++i)
        if (!IsFiniteFloat(position[i])) return false;
    float length2 = 0;
    for (int i = 0; i < 4; ++i) {
        if (!IsFiniteFloat(rotation[i])) return false;
        length2 += rotation[i] * rotation[i];
    }
    return length2 >= FLT_MIN && IsFiniteFloat(length2);
}

inline bool PhyxUsablePose(const Vector3& position, const float rotation[4])
{
    const float at[3] = {position.x, position.y, position.z};
    return PhyxUsablePose(at, rotation);
}

}  // namespace zeph
