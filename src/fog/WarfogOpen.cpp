#include "fog/WarfogOpen.h"

#include <algorithm>
#include <cmath>

#include "core/ModuleGlobals.h"
#include "fog/WarfogArea.h"
#include "windows.h"
#include "zeph_terrain.h"

namespace {

// The bits of a line of sight's window word (the alpha takes the high byte).
constexpr uint16_t kRefuse = 1;   // a visit is refused: off the grid, beyond the reach, or high ground
constexpr uint16_t kOpaque = 2;   // sight does not pass
constexpr uint16_t kVisited = 4;  // revealed by this line of sight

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
    m_pHeights = std::make_unique<float[]>(cells);
    m_pClasses = std::make_unique<uint8_t[]>(cells);
    m_pFlags = std::make_unique<std::atomic<uint8_t>[]>(cells);
    for (int x = 0; x < m_nWidth; ++x) {
        for (int y = 0; y < m_nHeight; ++y) {
            const size_t i = Index(x, y);
            const float sx = m_fOriginX + static_cast<float>(x) * m_fCellSizeX;
            const float sy = m_fOriginY + static_cast<float>(y) * m_fCellSizeY;
            m_pHeights[i] = map ? map->GetHeight(sx, sy) : 0.0f;
            m_pClasses[i] = map ? ClassOf(map->GetData(sx, sy)) : static_cast<uint8_t>(CLASS_OPEN);
            m_pFlags[i].store(0, std::memory_order_relaxed);
        }
    }
    m_vWindow.assign(static_cast<size_t>(m_nWidth + 2) * static_cast<size_t>(m_nHeight + 2), kRefuse | kOpaque);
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
    if (!cell || !m_pFlags) return;
    EnterCriticalSection(g_FogLock.Get());
    m_pFlags[Index(cell->first, cell->second)].store(value, std::memory_order_relaxed);
    LeaveCriticalSection(g_FogLock.Get());
}

uint8_t CWarfogOpen::GetCellFlag(float x, float y) const
{
    const auto cell = WarfogCellFromWorld(x, y);
    if (!cell) return 0;
    return m_pFlags[Index(cell->first, cell->second)].load(std::memory_order_relaxed);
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
            if (m_pHeights[i] - request.eyeHeight >= request.tolerance) continue;
            const int dx = x - cx;
            const int dy = y - cy;
            if (box < 0 || dx * dx + dy * dy > box * box) continue;
            WriteAlpha(i, dx, dy, reach);
        }
    }
}

namespace {

// The largest whole n with n x n <= v (v >= 0).
int SquareRootFloor(int v)
{
    int r = static_cast<int>(std::sqrt(static_cast<double>(v)));
    while (r > 0 && r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

// A step of the spread as one word: the window index, the direction (0..3 the straight ones
// +x, +y, -x, -y; 4..7 the diagonal ones +x+y, -x+y, -x-y, +x-y), the mask, and whether the
// spread goes on from the cell or only visits it.
constexpr uint32_t kSpreadBit = 64;
uint32_t Step(uint32_t at, uint32_t direction, uint32_t mask, bool spread)
{
    return at << 7 | (spread ? kSpreadBit : 0) | direction << 3 | mask;
}

}  // namespace

const uint8_t* CWarfogOpen::RingAlpha(int reach, int& first)
{
    const int inner = reach - 2;
    const int outer = reach + 2;
    first = inner >= 0 ? inner * inner + 1 : 0;
    if (reach != m_nRingReach) {
        m_nRingReach = reach;
        m_vRingAlpha.clear();
        for (int d2 = first; d2 <= outer * outer; ++d2) m_vRingAlpha.push_back(WarfogAlphaByte(d2, reach));
    }
    return m_vRingAlpha.data();
}

// The spread visits cells in the order of the depth-first walk it stands for, the first branch
// that reaches a cell deciding whether sight goes on from it. It first copies what it reads of
// every cell it can reach into the window, so that each step reads one word: whether a visit is
// refused (off the grid, beyond r + 2 cells, or high ground other than the origin; none of it
// changes during the request, so a refused visit can be left out), whether sight passes, and
// whether the cell is revealed already. The cells a straight step continues into are taken at
// once instead of through the stack, which only keeps the branches still to come.
void CWarfogOpen::LineOfSightReveal(const WarfogRequest& request)
{
    const auto cell = WarfogCellFromWorld(request.x, request.y);
    if (!cell) return;
    const int ox = cell->first;
    const int oy = cell->second;
    // The far edge gives a cell beyond the grid, whose visit is refused.
    if (!InGrid(ox, oy)) return;
    const int reach = Reach(request.radius);
    const int outer = reach + 2;
    if (outer < 0) return;
    const uint8_t originClass = m_pClasses[static_cast<size_t>(ox) * m_nHeight + oy];
    const float eye = request.eyeHeight;
    const float tolerance = request.tolerance;
    int ringFirst = 0;
    const uint8_t* ring = RingAlpha(reach, ringFirst);
    const int outer2 = outer * outer;
    const int stride = m_nHeight + 2;
    uint16_t* window = m_vWindow.data();
    const auto at = [stride](int x, int y) { return static_cast<uint32_t>((x + 1) * stride + y + 1); };

    // The window: every cell within r + 2 of the origin and every neighbour of one.
    const int reachable = outer + 2;
    const int x0 = std::max(0, ox - outer - 1), x1 = std::min(m_nWidth - 1, ox + outer + 1);
    for (int x = x0; x <= x1; ++x) {
        const int dx = x - ox;
        const int span = SquareRootFloor(reachable * reachable - dx * dx);
        const int y0 = std::max(0, oy - span), y1 = std::min(m_nHeight - 1, oy + span);
        const size_t column = static_cast<size_t>(x) * m_nHeight;
        const float* heights = m_pHeights.get() + column;
        const uint8_t* classes = m_pClasses.get() + column;
        const std::atomic<uint8_t>* flags = m_pFlags.get() + column;
        uint16_t* words = window + at(x, 0);
        for (int y = y0; y <= y1; ++y) {
            const int dy = y - oy;
            const int d2 = dx * dx + dy * dy;
            const bool high = heights[y] - eye >= tolerance;
            // From cover only blocking terrain stops sight; from anywhere else every class but open does.
            const bool stops = originClass == CLASS_COVER ? classes[y] == CLASS_BLOCKING : classes[y] != CLASS_OPEN;
            const bool opaque = high || stops || flags[y].load(std::memory_order_relaxed) != 0;
            const bool refused = (high && d2 != 0) || d2 > outer2;
            const unsigned alpha = refused ? 0u : d2 < ringFirst ? 255u : ring[d2 - ringFirst];
            words[y] = static_cast<uint16_t>(alpha << 8 | (opaque ? kOpaque : 0) | (refused ? kRefuse : 0));
        }
    }

    // Window offsets of the straight and diagonal directions, and per straight direction its
    // two diagonal cells ahead (mask bits 2 and 4) with the directions they continue in.
    const int32_t s = stride;
    const int32_t delta[8] = {s, 1, -s, -1, s + 1, -s + 1, -s - 1, s - 1};
    static constexpr uint32_t kBit2Direction[4] = {4, 4, 5, 7};
    static constexpr uint32_t kBit4Direction[4] = {7, 5, 6, 6};
    const auto takes = [window](uint32_t i) { return (window[i] & (kRefuse | kVisited)) == 0; };
    const auto passes = [window](uint32_t i) { return (window[i] & kOpaque) == 0; };
    const auto visit = [window, takes](uint32_t i) {
        if (!takes(i)) return false;
        window[i] |= kVisited;
        return true;
    };

    // Each step pushes at most three entries; the stack grows before one that might not fit.
    if (m_vSteps.size() < 64) m_vSteps.resize(64);
    uint32_t* base = m_vSteps.data();
    uint32_t* top = base;
    uint32_t* limit = base + m_vSteps.size();
    const auto room = [&] {
        if (limit - top >= 3) return;
        const ptrdiff_t used = top - base;
        m_vSteps.resize(m_vSteps.size() * 2);
        base = m_vSteps.data();
        top = base + used;
        limit = base + m_vSteps.size();
    };
    // The two diagonal cells ahead of a straight step, the bit-2 one on top; gives the mask the
    // straight cell goes on with.
    const auto pushDiagonals = [&](uint32_t i, uint32_t d, uint32_t mask) {
        room();
        const uint32_t a1 = i + delta[kBit2Direction[d]];
        const uint32_t a2 = i + delta[kBit4Direction[d]];
        const uint32_t open =
            mask & ((passes(i + delta[d]) ? 1u : 0u) | (passes(a1) ? 2u : 0u) | (passes(a2) ? 4u : 0u));
        if (takes(a2)) *top++ = Step(a2, kBit4Direction[d], 4, (open & 4) != 0);
        if (takes(a1)) *top++ = Step(a1, kBit2Direction[d], 2, (open & 2) != 0);
        return open;
    };

    const uint32_t origin = at(ox, oy);
    visit(origin);
    // The four straight directions leave the origin in the order +x, +y, -x, -y: +x's cells on
    // top, its straight cell above its diagonal ones.
    for (uint32_t d = 4; d-- > 0;) {
        const uint32_t open = pushDiagonals(origin, d, 7);
        const uint32_t a0 = origin + delta[d];
        if (takes(a0)) *top++ = Step(a0, d, open, (open & 1) != 0);
    }
    while (top != base) {
        const uint32_t step = *--top;
        uint32_t i = step >> 7;
        if (!visit(i) || !(step & kSpreadBit)) continue;
        uint32_t d = step >> 3 & 7;
        uint32_t mask = step & 7;
        // The cell a step goes on into is taken at once: it would be the next one off the stack.
        for (;;) {
            const uint32_t next = i + delta[d];
            if (d >= 4) {
                if (passes(next) && visit(next)) {
                    i = next;
                    continue;
                }
                visit(next);
                break;
            }
            mask = pushDiagonals(i, d, mask);
            if (!visit(next) || !(mask & 1)) break;
            i = next;
        }
    }

    // The revealed cells give their alpha; a cell keeps the largest of the pass.
    for (int x = std::max(0, ox - outer); x <= std::min(m_nWidth - 1, ox + outer); ++x) {
        const int dx = x - ox;
        const int span = SquareRootFloor(outer2 - dx * dx);
        const int y0 = std::max(0, oy - span), y1 = std::min(m_nHeight - 1, oy + span);
        const uint16_t* words = window + at(x, 0);
        uint8_t* out = m_pOutput.get() + static_cast<size_t>(x) * m_nHeight;
        for (int y = y0; y <= y1; ++y) {
            const uint8_t v = (words[y] & kVisited) ? static_cast<uint8_t>(words[y] >> 8) : 0;
            if (v > out[y]) out[y] = v;
        }
    }
}
