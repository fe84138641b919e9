/*
 * Holds a camera as an eye position, a unit view direction, a look distance and a window, and
 * derives matrices, frustum planes, picking rays and screen points from them. The same pose also
 * lives in an eye node and an at node: setters write the fields and push them out through
 * PlaceNodes, while Process reads the nodes back, so a moved node takes effect once Process runs.
 * The projection-view product is cached behind m_bViewProjection, which must be cleared whenever
 * pose or window changes.
 */
#include "zeph_camera.h"

#include <cmath>

#include "zeph_log.h"

namespace zeph {
namespace {
// 800 x 600, 50 degrees: what the device starts with until the module sets its window.
constexpr int kStartWidth = 800;
constexpr int kStartHeight = 600;
constexpr float kStartNear = 0.01f;
constexpr float kStartFar = 8000.0f;
constexpr float kStartFovY = 0.87266463f;

struct Vec4 {
    float x, y, z, w;
};
// Treats p as a point with w = 1 and keeps the resulting w, which WorldToScreen needs for its
// divide.
Vec4 Transform4(const Matrix4& m, const Vector3& p)
{
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3],
            m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3]};
}
}  // namespace

// Plane normals point inward, so a negative distance to one plane settles it; a point exactly on a
// plane counts as visible.
bool CFrustum::isVisible(const Vector3& point) const
{
    for (const FrustumPlane& plane : m_Planes)
        if (plane.distance(point) < 0) return false;
    return true;
}

// If even the corner furthest inward is behind a plane, the whole box is outside. The test errs
// towards visible: a large box near a frustum edge can pass every plane without touching the
// frustum.
bool CFrustum::isVisible(const AxisAlignedBox& box) const
{
    if (box.isNull()) return false;
    if (box.isInfinite()) return true;
    const Vector3& lo = box.getMinimum();
    const Vector3& hi = box.getMaximum();
    for (const FrustumPlane& plane : m_Planes) {
        // The corner furthest along the plane's inward normal.
        const Vector3 p(plane.normal.x >= 0 ? hi.x : lo.x, plane.normal.y >= 0 ? hi.y : lo.y,
                        plane.normal.z >= 0 ? hi.z : lo.z);
        if (plane.distance(p) < 0) return false;
    }
    return true;
}

// A point is inside when -w <= x, y, z <= w in clip space. For x, -w <= x means row 3 plus row 0
// gives a value of at least 0, which is the left plane; the minus sign gives the right one.
void CFrustum::update(const Matrix4& m)
{
    // Each plane is the fourth row plus or minus one of the first three.
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    const float signs[6] = {1, -1, 1, -1, 1, -1};
    for (int i = 0; i < 6; ++i) {
        const int r = rows[i];
        const float s = signs[i];
        Vector3 n(m[3][0] + s * m[r][0], m[3][1] + s * m[r][1], m[3][2] + s * m[r][2]);
        float d = m[3][3] + s * m[r][3];
        const float len = n.length();
        // Scaling normal and d together makes distance() a true length without moving the plane. A
        // zero normal is left as it is to avoid dividing by zero.
        if (len > 0) {
            n = n / len;
            d /= len;
        }
        m_Planes[i].normal = n;
        m_Planes[i].d = d;
    }
}

CCamera::CCamera() : m_pCameraNode(new CNode()), m_pEyeNode(new CNode()), m_pAtNode(new CNode())
{
    m_pCameraNode->AddChild(m_pEyeNode.get());
    m_pCameraNode->AddChild(m_pAtNode.get());
    Reset();
}

// Child positions are relative to the camera node, so its own position is taken off both.
void CCamera::PlaceNodes()
{
    const Vector3 base = m_pCameraNode->GetPos();
    m_pEyeNode->SetPos(m_vPosition - base);
    m_pAtNode->SetPos(m_vPosition + m_vDirection * m_fLookDistance - base);
}

void CCamera::Process()
{
    m_bViewProjection = false;
    const Vector3 eye = m_pEyeNode->GetWorldPos();
    const Vector3 at = m_pAtNode->GetWorldPos();
    m_vPosition = eye;
    Vector3 d = at - eye;
    const float distance = d.normalise();
    // When the two nodes coincide there is no direction to read, so the previous direction and
    // look distance stay.
    if (distance > 1e-8f) {
        m_vDirection = d;
        m_fLookDistance = distance;
    }
}

void CCamera::Reset()
{
    m_bViewProjection = false;
    m_nWidth = kStartWidth;
    m_nHeight = kStartHeight;
    m_fNear = kStartNear;
    m_fFar = kStartFar;
    m_fFovY = kStartFovY;
    m_vPosition = Vector3(0, 0, 0);
    m_vDirection = Vector3(0, 1, 0);
    m_fLookDistance = 1.0f;
    m_eProjection = PT_PERSPECTIVE;
    m_pCameraNode->SetPos(Vector3(0, 0, 0));
    PlaceNodes();
}

// Refuses bad values before touching any field, so a failed call leaves the old window whole. The
// negated comparisons also turn away NaN, and the field of view stays below pi because tan(fovY /
// 2) has no finite value there.
bool CCamera::SetWindow(int width, int height, float nearPlane, float farPlane, float fovY)
{
    if (width < 1 || height < 1 || !(nearPlane > 0) || !(farPlane > nearPlane) || !(fovY > 0) ||
        !(fovY < 3.14159f)) {
        EngineLog("camera window refused: %dx%d near %g far %g fov %g", width, height, nearPlane, farPlane, fovY);
        return false;
    }
    m_bViewProjection = false;
    m_nWidth = width;
    m_nHeight = height;
    m_fNear = nearPlane;
    m_fFar = farPlane;
    m_fFovY = fovY;
    return true;
}

void CCamera::SetPosition(const Vector3& position)
{
    // Nodes a script placed since the last frame give the view direction the move keeps.
    Process();
    m_vPosition = position;
    PlaceNodes();
    m_bViewProjection = false;
}

// Keeps the look distance, so the at node swings around the eye. A refused vector changes nothing.
bool CCamera::SetDirection(const Vector3& direction)
{
    Vector3 d = direction;
    if (!(d.normalise() > 1e-8f)) {
        EngineLog("camera direction refused: zero vector");
        return false;
    }
    m_vDirection = d;
    m_bViewProjection = false;
    PlaceNodes();
    return true;
}

bool CCamera::LookAt(const Vector3& target)
{
    const float distance = (target - m_vPosition).length();
    if (!SetDirection(target - m_vPosition)) return false;
    m_fLookDistance = distance;
    // SetDirection placed the at node at the old look distance, so it has to be placed again with
    // the new one.
    PlaceNodes();
    return true;
}

// Builds a right-handed basis with z as the world's up. The starting direction (0, 1, 0) gives
// right (1, 0, 0) and up (0, 0, 1); looking straight down, (0, 0, -1) gives right (1, 0, 0) and up
// (0, 1, 0).
void CCamera::Basis(Vector3& right, Vector3& up, Vector3& forward) const
{
    forward = m_vDirection;
    right = forward.crossProduct(Vector3(0, 0, 1));
    // Looking straight up or down: the world's y axis stands in for up.
    if (right.squaredLength() < 1e-12f) right = forward.crossProduct(Vector3(0, 1, 0));
    right.normalise();
    up = right.crossProduct(forward);
    up.normalise();
}

Vector3 CCamera::GetRightVector() const
{
    Vector3 r, u, f;
    Basis(r, u, f);
    return r;
}

Vector3 CCamera::GetUpVector() const
{
    Vector3 r, u, f;
    Basis(r, u, f);
    return u;
}

Matrix4 CCamera::GetViewMatrix() const
{
    Vector3 r, u, f;
    Basis(r, u, f);
    const Vector3& e = m_vPosition;
    Matrix4 v;
    // The camera looks along its own negative z axis, hence -f. Each translation entry is minus
    // the eye's coordinate on that axis, which brings the eye to the origin.
    const Vector3 rows[3] = {r, u, -f};
    for (int i = 0; i < 3; ++i) {
        v[i][0] = rows[i].x;
        v[i][1] = rows[i].y;
        v[i][2] = rows[i].z;
        v[i][3] = -rows[i].dotProduct(e);
    }
    return v;
}

Matrix4 CCamera::GetProjMatrix() const
{
    // One world unit covers one pixel here: a width of 800 shows x from -400 to 400 around the
    // eye.
    if (m_eProjection == PT_ORTHOGRAPHIC) {
        Matrix4 p;
        p[0][0] = 2.0f / static_cast<float>(m_nWidth);
        p[1][1] = 2.0f / static_cast<float>(m_nHeight);
        p[2][2] = 2.0f / (m_fNear - m_fFar);
        p[2][3] = (m_fFar + m_fNear) / (m_fNear - m_fFar);
        return p;
    }
    const float aspect = static_cast<float>(m_nWidth) / static_cast<float>(m_nHeight);
    // Depth near maps to -1 and depth far to +1 after the divide by w. With the starting window f
    // is about 2.14 and p[0][0] about 1.61, as the aspect is 1.333.
    const float f = 1.0f / std::tan(m_fFovY * 0.5f);
    Matrix4 p;
    p[0][0] = f / aspect;
    p[1][1] = f;
    p[2][2] = (m_fFar + m_fNear) / (m_fNear - m_fFar);
    p[2][3] = 2.0f * m_fFar * m_fNear / (m_fNear - m_fFar);
    p[3][2] = -1.0f;
    p[3][3] = 0.0f;
    return p;
}

const Matrix4& CCamera::GetViewProjMatrix() const
{
    if (!m_bViewProjection) {
        // Vectors are columns, so the view matrix on the right applies first.
        m_ViewProjection = GetProjMatrix() * GetViewMatrix();
        m_bViewProjection = true;
    }
    return m_ViewProjection;
}

// Planes are recomputed on each call into one shared member, so a reference kept from an earlier
// call changes too.
const CFrustum& CCamera::GetFrustum() const
{
    m_Frustum.update(GetViewProjMatrix());
    return m_Frustum;
}

// Takes x and y as fractions of the viewport, with (0, 0) at the top left; (0.5, 0.5) looks
// straight ahead. Orthographic rays share one direction and differ in origin, perspective rays the
// reverse.
Ray CCamera::MakeRayFromViewport(float x, float y) const
{
    Vector3 r, u, f;
    Basis(r, u, f);
    if (m_eProjection == PT_ORTHOGRAPHIC) {
        const Vector3 origin = m_vPosition + r * ((x - 0.5f) * static_cast<float>(m_nWidth)) +
                               u * ((0.5f - y) * static_cast<float>(m_nHeight));
        return Ray{origin, f};
    }
    const float aspect = static_cast<float>(m_nWidth) / static_cast<float>(m_nHeight);
    const float t = std::tan(m_fFovY * 0.5f);
    // Half the view's width at distance 1: with the starting window x = 1 gives 0.466 * 1.333,
    // about 0.62.
    const float nx = (2.0f * x - 1.0f) * t * aspect;
    const float ny = (1.0f - 2.0f * y) * t;
    Ray ray;
    ray.origin = m_vPosition;
    ray.direction = (f + r * nx + u * ny).normalisedCopy();
    return ray;
}

// Returns pixels from the top left, not the fractions MakeRayFromViewport takes, with the depth in
// z.
Vector3 CCamera::WorldToScreen(const Vector3& world) const
{
    const Vec4 clip = Transform4(GetViewProjMatrix(), world);
    // In perspective the clip w is the depth along the view direction; in orthographic it is 1.
    const float depth =
        m_eProjection == PT_ORTHOGRAPHIC ? (world - m_vPosition).dotProduct(m_vDirection) : clip.w;
    // At or behind the eye the divide would fail or mirror the point, so x and y are 0 and callers
    // must check z first.
    if (!(depth > 0)) return Vector3(0, 0, depth);
    const float ndcX = clip.x / clip.w;
    const float ndcY = clip.y / clip.w;
    return Vector3((ndcX + 1.0f) * 0.5f * static_cast<float>(m_nWidth),
                   (1.0f - ndcY) * 0.5f * static_cast<float>(m_nHeight), depth);
}

CCamera* GetCamera()
{
    static CCamera camera;
    // This extra reference is never given back, so handles that come and go cannot bring the count
    // to zero and delete a static object.
    static const int held = camera.ref();
    (void)held;
    return &camera;
}

}  // namespace zeph
