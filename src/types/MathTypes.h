#pragma once
// The engine's single-precision math value types, shared by the module and the engine layer.
// The world is Z-up and rotations are right-handed; matrices act on column vectors.

// A 3 x 3 matrix stored row by row, m[row][column].
struct Matrix3 {
    float m[3][3];

    // The identity.
    constexpr Matrix3() : m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}
    constexpr Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                      float m21, float m22)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
    {
    }

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
    bool operator==(const Matrix3& o) const;
};

namespace zeph {

struct Quaternion;

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    // True when any component differs (exact comparison).
    bool operator!=(const Vector3& o) const { return x != o.x || y != o.y || z != o.z; }
    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }

    float length() const;
    float squaredLength() const { return x * x + y * y + z * z; }
    float distance(const Vector3& o) const { return (*this - o).length(); }
    float squaredDistance(const Vector3& o) const { return (*this - o).squaredLength(); }
    float dotProduct(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 crossProduct(const Vector3& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // Scales to unit length when longer than 1e-8, else leaves the vector alone; returns the
    // length measured before.
    float normalise();
    Vector3 normalisedCopy() const;
    // The shortest-arc rotation that turns this direction into dest.
    Quaternion getRotationTo(const Vector3& dest) const;
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

// w first in memory; (1, 0, 0, 0) is no rotation.
struct Quaternion {
    float w = 1, x = 0, y = 0, z = 0;

    constexpr Quaternion() = default;
    constexpr Quaternion(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}

    bool operator==(const Quaternion& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Quaternion& o) const { return !(*this == o); }
    // Composition: (a * b) rotates by b first, then by a.
    Quaternion operator*(const Quaternion& o) const;
    // The vector rotated by this quaternion.
    Vector3 operator*(const Vector3& v) const;
};

// The engine's 4 x 4 matrix, row by row; an affine transform keeps its translation in the
// fourth column of the first three rows.
struct Matrix4 {
    float m[4][4];

    // The identity.
    constexpr Matrix4() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
    Matrix4 operator*(const Matrix4& o) const;
    bool operator==(const Matrix4& o) const;

    // The point transformed as by an affine matrix (the fourth row is not read).
    Vector3 transformAffine(const Vector3& point) const;
    // Scale first, then rotation, then translation.
    static Matrix4 makeTransform(const Vector3& position, const Vector3& scale, const Quaternion& orientation);
};

// A box with three kinds of extent: null (empty), finite, or infinite (everything).
class AxisAlignedBox {
public:
    enum Extent { EXTENT_NULL, EXTENT_FINITE, EXTENT_INFINITE };

    // A null box; its corners keep the defaults (0, 0, 0) and (1, 1, 1).
    AxisAlignedBox() = default;
    explicit AxisAlignedBox(Extent extent) : m_eExtent(extent) {}
    AxisAlignedBox(const Vector3& minimum, const Vector3& maximum) { setExtents(minimum, maximum); }
    // A copy takes the corners only from a finite box; otherwise it keeps the default corners.
    AxisAlignedBox(const AxisAlignedBox& o);
    AxisAlignedBox& operator=(const AxisAlignedBox& o);

    // Makes the box finite. The corners are kept as given, even when minimum exceeds maximum.
    void setExtents(const Vector3& minimum, const Vector3& maximum);
    void setNull() { m_eExtent = EXTENT_NULL; }
    void setInfinite() { m_eExtent = EXTENT_INFINITE; }

    Extent getExtent() const { return m_eExtent; }
    bool isNull() const { return m_eExtent == EXTENT_NULL; }
    bool isFinite() const { return m_eExtent == EXTENT_FINITE; }
    bool isInfinite() const { return m_eExtent == EXTENT_INFINITE; }
    const Vector3& getMinimum() const { return m_vMinimum; }
    const Vector3& getMaximum() const { return m_vMaximum; }
    // Maximum - minimum of a finite box, (0, 0, 0) for a null box, infinite for an infinite one.
    Vector3 getSize() const;
    Vector3 getCenter() const { return (m_vMinimum + m_vMaximum) * 0.5f; }

    // A null box meets nothing, an infinite box everything, finite boxes when their ranges
    // overlap on all three axes, touching included.
    bool intersects(const AxisAlignedBox& o) const;
    // Grows the box to hold the other one (or the point).
    void merge(const AxisAlignedBox& o);
    void merge(const Vector3& point);
    // The box around the eight transformed corners; null and infinite boxes stay as they are.
    void transformAffine(const Matrix4& matrix);

private:
    Vector3 m_vMinimum{0, 0, 0};
    Vector3 m_vMaximum{1, 1, 1};
    Extent m_eExtent = EXTENT_NULL;
};

}  // namespace zeph
