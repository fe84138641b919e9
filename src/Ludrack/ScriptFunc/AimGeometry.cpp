#include "Ludrack/ScriptFunc/AimGeometry.h"

#include <cmath>

#include "types/MathConstants.h"

namespace {

// Scales to unit length unless the vector is (nearly) zero.
zeph::Vector3 Direction(zeph::Vector3 v)
{
    v.normalise();
    return v;
}

// 0: x >= 0, y >= 0; 1: x < 0, y >= 0; 2: both negative; 3: x >= 0, y < 0.
int Quadrant(int64_t x, int64_t y)
{
    if (y >= 0) return x >= 0 ? 0 : 1;
    return x < 0 ? 2 : 3;
}

int Sign(int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

zeph::Vector3 PointAhead(const zeph::Vector3& position, const zeph::Quaternion& rotation, float length)
{
    return position + Direction(rotation * zeph::Vector3(0, -1, 0)) * length;
}

zeph::Vector3 PointTurnedToward(const zeph::Vector3& from, const zeph::Vector3& to, float degrees, float length)
{
    const float half = degrees * (PI * 0.0055555557f) * 0.5f;
    const zeph::Quaternion turn(std::cos(half), 0, 0, std::sin(half));
    return from + Direction(turn * (to - from)) * length;
}

int64_t QuarterTurnDegrees(int64_t angle)
{
    // The remainder first, so that the sum cannot leave the range; it is congruent to angle + 90.
    const int64_t sum = angle % 360 + 90;
    if (angle >= -90) return sum % 360;  // the dividend is not negative
    return sum > 0 ? sum - 360 : sum;    // a negative dividend gives a remainder of 0 or below
}

bool PointInPathByWinding(const IntPoint (&path)[5], IntPoint point)
{
    int64_t x[5], y[5];
    for (int i = 0; i < 5; ++i) {
        x[i] = static_cast<int64_t>(path[i].x) - point.x;
        y[i] = static_cast<int64_t>(path[i].y) - point.y;
    }
    int q = Quadrant(x[0], y[0]);
    int winding = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = i + 1;
        if (x[j] == 0 && y[j] == 0) return true;
        const __int128 cross = static_cast<__int128>(x[i]) * y[j] - static_cast<__int128>(y[i]) * x[j];
        // On the edge: collinear with the point and the point between the two ends.
        if (cross == 0 && Sign(x[i]) * Sign(x[j]) <= 0 && Sign(y[i]) * Sign(y[j]) <= 0) return true;
        const int h = Quadrant(x[j], y[j]);
        const int step = (h - q + 4) % 4;
        if (step == 1) ++winding;
        else if (step == 3) --winding;
        else if (step == 2) winding += cross > 0 ? 2 : -2;
        q = h;
    }
    return winding != 0;
}
