#pragma once
// Building, leaving and dropping the scene of a battle map: its terrain, map objects, water,
// effects and lighting, the fog parameters for the map load callback, and the minimap picture.
// Main thread only.
#include <cstdint>
#include <string>

#include "fog/WarfogState.h"

struct CreateMapParams {
    std::string terrain;
    std::string mapObjects;
    std::string water;
    std::string effects;
    std::string lighting;
    int32_t mapId = 0;
    std::string navMask;
    std::string pack;
    WarfogSettings fog;
};

// Builds the map's scene; the terrain-ready step follows when its terrain has loaded (at once
// for a terrain reused from the cache).
void CreateMapScene(const CreateMapParams& params);
// Takes the scene down: the parts, the cache, the terrain and the fog state go.
void LeaveMapScene();
// Detaches every map load, empties the cache and deletes the loader callbacks.
void DestroyMapScene();
// Replaces the current map's terrain (and map objects when given), without a load callback.
void ReCreateMapTerrain(const std::string& file, bool lowShadow, const std::string* mapObjects);
// Renders the current map's terrain and map objects from above into the minimap picture
// "smallmap.dds" in the work folder.
void MakeSmallMapPicture();

// The name of the minimap picture under the work folder.
inline constexpr const char* kSmallMapFile = "smallmap.dds";
// The mask path of a map created without one.
inline constexpr const char* kDefaultNavMaskPath = "data/NavGrid.mask";
