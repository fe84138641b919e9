#pragma once
// The main camera: a position and a view direction in the Z-up world, a perspective projection,
// and the conversions between the world and the screen that picking and overlays rely on.
// Screen pixels have their origin at the top left corner, y growing downwards. The camera is a
// counted object so that scripts can hold it; two scene nodes stand for its eye and the point
// it looks at, and follow every move of the camera.
#include "types/Referenced.h"
#include "zeph_math_bridge.h"
#include "zeph_node.h"

namespace zeph {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 getPoint(float t) const { return origin + direction * t; }
};

// A plane a x + b y + c z + d = 0 with its normal pointing into the frustum.
struct FrustumPlane {
    Vector3 normal;
    float d = 0;
    float distance(const Vector3& p) const { return normal.dotProduct(p) + d; }
};

class CFrustum {
public:
    // A point on a plane counts as inside.
    bool isVisible(const Vector3& point) const;
    // A null box is never visible, an infinite box always; a finite box when it is not wholly
    // outside one of the six planes.
    bool isVisible(const AxisAlignedBox& box) const;
    // Planes from a view-projection matrix: left, right, bottom, top, near, far.
    void update(const Matrix4& viewProjection);
    const FrustumPlane& getPlane(int index) const { return m_Planes[index]; }

private:
    FrustumPlane m_Planes[6];
};

class CSceneManager;

enum ProjectionType { PT_PERSPECTIVE = 0, PT_ORTHOGRAPHIC = 1 };

class CCamera : public CReferenced {
public:
    CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // Perspective (the start) or orthographic: then the window's width and height are the view's
    // extent in world units and the field of view is not used.
    void SetProjectionType(ProjectionType type)
    {
        m_eProjection = type;
        m_bViewProjection = false;
    }
    ProjectionType GetProjectionType() const { return m_eProjection; }
    // The viewport in pixels, the clip planes and the vertical field of view in radians.
    // Sizes below 1 pixel and clip planes that are not 0 < near < far are refused (false).
    bool SetWindow(int width, int height, float nearPlane, float farPlane, float fovY);
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    float GetNear() const { return m_fNear; }
    float GetFar() const { return m_fFar; }
    float GetFovY() const { return m_fFovY; }

    void SetPosition(const Vector3& position);
    const Vector3& GetPosition() const { return m_vPosition; }
    void SetPos(const Vector3& position) { SetPosition(position); }
    const Vector3& GetPos() const { return m_vPosition; }
    // The view direction; a zero vector is refused.
    bool SetDirection(const Vector3& direction);
    const Vector3& GetDirection() const { return m_vDirection; }
    // Looks from the current position at the target; refused when they coincide.
    bool LookAt(const Vector3& target);

    // The eye node sits at the camera's position; the look-at node at the target of the last
    // LookAt, carried along with later moves (one unit ahead before any LookAt). Both are
    // children of the camera node, which is in no scene.
    CNode* GetEyeNode() const { return m_pEyeNode.get(); }
    CNode* GetAtNode() const { return m_pAtNode.get(); }
    CNode* GetCameraNode() const { return m_pCameraNode.get(); }
    // Takes the position and view direction from where the eye and look-at nodes now are (a
    // caller that placed the nodes); nothing changes while they coincide.
    void Process();

    // The scene this camera shows: null for the main scene.
    CSceneManager* GetScene() const { return m_pScene; }
    void SetScene(CSceneManager* scene) { m_pScene = scene; }

    // The camera's axes in the world: right, up (both unit length, up never has a negative z
    // component for a camera that looks sideways or down) and the view direction.
    Vector3 GetRightVector() const;
    Vector3 GetUpVector() const;

    // World to camera space: the camera at the origin looking down its negative z.
    Matrix4 GetViewMatrix() const;
    // Camera space to clip space; depth maps to -1 at the near and 1 at the far plane.
    Matrix4 GetProjMatrix() const;
    // The projection times the view, made again only after the camera changed: a frame that
    // projects every unit with an unmoved camera builds it once. Main thread only.
    const Matrix4& GetViewProjMatrix() const;
    const CFrustum& GetFrustum() const;

    // The ray from the camera through a viewport point given as fractions of the viewport
    // (0, 0 the top left corner, 1, 1 the bottom right).
    Ray MakeRayFromViewport(float x, float y) const;
    // x, y: screen pixels; z: the point's depth in front of the camera along the view
    // direction (0 or below: at or behind the camera, where x and y mean nothing).
    Vector3 WorldToScreen(const Vector3& world) const;

    // Back to the start-up settings.
    void Reset();

private:
    void Basis(Vector3& right, Vector3& up, Vector3& forward) const;
    void PlaceNodes();

    int m_nWidth;
    int m_nHeight;
    float m_fNear;
    float m_fFar;
    float m_fFovY;
    Vector3 m_vPosition;
    Vector3 m_vDirection;
    float m_fLookDistance = 1.0f;
    ProjectionType m_eProjection = PT_PERSPECTIVE;
    CSceneManager* m_pScene = nullptr;
    mutable CFrustum m_Frustum;
    mutable Matrix4 m_ViewProjection;
    mutable bool m_bViewProjection = false;  // m_ViewProjection belongs to the camera as it is
    ref_ptr<CNode> m_pCameraNode;
    ref_ptr<CNode> m_pEyeNode;
    ref_ptr<CNode> m_pAtNode;
};

// The main camera; it exists for the whole run (it holds a reference of its own, so a script
// value releasing its reference never deletes it).
CCamera* GetCamera();
// Camera 0 is the main camera; there is no other (null for any other index).
inline CCamera* GetCamera(int index) { return index == 0 ? GetCamera() : nullptr; }

}  // namespace zeph
