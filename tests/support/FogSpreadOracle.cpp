/*
 * Computes a grid of fog brightness from terrain heights and a list of requests. The constructor
 * samples the terrain once into cells, and each pass resets the output to the base level and then
 * draws circles and lines of sight into it, keeping the brighter value where they overlap. A line
 * of sight runs depth first from a stack of steps; its origin, reach and eye height sit in members
 * that Sight must set before Visit, Transparent and PushAhead are used. Flags set on cells last
 * from pass to pass.
 */
#include "support/FogSpreadOracle.h"

#include <algorithm>
#include <cmath>

#include "zeph_terrain.h"

namespace gctest {

// Sizes below 1 become 1, so the cell size never divides by zero. Without a terrain or height map
// the grid covers a 1 by 1 area of flat cells. The base level is cut to 0..1 and truncated to a
// byte: 0.5 gives 127.
FogSpreadOracle::FogSpreadOracle(const zeph::CTerrain* terrain, float level0, int width, int height)
    : m_nWidth(std::max(1, width)), m_nHeight(std::max(1, height)),
      m_nLevel0(static_cast<uint8_t>(std::clamp(level0, 0.0f, 1.0f) * 255.0f))
{
    const zeph::CHeightMap* map = terrain ? terrain->GetHeightMap() : nullptr;
    float spanX = 1.0f, spanY = 1.0f;
    if (map) {
        m_fOriginX = map->GetOriginX();
        m_fOriginY = map->GetOriginY();
        spanX = map->GetSpanX();
        spanY = map->GetSpanY();
    }
    m_fFarX = m_fOriginX + spanX;
    m_fFarY = m_fOriginY + spanY;
    m_fCellSizeX = spanX / static_cast<float>(m_nWidth);
    m_fCellSizeY = spanY / static_cast<float>(m_nHeight);
    m_vCells.resize(static_cast<size_t>(m_nWidth) * m_nHeight);
    m_vOut.assign(m_vCells.size(), m_nLevel0);
    for (int x = 0; x < m_nWidth; ++x)
        for (int y = 0; y < m_nHeight; ++y) {
            const float sx = m_fOriginX + static_cast<float>(x) * m_fCellSizeX;
            const float sy = m_fOriginY + static_cast<float>(y) * m_fCellSizeY;
            Cell& cell = m_vCells[Index(x, y)];
            if (!map) continue;
            cell.height = map->GetHeight(sx, sy);
            const uint16_t bits = map->GetData(sx, sy);
            // The first bit wins when both are set, so such a cell gets class 1.
            cell.cls = (bits & 0x40) ? 1 : (bits & 0x800) ? 2 : 0;
        }
}

// Cells lie column by column. Coordinates off the grid are moved to the border, so on a 4 by 3
// grid (5, 1) becomes (3, 1), index 10. Callers that must refuse such points ask InGrid first.
size_t FogSpreadOracle::Index(int x, int y) const
{
    x = std::clamp(x, 0, m_nWidth - 1);
    y = std::clamp(y, 0, m_nHeight - 1);
    return static_cast<size_t>(x) * m_nHeight + y;
}

// The far edges count as inside, so a point exactly on one can give a cell one past the last. A
// circle can still use that as its centre, while Visit refuses it. The negated test also turns
// away NaN.
bool FogSpreadOracle::CellOf(float x, float y, int& cx, int& cy) const
{
    if (!(x >= m_fOriginX && y >= m_fOriginY && x <= m_fFarX && y <= m_fFarY)) return false;
    cx = static_cast<int>(std::floor((x - m_fOriginX) / m_fCellSizeX));
    cy = static_cast<int>(std::floor((y - m_fOriginY) / m_fCellSizeY));
    return true;
}

// The radius in cells, rounded up: 25 with cells of 10 gives 3. The lower bound of -3, also used
// for NaN, makes reach + 2 negative, so nothing is drawn. The upper bound exceeds any distance
// within the grid and keeps the conversion to int in range.
int FogSpreadOracle::Reach(float radius) const
{
    const float cells = std::ceil(radius / m_fCellSizeX);
    const float limit = static_cast<float>(m_nWidth + m_nHeight);
    if (!(cells >= -3.0f)) return -3;
    return static_cast<int>(std::min(cells, limit));
}

// Full brightness up to reach - 2 cells, then a linear fade over four cells. With reach 5 the
// inner radius is 3: distance 4 gives 0.75, stored as 191, and distance 7 gives 0.
void FogSpreadOracle::WriteAlpha(size_t index, int dx, int dy, int reach)
{
    const int d2 = dx * dx + dy * dy;
    const int inner = reach - 2;
    uint8_t v = 255;
    // A negative inner radius has to be caught before squaring, or -1 would count as 1 and light
    // the nearest cells fully.
    if (inner < 0 || d2 > inner * inner) {
        const float d = std::sqrt(static_cast<float>(d2));
        const float alpha = std::clamp(1.0f - (d - static_cast<float>(inner)) / 4.0f, 0.0f, 1.0f);
        v = static_cast<uint8_t>(alpha * 255.0f);
    }
    if (v > m_vOut[index]) m_vOut[index] = v;
}

std::vector<uint8_t> FogSpreadOracle::Pass(const std::vector<WarfogRequest>& requests,
                                           std::vector<std::vector<uint32_t>>* revealed)
{
    std::fill(m_vOut.begin(), m_vOut.end(), m_nLevel0);
    if (revealed) revealed->assign(requests.size(), {});
    for (size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].kind == 0)
            Circle(requests[i]);
        else if (requests[i].kind == 1)
            Sight(requests[i], revealed ? &(*revealed)[i] : nullptr);
    }
    return m_vOut;
}

void FogSpreadOracle::Circle(const WarfogRequest& request)
{
    int cx = 0, cy = 0;
    if (!CellOf(request.x, request.y, cx, cy)) return;
    const int reach = Reach(request.radius);
    const int box = reach + 2;
    for (int x = std::max(0, cx - box); x <= std::min(m_nWidth - 1, cx + box); ++x)
        for (int y = std::max(0, cy - box); y <= std::min(m_nHeight - 1, cy + box); ++y) {
            const size_t i = Index(x, y);
            // Only the cell's own height matters to a circle; higher ground between it and the
            // centre casts no shadow.
            if (m_vCells[i].height - request.eyeHeight >= request.tolerance) continue;
            const int dx = x - cx, dy = y - cy;
            if (box < 0 || dx * dx + dy * dy > box * box) continue;
            WriteAlpha(i, dx, dy, reach);
        }
}

// Lights one cell and tells whether the spread may go on from it. The origin is exempt from the
// height test, so a viewer standing on high ground still sees its own cell.
bool FogSpreadOracle::Visit(int x, int y)
{
    if (!InGrid(x, y)) return false;
    const size_t i = Index(x, y);
    Cell& cell = m_vCells[i];
    const bool origin = x == m_nOriginX && y == m_nOriginY;
    if (!origin && cell.height - m_fEye >= m_fTolerance) return false;
    if (cell.stamp == m_nStamp) return false;
    // Stamped before the range test, so a cell out of range is also settled for this request. The
    // first step to arrive decides, which makes the order of steps part of the result.
    cell.stamp = m_nStamp;
    const int dx = x - m_nOriginX, dy = y - m_nOriginY;
    const int outer = m_nReach + 2;
    if (outer < 0 || dx * dx + dy * dy > outer * outer) return false;
    WriteAlpha(i, dx, dy, m_nReach);
    if (m_pRevealed) m_pRevealed->push_back(static_cast<uint32_t>(i));
    return true;
}

bool FogSpreadOracle::Transparent(int x, int y) const
{
    if (!InGrid(x, y)) return false;
    const Cell& cell = m_vCells[Index(x, y)];
    if (cell.height - m_fEye >= m_fTolerance) return false;
    // From a class 2 origin only class 1 cells block the view. From any other origin, both classes
    // do.
    if (m_nOriginClass == 2 ? cell.cls == 1 : cell.cls != 0) return false;
    return cell.flag == 0;
}

// Queues the cell straight ahead and its two diagonal neighbours. Bit 0 of the mask stands for
// straight on, bit 1 for the positive side and bit 2 for the negative one. A blocked cell is still
// queued, with spread off, so that it can be lit itself.
void FogSpreadOracle::PushAhead(int x, int y, int dx, int dy, uint8_t mask)
{
    Step ahead[3];
    ahead[0] = {x + dx, y + dy, static_cast<int8_t>(dx), static_cast<int8_t>(dy), mask, false};
    if (dx != 0) {
        ahead[1] = {x + dx, y + 1, static_cast<int8_t>(dx), 1, 2, false};
        ahead[2] = {x + dx, y - 1, static_cast<int8_t>(dx), -1, 4, false};
    } else {
        ahead[1] = {x + 1, y + dy, 1, static_cast<int8_t>(dy), 2, false};
        ahead[2] = {x - 1, y + dy, -1, static_cast<int8_t>(dy), 4, false};
    }
    uint8_t open = mask;
    for (int k = 0; k < 3; ++k)
        if (!Transparent(ahead[k].x, ahead[k].y)) open &= static_cast<uint8_t>(~(1u << k));
    // The straight step inherits the closed sides. If the positive side is blocked, mask 7 becomes
    // 5, and later steps along this line no longer spread to that side.
    ahead[0].mask = open;
    for (int k = 0; k < 3; ++k) ahead[k].spread = (open & (1u << k)) != 0;
    // Pushed in reverse, so the straight step is popped and followed to its end before the
    // diagonals.
    for (int k = 2; k >= 0; --k) m_vSteps.push_back(ahead[k]);
}

void FogSpreadOracle::Sight(const WarfogRequest& request, std::vector<uint32_t>* revealed)
{
    if (!CellOf(request.x, request.y, m_nOriginX, m_nOriginY)) return;
    m_nOriginClass = m_vCells[Index(m_nOriginX, m_nOriginY)].cls;
    // A new stamp makes the marks of earlier requests stale without touching the cells.
    ++m_nStamp;
    m_nReach = Reach(request.radius);
    m_fEye = request.eyeHeight;
    m_fTolerance = request.tolerance;
    m_pRevealed = revealed;
    if (Visit(m_nOriginX, m_nOriginY)) {
        static constexpr int kStraight[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        m_vSteps.clear();
        for (int k = 3; k >= 0; --k) PushAhead(m_nOriginX, m_nOriginY, kStraight[k][0], kStraight[k][1], 7);
        while (!m_vSteps.empty()) {
            const Step step = m_vSteps.back();
            m_vSteps.pop_back();
            if (!step.spread) {
                Visit(step.x, step.y);
                continue;
            }
            if (!Visit(step.x, step.y)) continue;
            // A diagonal step continues only along its own diagonal; new side branches come from
            // straight steps alone.
            if (step.dx != 0 && step.dy != 0) {
                const int nx = step.x + step.dx, ny = step.y + step.dy;
                m_vSteps.push_back({nx, ny, step.dx, step.dy, step.mask, Transparent(nx, ny)});
            } else {
                PushAhead(step.x, step.y, step.dx, step.dy, step.mask);
            }
        }
    }
    // The list belongs to the caller, so the pointer is not kept beyond this request.
    m_pRevealed = nullptr;
}

}  // namespace gctest
