#pragma once
// Values that cross the physics world's interface: vectors as three floats, rotations as
// (w, x, y, z), handles as opaque pointers to records the world owns.
#include <cstdint>

#include "types/MathTypes.h"

namespace zeph {

using Vector3 = ::zeph::Vector3;

struct PhyxMeshRecord;
using HPHYXMESH = PhyxMeshRecord*;
using HPHYXACTOR = void*;
using HPHYXTERRAIN = void*;
using HPHYXREGION = void*;
using HPHYXJOINT = void*;

// Type tags that begin every record behind an actor, terrain, controller or region handle.
enum PhyxRecordTag : int32_t {
    VQ_ACTOR_STATIC = 1,
    VQ_ACTOR_KINEMATIC = 2,
    VQ_ACTOR_DYNAMIC = 3,
    VQ_ACTOR_TERRAIN = 4,
    VQ_ACTOR_ROLE = 5,
    VQ_ACTOR_REGION = 9,
};

constexpr uint32_t PHYX_GROUP_MAX = 32;

struct PhyxWorldParams {
    uint32_t flags = 0;  // 1 gravity, 2 convex margin, 4 concave margin
    float convexMargin = 0.04f;
    float concaveMargin = 0.0f;
    float gravity[3] = {0, 0, -9.8f};
};

struct PhyxBvhData {
    const void* buffer = nullptr;
    int size = 0;
};

struct PhyxActorDesc {
    HPHYXMESH mesh = nullptr;
    float position[3] = {0, 0, 0};
    float rotation[4] = {1, 0, 0, 0};  // w, x, y, z
    float scale = 1.0f;
    int group = 0;
    void* userData = nullptr;
};

struct PhyxRayHit {
    float point[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    float fraction = 0;
    void* userData = nullptr;
    void* record = nullptr;
};

struct PhyxTerrainDesc {
    float x = 0, y = 0, z = 0;
    const float* heights = nullptr;
    void* userData = nullptr;
};

struct DynamicActorDesc {
    uint32_t flags = 0;  // 1 mass, 2 gravity scale
    float mass = 1.0f;
    float gravityScale = 1.0f;
};

struct Point2PointDesc {
    bool disableCollision = false;
    bool worldFrame = false;
};

struct HingeDesc {
    float lower = 0, upper = 0, motorTarget = 0, unused = 0;
    bool enableMotor = false;
    bool worldFrame = false;
    bool disableCollision = false;
};

struct ConeTwistDesc {
    float unused0 = 0, swingSpan = 0, unused1 = 0, twistSpan = 0;
    bool unused2 = false;
    bool disableCollision = false;
};

struct SliderDesc {
    float unused0 = 0, unused1 = 0;
    bool disableCollision = false;
    bool worldFrame = false;
};

// What a role controller's move ended in: its movement state (1 walk, 2 jump, 3 slip).
struct RoleMoveResult {
    int32_t state = 0;
    float unused[3] = {0, 0, 0};
};

// The drawer of debug lines; the world draws nothing through it.
class IGamePhyXDraw {
public:
    virtual ~IGamePhyXDraw() = default;
    virtual void DrawLine(const Vector3* from, const Vector3* to, const float colour[3]) = 0;
};

}  // namespace zeph
