#pragma once
// Loads a map file's terrain as the current terrain, with the map-load callback told of it, as
// the map creation does for its terrain: for tests that need a map's ground, fog and events
// without the rest of a map.
namespace gctest {

bool LoadMapTerrain(const char* file, int mapId);

}  // namespace gctest
