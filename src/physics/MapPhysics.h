#pragma once
// The current map's ground in the physics world: a height-field terrain mirrored from the map's
// height map, so that picking rays and the ground snap meet the ground through physics.
namespace zeph {
class CHeightMap;
}

// Replaces the physics terrain with one made from the height map; null removes it.
void SetPhysicsGround(const zeph::CHeightMap* map);
