#include "fog/WarfogOpen.h"

#include <algorithm>
#include <cmath>

#include "core/ModuleGlobals.h"
#include "fog/WarfogArea.h"
#include "windows.h"
#include "zeph_terrain.h"

namespace {

constexpr uint16_t kBlockingBit = 0x40;
constexpr uint16_t kCoverBit = 0x800;
constexpr DWORD kPollMs = 5;

uint8_t ClassOf(uint16_t bits)
{
    if (bits & kBlockingBit) return CWarfogOpen::CLASS_BLOCKING;
    if (bits & kCoverBit) return CWarfogOpen::CLASS_COVER;
    return CWarfogOpen::CLASS_OPEN;
}

}  // namespace

uint8_t FogLevelByte(float level)
{
    if (!(level == level)) return 0;
    return static_cast<uint8_t>(std::clamp(level, 0.0f, 1.0f) * 255.0f);
}

CWarfogOpen::CWarfogOpen(const zeph::CTerrain* terrain, float level0, float level1, float level2, int width,
                         int height)
    : m_nWidth(std::max(1, width)),
      m_nHeight(std::max(1, height)),
      m_nLevel0(FogLevelByte(level0)),
      m_nLevel1(FogLevelByte(level1)),
      m_nLevel2(FogLevelByte(level2))
{
    const zeph::CHeightMap* map = terrain ? terrain->GetHeightMap() : nullptr;
    const WarfogArea area = AreaOfTerrain(terrain);
    m_fOriginX = area.originX;
    m_fOriginY = area.originY;
    const float mapWidth = area.width;
    const float mapHeight = area.height;
    m_fFarX = m_fOriginX + mapWidth;
    m_fFarY = m_fOriginY + mapHeight;
    m_fCellSizeX = mapWidth / static_cast<float>(m_nWidth);
    m_fCellSizeY = mapHeight / static_cast<float>(m_nHeight);

    const size_t cells = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    m_pOutput = std::make_unique<uint8_t[]>(cells);
    m_pCells = std::make_unique<Cell[]>(cells);
    for (int x = 0; x < m_nWidth; ++x) {
        for (int y = 0; y < m_nHeight; ++y) {
            const size_t i = Index(x, y);
            const float sx = m_fOriginX + static_cast<float>(x) * m_fCellSizeX;
            const float sy = m_fOriginY + static_cast<float>(y) * m_fCellSizeY;
            m_pCells[i].height = map ? map->GetHeight(sx, sy) : 0.0f;
            m_pCells[i].cls = map ? ClassOf(map->GetData(sx, sy)) : static_cast<uint8_t>(CLASS_OPEN);
        }
    }
    std::fill_n(m_pOutput.get(), cells, m_nLevel0);
    WarfogHandOff().store(WARFOG_IDLE, std::memory_order_release);
}

CWarfogOpen::~CWarfogOpen() = default;

void CWarfogOpen::RequestStop()
{
    ThreadIf::RequestStop();
    WaitAndClose();
}

void CWarfogOpen::Run()
{
    while (!IsStopRequested()) {
        Sleep(kPollMs);
        if (WarfogHandOff().load(std::memory_order_acquire) != WARFOG_POSTED) continue;
        ComputePass();
        WarfogHandOff().store(WARFOG_RESULT_READY, std::memory_order_release);
    }
}

void CWarfogOpen::ComputePass()
{
    std::fill_n(m_pOutput.get(), static_cast<size_t>(m_nWidth) * m_nHeight, m_nLevel0);
    for (const WarfogRequest& request : m_vRequests) {
        if (request.kind == 0)
            CircleReveal(request);
        else if (request.kind == 1)
            LineOfSightReveal(request);
    }
}

size_t CWarfogOpen::Index(int x, int y) const
{
    x = std::clamp(x, 0, m_nWidth - 1);
    y = std::clamp(y, 0, m_nHeight - 1);
    return static_cast<size_t>(x) * static_cast<size_t>(m_nHeight) + static_cast<size_t>(y);
}

std::optional<std::pair<int, int>> CWarfogOpen::WarfogCellFromWorld(float x, float y) const
{
    // Written so that NaN lands off the map.
    if (!(x >= m_fOriginX && y >= m_fOriginY && x <= m_fFarX && y <= m_fFarY)) return std::nullopt;
    return std::make_pair(static_cast<int>(std::floor((x - m_fOriginX) / m_fCellSizeX)),
                          static_cast<int>(std::floor((y - m_fOriginY) / m_fCellSizeY)));
}

void CWarfogOpen::SetCellFlag(float x, float y, uint8_t value)
{
    const auto cell = WarfogCellFromWorld(x, y);
    if (!cell || !m_pCells) return;
    EnterCriticalSection(g_FogLock.Get());
    m_pCells[Index(cell->first, cell->second)].flag.store(value, std::memory_order_relaxed);
    LeaveCriticalSection(g_FogLock.Get());
}

uint8_t CWarfogOpen::GetCellFlag(float x, float y) const
{
    const auto cell = WarfogCellFromWorld(x, y);
    if (!cell) return 0;
    return m_pCells[Index(cell->first, cell->second)].flag.load(std::memory_order_relaxed);
}

int CWarfogOpen::Reach(float radius) const
{
    // A reach beyond the grid reveals no more than the grid; NaN reaches nothing.
    const float cells = std::ceil(radius / m_fCellSizeX);
    const float limit = static_cast<float>(m_nWidth + m_nHeight);
    if (!(cells >= -3.0f)) return -3;
    return static_cast<int>(std::min(cells, limit));
}

uint8_t WarfogAlphaByte(int d2, int reach)
{
    const int inner = reach - 2;
    // Inside r - 2 the alpha is 1 without a square root.
    if (inner >= 0 && d2 <= inner * inner) return 255;
    const float d = std::sqrt(static_cast<float>(d2));
    const float alpha = std::clamp(1.0f - (d - static_cast<float>(inner)) / 4.0f, 0.0f, 1.0f);
    return static_cast<uint8_t>(alpha * 255.0f);
}

void CWarfogOpen::WriteAlpha(size_t index, int dx, int dy, int reach)
{
    const uint8_t v = WarfogAlphaByte(dx * dx + dy * dy, reach);
    if (v > m_pOutput[index]) m_pOutput[index] = v;
}

void CWarfogOpen::CircleReveal(const WarfogRequest& request)
{
    const auto cell = WarfogCellFromWorld(request.x, request.y);
    if (!cell) return;
    const auto [cx, cy] = *cell;
    const int reach = Reach(request.radius);
    const int box = reach + 2;
    for (int x = std::max(0, cx - box); x <= std::min(m_nWidth - 1, cx + box); ++x) {
        for (int y = std::max(0, cy - box); y <= std::min(m_nHeight - 1, cy + box); ++y) {
            const size_t i = Index(x, y);
            if (m_pCells[i].height - request.eyeHeight >= request.tolerance) continue;
            const int dx = x - cx;
            const int dy = y - cy;
            if (box < 0 || dx * dx + dy * dy > box * box) continue;
            WriteAlpha(i, dx, dy, reach);
        }
    }
}

bool CWarfogOpen::Visit(int x, int y)
{
    if (!InGrid(x, y)) return false;
    const size_t i = static_cast<size_t>(x) * static_cast<size_t>(m_nHeight) + static_cast<size_t>(y);
    const bool origin = x == m_nOriginX && y == m_nOriginY;
    Cell& cell = m_pCells[i];
    if (!origin && cell.height - m_fEye >= m_fTolerance) return false;
    if (cell.stamp == m_nStamp) return false;
    cell.stamp = m_nStamp;
    const int dx = x - m_nOriginX;
    const int dy = y - m_nOriginY;
    const int outer = m_nReach + 2;
    if (outer < 0 || dx * dx + dy * dy > outer * outer) return false;
    WriteAlpha(i, dx, dy, m_nReach);
    return true;
}

bool CWarfogOpen::Transparent(int x, int y) const
{
    if (!InGrid(x, y)) return false;
    const size_t i = static_cast<size_t>(x) * static_cast<size_t>(m_nHeight) + static_cast<size_t>(y);
    const Cell& cell = m_pCells[i];
    if (cell.height - m_fEye >= m_fTolerance) return false;
    const uint8_t cls = cell.cls;
    // From cover only blocking terrain stops sight; from anywhere else every class but open does.
    if (m_nOriginClass == CLASS_COVER ? cls == CLASS_BLOCKING : cls != CLASS_OPEN) return false;
    return cell.flag.load(std::memory_order_relaxed) == 0;
}

// The three cells ahead of (x, y) in a straight direction, in the order straight, bit 2, bit 4,
// are queued so that they run in that order, each subtree before the next cell.
void CWarfogOpen::PushAhead(int x, int y, int dx, int dy, uint8_t mask)
{
    SpreadStep ahead[3];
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
    ahead[0].mask = open;
    for (int k = 0; k < 3; ++k) ahead[k].spread = (open & (1u << k)) != 0;
    for (int k = 2; k >= 0; --k) m_vSteps.push_back(ahead[k]);
}

void CWarfogOpen::LineOfSightReveal(const WarfogRequest& request)
{
    const auto cell = WarfogCellFromWorld(request.x, request.y);
    if (!cell) return;
    m_nOriginX = cell->first;
    m_nOriginY = cell->second;
    m_nOriginClass = m_pCells[Index(m_nOriginX, m_nOriginY)].cls;
    ++m_nStamp;
    m_nReach = Reach(request.radius);
    m_fEye = request.eyeHeight;
    m_fTolerance = request.tolerance;

    if (!Visit(m_nOriginX, m_nOriginY)) return;
    // The four straight directions leave the origin in the order +x, +y, -x, -y.
    static constexpr int kStraight[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    m_vSteps.clear();
    for (int k = 3; k >= 0; --k) PushAhead(m_nOriginX, m_nOriginY, kStraight[k][0], kStraight[k][1], 7);
    // PushAhead queues each direction's cells after the later directions' ones, so the stack
    // pops +x's cells first.
    while (!m_vSteps.empty()) {
        const SpreadStep step = m_vSteps.back();
        m_vSteps.pop_back();
        if (!step.spread) {
            Visit(step.x, step.y);
            continue;
        }
        if (!Visit(step.x, step.y)) continue;
        if (step.dx != 0 && step.dy != 0) {
            const int nx = step.x + step.dx;
            const int ny = step.y + step.dy;
            m_vSteps.push_back({nx, ny, step.dx, step.dy, step.mask, Transparent(nx, ny)});
        } else {
            PushAhead(step.x, step.y, step.dx, step.dy, step.mask);
        }
    }
}
