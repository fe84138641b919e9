#include "Ludrack/GroundPoint.h"

#include "Ludrack/WorldLinks.h"
#include "zeph_camera.h"

namespace {

bool TerrainLoaded()
{
    const WorldLinks& links = GetWorldLinks();
    return links.terrainReady && links.terrainReady();
}

}  // namespace

float TerrainHeightAt(float x, float y)
{
    const WorldLinks& links = GetWorldLinks();
    float height = 0.0f;
    if (!links.groundHeightAt || !links.groundHeightAt(x, y, &height)) return 0.0f;
    return height;
}

bool PutPointOnGround(zeph::Vector3& point, bool requireVisible)
{
    if (!TerrainLoaded()) return true;
    point.z = TerrainHeightAt(point.x, point.y);
    if (requireVisible) {
        const zeph::CCamera* camera = zeph::GetCamera(0);
        if (camera && !camera->GetFrustum().isVisible(point)) return false;
    }
    // The ray from 100 above the terrain straight down finds nothing while the physics operator
    // holds no world: the point keeps the terrain height.
    return false;
}
