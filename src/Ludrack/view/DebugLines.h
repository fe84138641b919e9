#pragma once
// Line geometry for the debug views: a white wireframe box per key (unit boxes, hit volumes)
// and a grid over the terrain at half-cell spacing that follows the ground and shows the
// height map's cell class. Main thread only.
#include <cstdint>

#include "types/MathTypes.h"
#include "types/Referenced.h"
#include "zeph_line.h"

// Holds the terrain grid's line; empty at first.
struct LineHolder {
    ref_ptr<zeph::CLine> m_pLine;
};

// The key's box line with the new corners (one line per key per engine run); null when the
// geometry is refused. The caller attaches it where it wants it.
ref_ptr<zeph::CLine> BuildBoxLine(const zeph::Vector3& minCorner, const zeph::Vector3& maxCorner, uint64_t key);
// The world box as the key's box line under the scene root; a null or infinite box draws nothing.
void AddWorldBoxLine(const zeph::AxisAlignedBox& box, uint64_t key);
// Replaces the holder's grid with a new one over the current terrain, attached to the scene
// root. False (a log line, the holder left empty) when there is no terrain or height map.
bool BuildTerrainGridLine(LineHolder& holder);
// Detaches the holder's line from its parent and lets it go; an empty or null holder is left
// alone.
void ReleaseLineNode(LineHolder* holder);
// Lets every cached box line go: they belong to the engine that the shutdown stops.
void ReleaseBoxLines();

// Grid colours: cells whose data has the blocked bit, and the rest.
constexpr uint32_t kGridBlockedColour = 0xFFFF0000;
constexpr uint32_t kGridOpenColour = 0xFF808080;
constexpr uint8_t kGridBlockedBit = 0x40;
