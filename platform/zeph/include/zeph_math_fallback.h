/*
 * Small value types for vectors, rotations, 4x4 matrices, boxes and colours, computed inline with
 * no shared state. A position, scale and rotation become a matrix through makeTransform, and
 * transformAffine then carries points or whole boxes through that matrix. Boxes are rebuilt by
 * merging points one at a time, so their extent state decides how each step behaves. Rotations are
 * taken as unit length and are not normalised here.
 */
#pragma once
// Stand-in for the shared math value types: only the members the engine layer uses, with the
// shared header's names and meaning (Z-up world, right-handed rotations, column vectors,
// matrices stored row by row with the translation in the fourth column). Include
// zeph_math_bridge.h, never this file.
#include <algorithm>
#include <cmath>

namespace zeph {

struct Quaternion;

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    // Exact comparison without tolerance: results that differ by rounding are unequal, and a NaN
    // component makes a vector unequal even to itself.
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return x != o.x || y != o.y || z != o.z; }
    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float squaredLength() const { return x * x + y * y + z * z; }
    float distance(const Vector3& o) const { return (*this - o).length(); }
    float dotProduct(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 crossProduct(const Vector3& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // Returns the length from before the call. A vector of length 1e-8 or less stays as it is,
    // which avoids a division by zero, so callers can test the result to detect a missing
    // direction. (3, 0, 4) returns 5 and becomes (0.6, 0, 0.8).
    float normalise()
    {
        const float len = length();
        if (len > 1e-8f) {
            const float inv = 1.0f / len;
            x *= inv;
            y *= inv;
            z *= inv;
        }
        return len;
    }
    Vector3 normalisedCopy() const
    {
        Vector3 c = *this;
        c.normalise();
        return c;
    }
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Quaternion {
    float w = 1, x = 0, y = 0, z = 0;

    constexpr Quaternion() = default;
    constexpr Quaternion(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}

    // Compares components, not rotations: q and its negation turn vectors alike but are unequal
    // here.
    bool operator==(const Quaternion& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Quaternion& o) const { return !(*this == o); }
    // Order matters: for unit quaternions, a * b turns a vector by b first and then by a.
    Quaternion operator*(const Quaternion& o) const
    {
        return Quaternion(w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                          w * o.y + y * o.w + z * o.x - x * o.z, w * o.z + z * o.w + x * o.y - y * o.x);
    }
    // Rotates v with two cross products instead of building a matrix; right only for a unit
    // quaternion. With w = z = 0.7071 (a quarter turn about z) and v = (1, 0, 0), uv is (0,
    // 0.7071, 0), uuv is (-0.5, 0, 0) and the sum is (0, 1, 0).
    Vector3 operator*(const Vector3& v) const
    {
        const Vector3 q(x, y, z);
        const Vector3 uv = q.crossProduct(v);
        const Vector3 uuv = q.crossProduct(uv);
        return v + uv * (2.0f * w) + uuv * 2.0f;
    }
};

struct Matrix4 {
    float m[4][4];

    constexpr Matrix4() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
    // With column vectors the right-hand matrix acts first. The product is gathered in a separate
    // matrix, so an operand may be the same object as the other.
    Matrix4 operator*(const Matrix4& o) const
    {
        Matrix4 r;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                r.m[row][col] = m[row][0] * o.m[0][col] + m[row][1] * o.m[1][col] + m[row][2] * o.m[2][col] +
                                m[row][3] * o.m[3][col];
        return r;
    }
    // Takes the point's fourth component as 1, ignores the bottom row and does no perspective
    // divide, so it does not suit a projection matrix.
    Vector3 transformAffine(const Vector3& p) const
    {
        return Vector3(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                       m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                       m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
    }
    // Scales first, then rotates, then moves. Scale (2, 1, 1), a quarter turn about z and position
    // (10, 0, 0) take the point (1, 0, 0) to (10, 2, 0).
    static Matrix4 makeTransform(const Vector3& position, const Vector3& scale, const Quaternion& q)
    {
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        const float rot[3][3] = {{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
                                 {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
                                 {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}};
        const float s[3] = {scale.x, scale.y, scale.z};
        Matrix4 r;
        // Each column takes one axis's scale, which puts the scaling before the rotation. The
        // bottom row keeps the identity's 0, 0, 0, 1.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) r.m[row][col] = rot[row][col] * s[col];
        r.m[0][3] = position.x;
        r.m[1][3] = position.y;
        r.m[2][3] = position.z;
        return r;
    }
};

// The corners describe the box only while the extent is finite; check the extent before using
// them.
class AxisAlignedBox {
public:
    enum Extent { EXTENT_NULL, EXTENT_FINITE, EXTENT_INFINITE };

    AxisAlignedBox() = default;
    explicit AxisAlignedBox(Extent extent) : m_eExtent(extent) {}
    AxisAlignedBox(const Vector3& minimum, const Vector3& maximum) { setExtents(minimum, maximum); }
    AxisAlignedBox(const AxisAlignedBox& o) : m_eExtent(o.m_eExtent)
    {
        if (o.isFinite()) {
            m_vMinimum = o.m_vMinimum;
            m_vMaximum = o.m_vMaximum;
        }
    }
    // A null or infinite source resets the corners to their defaults, as the copy constructor
    // does.
    AxisAlignedBox& operator=(const AxisAlignedBox& o)
    {
        const AxisAlignedBox copy(o);
        m_vMinimum = copy.m_vMinimum;
        m_vMaximum = copy.m_vMaximum;
        m_eExtent = copy.m_eExtent;
        return *this;
    }

    // The corners are not sorted: each minimum component must not exceed its maximum, or
    // intersects gives wrong answers.
    void setExtents(const Vector3& minimum, const Vector3& maximum)
    {
        m_eExtent = EXTENT_FINITE;
        m_vMinimum = minimum;
        m_vMaximum = maximum;
    }
    void setNull() { m_eExtent = EXTENT_NULL; }
    void setInfinite() { m_eExtent = EXTENT_INFINITE; }
    Extent getExtent() const { return m_eExtent; }
    bool isNull() const { return m_eExtent == EXTENT_NULL; }
    bool isFinite() const { return m_eExtent == EXTENT_FINITE; }
    bool isInfinite() const { return m_eExtent == EXTENT_INFINITE; }
    const Vector3& getMinimum() const { return m_vMinimum; }
    const Vector3& getMaximum() const { return m_vMaximum; }
    Vector3 getCenter() const { return (m_vMinimum + m_vMaximum) * 0.5f; }

    // Null is tested before infinite, so a null box meets nothing, not even an infinite one. Boxes
    // that merely touch do intersect.
    bool intersects(const AxisAlignedBox& o) const
    {
        if (isNull() || o.isNull()) return false;
        if (isInfinite() || o.isInfinite()) return true;
        return m_vMaximum.x >= o.m_vMinimum.x && m_vMinimum.x <= o.m_vMaximum.x &&
               m_vMaximum.y >= o.m_vMinimum.y && m_vMinimum.y <= o.m_vMaximum.y &&
               m_vMaximum.z >= o.m_vMinimum.z && m_vMinimum.z <= o.m_vMaximum.z;
    }
    // The first point turns a null box into a finite one of zero size; an infinite box stays
    // infinite.
    void merge(const Vector3& p)
    {
        if (m_eExtent == EXTENT_NULL) {
            setExtents(p, p);
        } else if (m_eExtent == EXTENT_FINITE) {
            m_vMinimum = Vector3(std::min(m_vMinimum.x, p.x), std::min(m_vMinimum.y, p.y), std::min(m_vMinimum.z, p.z));
            m_vMaximum = Vector3(std::max(m_vMaximum.x, p.x), std::max(m_vMaximum.y, p.y), std::max(m_vMaximum.z, p.z));
        }
    }
    // Encloses all eight moved corners, since a rotation can make any of them an extreme. The old
    // corners are saved and the box set to null first, so that merge starts afresh. A quarter turn
    // about z takes (0, 0, 0)..(2, 1, 1) to (-1, 0, 0)..(0, 2, 1). Other angles can give a box
    // larger than the turned shape.
    void transformAffine(const Matrix4& matrix)
    {
        if (!isFinite()) return;
        const Vector3 lo = m_vMinimum, hi = m_vMaximum;
        setNull();
        // Bits 0, 1 and 2 choose the high x, y and z: corner 5 is (hi.x, lo.y, hi.z).
        for (int corner = 0; corner < 8; ++corner)
            merge(matrix.transformAffine(Vector3((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                                                 (corner & 4) ? hi.z : lo.z)));
    }

private:
    Vector3 m_vMinimum{0, 0, 0};
    Vector3 m_vMaximum{1, 1, 1};
    Extent m_eExtent = EXTENT_NULL;
};

// Starts as opaque white; leaving out alpha also gives 1.
struct ColourValue {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr ColourValue() = default;
    constexpr ColourValue(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    bool operator==(const ColourValue& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

}  // namespace zeph
