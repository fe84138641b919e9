/*
 * Stores a grid of ground with a height for each cell corner and a set of bits for each cell, and
 * looks for the point where a ray meets it. World x and y become cell units by taking off the
 * origin and dividing by the cell size; heights are blended between corners, bits are read from
 * the cell as they are. The ray search clips the ray to the grid's box, walks it in short steps
 * against the blended height and then narrows down the crossing.
 */
#include "zeph_terrain.h"

#include <algorithm>
#include <cmath>

namespace zeph {

// Counts and cell size are forced positive, so there is at least one cell and later divisions
// hold. Corners exceed cells by one each way: 2 by 3 cells have 12 heights and 6 data entries. The
// vector sizes use the counts, which must therefore stay declared before the vectors.
CHeightMap::CHeightMap(int cellsX, int cellsY, float cellSize, float originX, float originY)
    : m_nCellsX(std::max(1, cellsX)),
      m_nCellsY(std::max(1, cellsY)),
      m_fCellSize(cellSize > 0.0f ? cellSize : 1.0f),
      m_fOriginX(originX),
      m_fOriginY(originY),
      m_vHeights(static_cast<size_t>(m_nCellsX + 1) * static_cast<size_t>(m_nCellsY + 1), 0.0f),
      m_vData(static_cast<size_t>(m_nCellsX) * static_cast<size_t>(m_nCellsY), 0)
{
}

void CHeightMap::SetCornerHeight(int i, int j, float height)
{
    if (i < 0 || j < 0 || i > m_nCellsX || j > m_nCellsY || !std::isfinite(height)) return;
    m_vHeights[static_cast<size_t>(i) * (m_nCellsY + 1) + j] = height;
    // The range only widens: lowering the highest corner later leaves m_fHighest as it was, so the
    // range still encloses the heights set.
    m_fLowest = std::min(m_fLowest, height);
    m_fHighest = std::max(m_fHighest, height);
}

void CHeightMap::SetCellData(int i, int j, uint16_t bits)
{
    if (i < 0 || j < 0 || i >= m_nCellsX || j >= m_nCellsY) return;
    m_vData[static_cast<size_t>(i) * m_nCellsY + j] = bits;
}

float CHeightMap::GetHeight(float x, float y) const
{
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
    const float fx = std::clamp((x - m_fOriginX) / m_fCellSize, 0.0f, static_cast<float>(m_nCellsX));
    const float fy = std::clamp((y - m_fOriginY) / m_fCellSize, 0.0f, static_cast<float>(m_nCellsY));
    // On the far edge fx equals the cell count, so the last cell is used with u = 1: with 4 cells,
    // fx 4 gives i 3.
    const int i = std::min(static_cast<int>(fx), m_nCellsX - 1);
    const int j = std::min(static_cast<int>(fy), m_nCellsY - 1);
    const float u = fx - static_cast<float>(i);
    const float v = fy - static_cast<float>(j);
    auto at = [this](int a, int b) { return m_vHeights[static_cast<size_t>(a) * (m_nCellsY + 1) + b]; };
    const float low = at(i, j) * (1 - u) + at(i + 1, j) * u;
    const float high = at(i, j + 1) * (1 - u) + at(i + 1, j + 1) * u;
    return low * (1 - v) + high * v;
}

uint16_t CHeightMap::GetData(float x, float y) const
{
    const float fx = (x - m_fOriginX) / m_fCellSize;
    const float fy = (y - m_fOriginY) / m_fCellSize;
    // Unlike GetHeight, a point outside the map is not moved to the border but has no bits; the
    // negated tests catch NaN too.
    if (!(fx >= 0.0f) || !(fy >= 0.0f) || fx > m_nCellsX || fy > m_nCellsY) return 0;
    const int i = std::min(static_cast<int>(fx), m_nCellsX - 1);
    const int j = std::min(static_cast<int>(fy), m_nCellsY - 1);
    return m_vData[static_cast<size_t>(i) * m_nCellsY + j];
}

// maxDistance limits the ray parameter, so it is a world distance only for a direction of length
// 1. On a miss, hit is left as it was.
bool CTerrain::Probe(const Ray& ray, float maxDistance, Vector3& hit) const
{
    const CHeightMap* map = m_pHeightMap.get();
    const Vector3& o = ray.origin;
    const Vector3& d = ray.direction;
    if (!map || !std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z) || !std::isfinite(d.x) ||
        !std::isfinite(d.y) || !std::isfinite(d.z) || !(maxDistance > 0.0f) ||
        (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f))
        return false;

    // Clip the ray to the box of the map's extent and its height range. Ray parameters are
    // doubles, so that a long ray cannot stall a step that rounds away.
    // The height range gets a margin, so that rounding cannot clip away the ground of a flat map.
    double t0 = 0.0, t1 = maxDistance;
    const double margin = 1.0 + 0.001 * (std::fabs(map->GetLowestHeight()) + std::fabs(map->GetHighestHeight()));
    const double lo[3] = {map->GetOriginX(), map->GetOriginY(), map->GetLowestHeight() - margin};
    const double hi[3] = {lo[0] + static_cast<double>(map->GetCellSize()) * map->GetCellCountX(),
                          lo[1] + static_cast<double>(map->GetCellSize()) * map->GetCellCountY(),
                          map->GetHighestHeight() + margin};
    const double po[3] = {o.x, o.y, o.z};
    const double pd[3] = {d.x, d.y, d.z};
    for (int k = 0; k < 3; ++k) {
        if (pd[k] == 0.0) {
            if (po[k] < lo[k] || po[k] > hi[k]) return false;
            continue;
        }
        // From x -5 with direction 1 and a map from 0 to 10, the ray is inside between a = 5 and b
        // = 15. A negative direction meets the upper side first, hence the swap.
        double a = (lo[k] - po[k]) / pd[k];
        double b = (hi[k] - po[k]) / pd[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (!(t0 <= t1) || !std::isfinite(t1)) return false;

    auto point = [&](double t) {
        return Vector3(static_cast<float>(po[0] + pd[0] * t), static_cast<float>(po[1] + pd[1] * t),
                       static_cast<float>(po[2] + pd[2] * t));
    };
    auto above = [&](double t) {
        const Vector3 p = point(t);
        return p.z - map->GetHeight(p.x, p.y);
    };
    // A ray that starts or enters at or below the ground hits right there.
    if (above(t0) <= 0.0f) {
        hit = point(t0);
        return true;
    }
    // Quarter cells along the ray, fewer and longer ones when that would exceed the bound.
    const double length = (t1 - t0) * std::sqrt(pd[0] * pd[0] + pd[1] * pd[1] + pd[2] * pd[2]);
    const double wanted = std::ceil(length / (map->GetCellSize() * 0.25));
    // Clamped while still a double, since a huge count would not fit an int.
    const int steps = static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(kMaxProbeSteps)));
    double prev = t0;
    for (int i = 1; i <= steps; ++i) {
        const double t = i == steps ? t1 : t0 + (t1 - t0) * i / steps;
        if (above(t) <= 0.0f) {
            double a = prev, b = t;
            // Halving keeps a above the ground and b at or below it, so the point returned is not
            // above the ground at b.
            for (int n = 0; n < 32; ++n) {
                const double m = 0.5 * (a + b);
                (above(m) > 0.0f ? a : b) = m;
            }
            hit = point(b);
            return true;
        }
        prev = t;
    }
    return false;
}

}  // namespace zeph
