#include "zeph_terrain.h"

#include <algorithm>
#include <cmath>

namespace zeph {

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
    if (i < 0 || j < 0 || i > m_nCellsX || j > m_nCellsY) return;
    m_vHeights[static_cast<size_t>(i) * (m_nCellsY + 1) + j] = height;
}

void CHeightMap::SetCellData(int i, int j, uint8_t bits)
{
    if (i < 0 || j < 0 || i >= m_nCellsX || j >= m_nCellsY) return;
    m_vData[static_cast<size_t>(i) * m_nCellsY + j] = bits;
}

float CHeightMap::GetHeight(float x, float y) const
{
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
    const float fx = std::clamp((x - m_fOriginX) / m_fCellSize, 0.0f, static_cast<float>(m_nCellsX));
    const float fy = std::clamp((y - m_fOriginY) / m_fCellSize, 0.0f, static_cast<float>(m_nCellsY));
    const int i = std::min(static_cast<int>(fx), m_nCellsX - 1);
    const int j = std::min(static_cast<int>(fy), m_nCellsY - 1);
    const float u = fx - static_cast<float>(i);
    const float v = fy - static_cast<float>(j);
    auto at = [this](int a, int b) { return m_vHeights[static_cast<size_t>(a) * (m_nCellsY + 1) + b]; };
    const float low = at(i, j) * (1 - u) + at(i + 1, j) * u;
    const float high = at(i, j + 1) * (1 - u) + at(i + 1, j + 1) * u;
    return low * (1 - v) + high * v;
}

uint8_t CHeightMap::GetData(float x, float y) const
{
    const float fx = (x - m_fOriginX) / m_fCellSize;
    const float fy = (y - m_fOriginY) / m_fCellSize;
    if (!(fx >= 0.0f) || !(fy >= 0.0f) || fx > m_nCellsX || fy > m_nCellsY) return 0;
    const int i = std::min(static_cast<int>(fx), m_nCellsX - 1);
    const int j = std::min(static_cast<int>(fy), m_nCellsY - 1);
    return m_vData[static_cast<size_t>(i) * m_nCellsY + j];
}

bool CTerrain::Probe(const Ray& ray, float maxDistance, Vector3& hit) const
{
    const CHeightMap* map = m_pHeightMap.get();
    const Vector3& o = ray.origin;
    const Vector3& d = ray.direction;
    if (!map || !std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z) || !std::isfinite(d.x) ||
        !std::isfinite(d.y) || !std::isfinite(d.z) || !(maxDistance > 0.0f))
        return false;

    // Clip the ray to the map's extent in x and y, then walk it in quarter cells.
    float t0 = 0.0f, t1 = maxDistance;
    const float lo[2] = {map->GetOriginX(), map->GetOriginY()};
    const float hi[2] = {lo[0] + map->GetCellSize() * map->GetCellCountX(),
                         lo[1] + map->GetCellSize() * map->GetCellCountY()};
    const float po[2] = {o.x, o.y};
    const float pd[2] = {d.x, d.y};
    for (int k = 0; k < 2; ++k) {
        if (pd[k] == 0.0f) {
            if (po[k] < lo[k] || po[k] > hi[k]) return false;
            continue;
        }
        float a = (lo[k] - po[k]) / pd[k];
        float b = (hi[k] - po[k]) / pd[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (t0 > t1) return false;

    auto above = [&](float t) {
        const Vector3 p = ray.getPoint(t);
        return p.z - map->GetHeight(p.x, p.y);
    };
    const float step = map->GetCellSize() * 0.25f;
    float prev = t0;
    float prevGap = above(prev);
    if (prevGap <= 0.0f) {
        hit = ray.getPoint(prev);
        return true;
    }
    for (float t = std::min(t0 + step, t1);; t = std::min(t + step, t1)) {
        const float gap = above(t);
        if (gap <= 0.0f) {
            float a = prev, b = t;
            for (int n = 0; n < 32; ++n) {
                const float m = 0.5f * (a + b);
                (above(m) > 0.0f ? a : b) = m;
            }
            hit = ray.getPoint(b);
            return true;
        }
        prev = t;
        if (t >= t1) break;
    }
    return false;
}

}  // namespace zeph
