/*
 * Builds line-list geometry for boxes and for the terrain grid and hands it to the scene. Box
 * lines live in a map held as a function static: a repeated key gets its old line object back with
 * fresh vertices, and the map keeps its reference until ReleaseBoxLines clears it. The grid is
 * instead held through the caller's LineHolder, and a rebuild first detaches the old one.
 * BuildBoxLine leaves attaching to its caller, while AddWorldBoxLine and BuildTerrainGridLine
 * attach to the root node of scene manager 0.
 */
#include "Ludrack/view/DebugLines.h"

#include <map>
#include <vector>

#include "Ludrack/map/CurrentTerrain.h"
#include "core/Log.h"
#include "zeph_scene.h"

namespace {

constexpr int kSegmentList = 2;
constexpr int kBufferUsage = 5;
constexpr uint32_t kBoxColour = 0xFFFFFFFF;

std::map<uint64_t, ref_ptr<zeph::CLine>>& BoxLines()
{
    static std::map<uint64_t, ref_ptr<zeph::CLine>> lines;
    return lines;
}

}  // namespace

ref_ptr<zeph::CLine> BuildBoxLine(const zeph::Vector3& mn, const zeph::Vector3& mx, uint64_t key)
{
    auto& cache = BoxLines();
    auto it = cache.find(key);
    ref_ptr<zeph::CLine> line = it != cache.end() ? it->second : zeph::CreateLine(kSegmentList);

    const zeph::CLine::VERTEX vertices[8] = {
        {mn.x, mn.y, mn.z, kBoxColour}, {mx.x, mn.y, mn.z, kBoxColour}, {mx.x, mx.y, mn.z, kBoxColour},
        {mn.x, mx.y, mn.z, kBoxColour}, {mn.x, mn.y, mx.z, kBoxColour}, {mx.x, mn.y, mx.z, kBoxColour},
        {mx.x, mx.y, mx.z, kBoxColour}, {mn.x, mx.y, mx.z, kBoxColour},
    };
    // The pairs trace the loop at minimum z (0 to 3), the loop at maximum z (4 to 7) and then the
    // four uprights, so they depend on the order of the corners above.
    static const uint16_t indices[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    // A refusal returns before the map is written, so a new line that failed is not cached.
    if (!line->SetVertex(vertices, 8, kBufferUsage)) return nullptr;
    if (!line->SetIndex(indices, 24, kBufferUsage, zeph::CLine::kIndex16)) return nullptr;
    cache[key] = line;
    return line;
}

void AddWorldBoxLine(const zeph::AxisAlignedBox& box, uint64_t key)
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!scene || !box.isFinite()) return;
    if (ref_ptr<zeph::CLine> line = BuildBoxLine(box.getMinimum(), box.getMaximum(), key)) scene->GetRootNode()->AddChild(line.get());
}

bool BuildTerrainGridLine(LineHolder& holder)
{
    ReleaseLineNode(&holder);
    const zeph::CHeightMap* map = GetCurrentHeightMap();
    if (!map) {
        LogPrintf(LOG_MAIN, LOG_ERR, "CreateTGrid: no terrain height map");
        return false;
    }
    ref_ptr<zeph::CLine> line = zeph::CreateLine(kSegmentList);

    // Two steps per cell plus the closing edge: 4 cells give 9 vertices, from 0 to 4 cell sizes
    // off the origin.
    const int nx = 2 * map->GetCellCountX() + 1;
    const int ny = 2 * map->GetCellCountY() + 1;
    const float half = map->GetCellSize() * 0.5f;
    std::vector<zeph::CLine::VERTEX> vertices;
    vertices.reserve(static_cast<size_t>(nx) * static_cast<size_t>(ny));
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const float x = map->GetOriginX() + half * static_cast<float>(i);
            const float y = map->GetOriginY() + half * static_cast<float>(j);
            const bool blocked = (map->GetData(x, y) & kGridBlockedBit) != 0;
            vertices.push_back({x, y, map->GetHeight(x, y) + 0.1f, blocked ? kGridBlockedColour : kGridOpenColour});
        }
    }
    // Each vertex but those of the last row and column starts one segment along x and one along y.
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<size_t>(nx - 1) * static_cast<size_t>(ny - 1) * 4);
    for (int i = 0; i + 1 < nx; ++i) {
        for (int j = 0; j + 1 < ny; ++j) {
            // j was the inner loop above, so the neighbour along x lies ny further on and the one
            // along y lies 1 further on. With ny = 5, vertex (1, 2) is number 7 and joins 12 and
            // 8.
            const uint32_t at = static_cast<uint32_t>(i * ny + j);
            indices.insert(indices.end(), {at, at + static_cast<uint32_t>(ny), at, at + 1});
        }
    }
    line->SetVertex(vertices.data(), static_cast<int>(vertices.size()), kBufferUsage);
    line->SetIndex(indices.data(), static_cast<int>(indices.size()), kBufferUsage, zeph::CLine::kIndex32);
    if (zeph::CSceneManager* scene = zeph::GetSceneManager(0)) scene->GetRootNode()->AddChild(line.get());
    holder.m_pLine = line;
    return true;
}

void ReleaseLineNode(LineHolder* holder)
{
    if (!holder || !holder->m_pLine) return;
    if (zeph::CNode* parent = holder->m_pLine->GetParent()) parent->RemoveChild(holder->m_pLine.get());
    holder->m_pLine.release();
}

void ReleaseBoxLines() { BoxLines().clear(); }
