/*
 * Computes the longer vector, quaternion, matrix and box operations. Quaternion work leans on the
 * helpers of MathUtil for rotating, normalising and conversion to a matrix, which makeTransform
 * then scales and joins with a translation. A box stores its kind of extent beside its corners,
 * and the corners count only while the kind is finite, so copying, measuring, testing and merging
 * look at the kind first.
 */
#include "types/MathTypes.h"

#include <algorithm>
#include <cmath>

#include "types/MathConstants.h"
#include "types/MathUtil.h"

bool Matrix3::operator==(const Matrix3& o) const
{
    // Exact comparison: 0 equals -0, and a NaN element makes a matrix unequal even to itself.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != o.m[r][c]) return false;
    return true;
}

namespace zeph {

float Vector3::length() const { return std::sqrt(x * x + y * y + z * z); }

float Vector3::normalise()
{
    const float len = length();
    // Dividing by a length near zero would blow up rounding noise or give infinities. The returned
    // length tells the caller whether scaling took place: (3, 0, 4) returns 5 and becomes (0.6, 0,
    // 0.8).
    if (len > 1e-8f) {
        const float inv = 1.0f / len;
        x *= inv;
        y *= inv;
        z *= inv;
    }
    return len;
}

Vector3 Vector3::normalisedCopy() const
{
    Vector3 copy = *this;
    copy.normalise();
    return copy;
}

Quaternion Vector3::getRotationTo(const Vector3& dest) const
{
    Vector3 u = *this;
    Vector3 v = dest;
    u.normalise();
    v.normalise();
    const float d = u.dotProduct(v);
    // Rounding can lift the dot product of two unit vectors slightly above 1, hence not a test for
    // equality. A zero vector gives d = 0 and no cross product, and so ends below as no rotation.
    if (d >= 1.0f) return Quaternion(1, 0, 0, 0);

    // Close to -1 the divisor s of the general case goes to zero and the cross product no longer
    // yields an axis.
    if (d < 1e-6f - 1.0f) {
        // Opposite directions: half a turn about any axis perpendicular to the source.
        Vector3 axis = Vector3(1, 0, 0).crossProduct(*this);
        // A source along x has no cross product with the x axis, so y steps in: (1, 0, 0) gets the
        // axis (0, 0, -1).
        if (axis.squaredLength() < 1e-12f) axis = Vector3(0, 1, 0).crossProduct(*this);
        axis.normalise();
        const float half = PI * 0.5f;
        const float s = std::sin(half);
        return Quaternion(std::cos(half), axis.x * s, axis.y * s, axis.z * s);
    }

    // A NaN in d lands here too.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    const Vector3 c = u.crossProduct(v);
    // With d the cosine of the angle, s is twice the cosine of half the angle, and dividing the
    // cross product by s leaves the sine of half the angle as its length. For a right angle s is
    // 1.414, so w and the vector part's length are both 0.707.
    Quaternion q(s / 2.0f, c.x / s, c.y / s, c.z / s);
    QuatNormalise(q);
    return q;
}

Quaternion Quaternion::operator*(const Quaternion& o) const
{
    return Quaternion(w * o.w - x * o.x - y * o.y - z * o.z,
                      w * o.x + x * o.w + y * o.z - z * o.y,
                      w * o.y + y * o.w + z * o.x - x * o.z,
                      w * o.z + z * o.w + x * o.y - y * o.x);
}

Vector3 Quaternion::operator*(const Vector3& v) const { return QuatRotateVector(*this, v); }

Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.m[row][col] = m[row][0] * o.m[0][col] + m[row][1] * o.m[1][col] + m[row][2] * o.m[2][col] +
                            m[row][3] * o.m[3][col];
    return r;
}

bool Matrix4::operator==(const Matrix4& o) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c]) return false;
    return true;
}

Vector3 Matrix4::transformAffine(const Vector3& p) const
{
    return Vector3(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                   m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                   m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
}

Matrix4 Matrix4::makeTransform(const Vector3& position, const Vector3& scale, const Quaternion& orientation)
{
    const Matrix3 rot = QuatToMatrix(orientation);
    Matrix4 r;
    const float s[3] = {scale.x, scale.y, scale.z};
    // The scale multiplies columns, which stretches along the object's own axes before the turn;
    // multiplying rows would stretch the rotated result. The last row keeps 0, 0, 0, 1 from the
    // constructor.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.m[row][col] = rot[row][col] * s[col];
    r.m[0][3] = position.x;
    r.m[1][3] = position.y;
    r.m[2][3] = position.z;
    return r;
}

AxisAlignedBox::AxisAlignedBox(const AxisAlignedBox& o) : m_eExtent(o.m_eExtent)
{
    if (o.isFinite()) {
        m_vMinimum = o.m_vMinimum;
        m_vMaximum = o.m_vMaximum;
    }
}

AxisAlignedBox& AxisAlignedBox::operator=(const AxisAlignedBox& o)
{
    // Same result as a copy: the corners of a box that is not finite are the defaults.
    const AxisAlignedBox copy(o);
    m_vMinimum = copy.m_vMinimum;
    m_vMaximum = copy.m_vMaximum;
    m_eExtent = copy.m_eExtent;
    return *this;
}

void AxisAlignedBox::setExtents(const Vector3& minimum, const Vector3& maximum)
{
    m_eExtent = EXTENT_FINITE;
    m_vMinimum = minimum;
    m_vMaximum = maximum;
}

Vector3 AxisAlignedBox::getSize() const
{
    switch (m_eExtent) {
    case EXTENT_FINITE:
        return m_vMaximum - m_vMinimum;
    case EXTENT_INFINITE:
        return Vector3(POS_INFINITY, POS_INFINITY, POS_INFINITY);
    default:
        return Vector3(0, 0, 0);
    }
}

bool AxisAlignedBox::intersects(const AxisAlignedBox& o) const
{
    if (isNull() || o.isNull()) return false;
    if (isInfinite() || o.isInfinite()) return true;
    return m_vMaximum.x >= o.m_vMinimum.x && m_vMinimum.x <= o.m_vMaximum.x &&
           m_vMaximum.y >= o.m_vMinimum.y && m_vMinimum.y <= o.m_vMaximum.y &&
           m_vMaximum.z >= o.m_vMinimum.z && m_vMinimum.z <= o.m_vMaximum.z;
}

void AxisAlignedBox::merge(const AxisAlignedBox& o)
{
    if (o.isNull() || isInfinite()) return;
    if (o.isInfinite()) {
        setInfinite();
        return;
    }
    // A null box still stores corner values, and they must be replaced, not enter the minimum and
    // maximum.
    if (isNull()) {
        setExtents(o.m_vMinimum, o.m_vMaximum);
        return;
    }
    // The two opposite corners are enough, because each axis is widened separately.
    merge(o.m_vMinimum);
    merge(o.m_vMaximum);
}

void AxisAlignedBox::merge(const Vector3& point)
{
    switch (m_eExtent) {
    case EXTENT_NULL:
        setExtents(point, point);
        return;
    case EXTENT_FINITE:
        m_vMinimum = Vector3(std::min(m_vMinimum.x, point.x), std::min(m_vMinimum.y, point.y),
                             std::min(m_vMinimum.z, point.z));
        m_vMaximum = Vector3(std::max(m_vMaximum.x, point.x), std::max(m_vMaximum.y, point.y),
                             std::max(m_vMaximum.z, point.z));
        return;
    case EXTENT_INFINITE:
        return;
    }
}

void AxisAlignedBox::transformAffine(const Matrix4& matrix)
{
    if (!isFinite()) return;
    // The corners are saved first because merge overwrites them. Starting from null lets the first
    // transformed point set the box, so the old extent does not linger in the result.
    const Vector3 lo = m_vMinimum, hi = m_vMaximum;
    setNull();
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose the high or low end for x, y and z: corner 5 takes hi.x,
        // lo.y and hi.z. All eight are needed, as a rotation can make any of them the outermost.
        const Vector3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        merge(matrix.transformAffine(p));
    }
}

}  // namespace zeph
