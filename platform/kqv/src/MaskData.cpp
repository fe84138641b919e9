/*
 * Checks a full list of cell nodes, turns it into a row-major grid of walkable flags and finds
 * paths across it with A*. Building the grid also labels its connected regions, so a query can
 * tell before any search whether two cells are joined. FindPath completes its search within the
 * call, while BeginRoute sets one up and ContinueRoute advances it by a limited number of cells.
 * Both share one set of scratch vectors and one search number, so a new search ends a route in
 * progress. Searches measure in cell units, with cell centres at whole numbers.
 */
#include "MaskData.h"

#include "KqvLog.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

constexpr unsigned kMaxSide = 4096;
// Caps the total separately from the sides: 4096 x 256 cells just fit, 4096 x 257 do not.
constexpr unsigned kMaxCells = 1u << 20;
constexpr float kDiagonal = 1.41421356f;
// Column and row offsets of the eight neighbours. Labelling, reachability and search share them,
// so they agree on which cells are joined.
constexpr int kSteps[8][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 1, 1 }, { 1, -1 }, { -1, 1 }, { -1, -1 } };

// A whole number from 1 to kMaxSide, or 0.
unsigned Side(float v)
{
    // The range is checked before the cast, because converting an out-of-range float to unsigned
    // is undefined. 12.5 and 5000 both give 0.
    if (!std::isfinite(v) || v < 1.0f || v > static_cast<float>(kMaxSide) || std::floor(v) != v)
        return 0;
    return static_cast<unsigned>(v);
}

// Cost of the shortest eight-direction walk over open ground. For 3 by 2 it is 3 + 2 - 0.586 * 2 =
// 3.83: two diagonal steps and one straight. Between neighbours it changes by no more than the
// step costs, so the search need not reopen closed cells.
float Octile(float dx, float dy)
{
    dx = std::fabs(dx);
    dy = std::fabs(dy);
    return dx + dy + (kDiagonal - 2.0f) * std::min(dx, dy);
}

}  // namespace

IMaskData* IMaskData::LoadMaskData(float originX, float originY, float cellSize, float columns, float rows,
    const SRtsNode* nodes, unsigned count)
{
    return CMaskData::Create(originX, originY, cellSize, columns, rows, nodes, count);
}

// Every cell starts blocked; Create sets the flags and labels the regions before it hands the mask
// out.
CMaskData::CMaskData(float originX, float originY, float cellSize, unsigned columns, unsigned rows)
    : m_fOriginX(originX), m_fOriginY(originY), m_fCellSize(cellSize), m_nColumns(columns), m_nRows(rows),
      m_walkable(static_cast<size_t>(columns) * rows, 0)
{
}

// Accepts nodes in any order, but the count must match the grid and no cell may repeat, which
// together mean that every cell is given once. A refusal is logged and returns null. The caller
// frees the result through Release.
CMaskData* CMaskData::Create(float originX, float originY, float cellSize, float columns, float rows,
    const SRtsNode* nodes, unsigned count)
{
    const unsigned cols = Side(columns);
    const unsigned rowCount = Side(rows);
    if (!cols || !rowCount) {
        KqvLog("mask refused: grid %g x %g is not 1 to %u whole cells a side", columns, rows, kMaxSide);
        return nullptr;
    }
    // The far corner is checked too, since a finite origin and cell size can still overflow a
    // float once multiplied by the grid's sides.
    if (!std::isfinite(cellSize) || !(cellSize > 0.0f) || !std::isfinite(originX) || !std::isfinite(originY)
        || !std::isfinite(originX + cellSize * columns) || !std::isfinite(originY + cellSize * rows)) {
        KqvLog("mask refused: origin (%g, %g) or cell size %g unusable", originX, originY, cellSize);
        return nullptr;
    }
    const size_t cells = static_cast<size_t>(cols) * rowCount;
    if (cells > kMaxCells) {
        KqvLog("mask refused: %zu cells, at most %u", cells, kMaxCells);
        return nullptr;
    }
    if (count != cells || !nodes) {
        KqvLog("mask refused: %u nodes for %zu cells", count, cells);
        return nullptr;
    }
    CMaskData* mask = new CMaskData(originX, originY, cellSize, cols, rowCount);
    std::vector<bool> seen(cells, false);
    for (unsigned i = 0; i < count; ++i) {
        const SRtsNode& n = nodes[i];
        const bool inside = n.nColumn >= 0 && n.nRow >= 0 && static_cast<unsigned>(n.nColumn) < cols
            && static_cast<unsigned>(n.nRow) < rowCount;
        // Exact comparison, which also turns away NaN because it equals neither value.
        const bool bit = n.fWalkable == 0.0f || n.fWalkable == 1.0f;
        // With 10 columns, column 3 of row 2 is cell 23. An off-grid node gets 0 as a filler, and
        // the test below stops at inside before using it.
        const size_t cell = inside ? static_cast<size_t>(n.nRow) * cols + static_cast<size_t>(n.nColumn) : 0;
        if (!inside || !bit || seen[cell]) {
            KqvLog("mask refused: node %u (%d %d %g) is %s", i, n.nColumn, n.nRow, n.fWalkable,
                !inside ? "off the grid" : !bit ? "neither 0 nor 1" : "a repeated cell");
            delete mask;
            return nullptr;
        }
        seen[cell] = true;
        mask->m_walkable[cell] = n.fWalkable == 1.0f ? 1 : 0;
    }
    // Needs the finished flags. No method changes a cell afterwards, so the labels stay valid for
    // the life of the mask.
    mask->LabelRegions();
    return mask;
}

void CMaskData::GetGrid(unsigned& columns, unsigned& rows, float& cellSize) const
{
    columns = m_nColumns;
    rows = m_nRows;
    cellSize = m_fCellSize;
}

// The destructor is private, so holders free a mask here and must not use it afterwards.
void CMaskData::Release() { delete this; }

// Cells include their lower edges but not their upper ones. With origin 0, cell size 2 and 5
// columns, x 9.9 is column 4 and x 10 is off the grid. On failure column and row keep their old
// values.
bool CMaskData::CellOf(float x, float y, int& column, int& row) const
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    // Worked out in double and compared with the limits before the casts, so a distant point
    // cannot overflow an int.
    const double c = std::floor((static_cast<double>(x) - m_fOriginX) / m_fCellSize);
    const double r = std::floor((static_cast<double>(y) - m_fOriginY) / m_fCellSize);
    if (c < 0 || r < 0 || c >= m_nColumns || r >= m_nRows)
        return false;
    column = static_cast<int>(c);
    row = static_cast<int>(r);
    return true;
}

bool CMaskData::Contains(float x, float y) const
{
    int c, r;
    return CellOf(x, y, c, r);
}

// Needs a valid cell index. With origin 0, cell size 2 and 10 columns, cell 23 has its centre at
// (7, 5).
KqvPoint CMaskData::Centre(uint32_t cell) const
{
    const unsigned c = cell % m_nColumns;
    const unsigned r = cell / m_nColumns;
    return { m_fOriginX + (static_cast<float>(c) + 0.5f) * m_fCellSize,
        m_fOriginY + (static_cast<float>(r) + 0.5f) * m_fCellSize };
}

bool CMaskData::IsWalkableCell(int column, int row) const
{
    if (column < 0 || row < 0 || static_cast<unsigned>(column) >= m_nColumns || static_cast<unsigned>(row) >= m_nRows)
        return false;
    return Walkable(static_cast<uint32_t>(row) * m_nColumns + static_cast<uint32_t>(column));
}

// The grid is flat, so z plays no part.
bool CMaskData::IsValidPlace(float x, float y, float) const
{
    int c, r;
    return CellOf(x, y, c, r) && IsWalkableCell(c, r);
}

// Tests the cells entered or passed but not the cell being left, which is what lets a walker leave
// a blocked start.
bool CMaskData::Step(int column, int row, int dc, int dr) const
{
    if (!IsWalkableCell(column + dc, row + dr))
        return false;
    // No corner cutting: a diagonal needs both side cells open.
    return !(dc && dr) || (IsWalkableCell(column + dc, row) && IsWalkableCell(column, row + dr));
}

// Flood fill with its own stack, so a large region cannot exhaust the call stack. A step between
// two walkable cells is allowed in both directions or in neither, so the grouping does not depend
// on which cell is the seed.
void CMaskData::LabelRegions()
{
    m_region.assign(m_walkable.size(), 0);
    std::vector<uint32_t> pending;
    uint32_t region = 0;
    for (uint32_t seed = 0; seed < m_walkable.size(); ++seed) {
        if (!Walkable(seed) || m_region[seed])
            continue;
        // Cells are labelled when pushed rather than when popped, so none enters the stack twice.
        m_region[seed] = ++region;
        pending.push_back(seed);
        while (!pending.empty()) {
            const uint32_t cell = pending.back();
            pending.pop_back();
            const int c = static_cast<int>(cell % m_nColumns);
            const int r = static_cast<int>(cell / m_nColumns);
            for (const auto& step : kSteps) {
                if (!Step(c, r, step[0], step[1]))
                    continue;
                const uint32_t next = static_cast<uint32_t>(r + step[1]) * m_nColumns + static_cast<uint32_t>(c + step[0]);
                if (!m_region[next]) {
                    m_region[next] = region;
                    pending.push_back(next);
                }
            }
        }
    }
}

bool CMaskData::Reaches(uint32_t start, uint32_t region) const
{
    // Region 0 means a blocked cell, which cannot be a destination.
    if (!region)
        return false;
    if (Walkable(start))
        return m_region[start] == region;
    const int c = static_cast<int>(start % m_nColumns);
    const int r = static_cast<int>(start / m_nColumns);
    // A blocked start has no region of its own and may border several, so each permitted first
    // step is tried.
    for (const auto& step : kSteps)
        if (Step(c, r, step[0], step[1])
            && m_region[static_cast<uint32_t>(r + step[1]) * m_nColumns + static_cast<uint32_t>(c + step[0])] == region)
            return true;
    return false;
}

bool CMaskData::NearestReachable(uint32_t start, float gx, float gy, uint32_t& found) const
{
    // Rings of cells around the grid cell nearest to the point; a cell of ring k lies at least
    // k - offset from the point, which ends the search once the best cell is nearer than that.
    const int cols = static_cast<int>(m_nColumns);
    const int rows = static_cast<int>(m_nRows);
    // The inner clamp keeps a distant value within integer range before rounding, the outer one
    // brings it onto the grid. With 10 columns, 57.3 becomes 10 and then column 9.
    const int cx = std::clamp(static_cast<int>(std::lround(std::clamp(gx, -1.0f, static_cast<float>(cols)))), 0, cols - 1);
    const int cy = std::clamp(static_cast<int>(std::lround(std::clamp(gy, -1.0f, static_cast<float>(rows)))), 0, rows - 1);
    const float offset = std::max(std::fabs(gx - static_cast<float>(cx)), std::fabs(gy - static_cast<float>(cy)));
    // Enough rings to reach the farthest edge, so the whole grid is covered if need be.
    const int maxRing = std::max(std::max(cx, cols - 1 - cx), std::max(cy, rows - 1 - cy));
    bool any = false;
    float best = 0.0f;
    auto consider = [&](int c, int r) {
        if (c < 0 || r < 0 || c >= cols || r >= rows)
            return;
        const uint32_t cell = static_cast<uint32_t>(r) * m_nColumns + static_cast<uint32_t>(c);
        // The start is let through without the region test, because a blocked start has region 0
        // and Reaches would refuse it. A walled-in start thus finds itself.
        if (cell != start && !Reaches(start, m_region[cell]))
            return;
        const float d = std::hypot(static_cast<float>(c) - gx, static_cast<float>(r) - gy);
        // The lower index wins a tie, so the result does not depend on the order in which a ring
        // is visited.
        if (!any || d < best || (d == best && cell < found)) {
            any = true;
            best = d;
            found = cell;
        }
    };
    for (int k = 0; k <= maxRing; ++k) {
        // Strictly greater, because a cell of this ring at exactly the best distance could still
        // win the tie by its lower index.
        if (any && static_cast<float>(k) - offset > best)
            break;
        for (int c = cx - k; c <= cx + k; ++c) {
            consider(c, cy - k);
            // In ring 0 both rows are the same single cell.
            if (k)
                consider(c, cy + k);
        }
        // The sides leave out the corners, which the two rows above have covered.
        for (int r = cy - k + 1; r <= cy + k - 1; ++r) {
            consider(cx - k, r);
            consider(cx + k, r);
        }
    }
    return any;
}

void CMaskData::SearchBegin(uint32_t start, float goalX, float goalY)
{
    const size_t total = m_walkable.size();
    if (m_stamp.empty()) {
        m_stamp.assign(total, 0);
        m_cost.assign(total, 0.0f);
        m_parent.assign(total, 0);
        m_closed.assign(total, 0);
    }
    // A new search number makes all earlier scratch entries stale at once, with no clearing. When
    // it wraps to 0 the stamps are reset and counting restarts at 1, because 0 marks cells that no
    // search has touched.
    if (++m_nSearch == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_nSearch = 1;
    }
    // Distances in cells from a cell to the goal point, for the heuristic.
    m_fGoalX = (goalX - m_fOriginX) / m_fCellSize - 0.5f;
    // With origin 0 and cell size 2, a coordinate of 5 becomes 5 / 2 - 0.5 = 2, the centre of the
    // third cell.
    m_fGoalY = (goalY - m_fOriginY) / m_fCellSize - 0.5f;
    m_open.clear();
    m_stamp[start] = m_nSearch;
    m_cost[start] = 0.0f;
    m_parent[start] = start;
    m_closed[start] = 0;
    m_open.push_back({ Octile(static_cast<float>(start % m_nColumns) - m_fGoalX,
                           static_cast<float>(start / m_nColumns) - m_fGoalY),
        start });
}

// False means the allowance ran out, with the heap and scratch data left ready for another call.
// True means that the goal came to the front or that the heap ran empty; SearchCells tells these
// apart.
bool CMaskData::SearchRun(uint32_t goal, unsigned maxCells, unsigned& expanded)
{
    auto toGoal = [&](uint32_t cell) {
        return Octile(static_cast<float>(cell % m_nColumns) - m_fGoalX, static_cast<float>(cell / m_nColumns) - m_fGoalY);
    };
    // Entries compare by estimate and then by cell index, smallest in front, so equal estimates
    // are expanded in a repeatable order.
    const auto later = std::greater<OpenEntry>();
    expanded = 0;
    while (!m_open.empty()) {
        const uint32_t cell = m_open.front().second;
        // A cell is pushed again when a cheaper way to it turns up. Its cheapest entry surfaces
        // first and closes it; leftover entries are dropped here without counting against
        // maxCells.
        if (m_closed[cell]) {
            std::pop_heap(m_open.begin(), m_open.end(), later);
            m_open.pop_back();
            continue;
        }
        // Tested before the allowance, so a goal already in front is reported even when no
        // expansions remain.
        if (cell == goal)
            return true;
        if (expanded >= maxCells)
            return false;
        // Popped only after both exits above, so stopping there loses no open cell.
        std::pop_heap(m_open.begin(), m_open.end(), later);
        m_open.pop_back();
        m_closed[cell] = 1;
        ++expanded;
        const int c = static_cast<int>(cell % m_nColumns);
        const int r = static_cast<int>(cell / m_nColumns);
        for (const auto& step : kSteps) {
            if (!Step(c, r, step[0], step[1]))
                continue;
            const uint32_t next = static_cast<uint32_t>(r + step[1]) * m_nColumns + static_cast<uint32_t>(c + step[0]);
            const float cost = m_cost[cell] + (step[0] && step[1] ? kDiagonal : 1.0f);
            // An entry with an older stamp counts as unvisited. On equal cost the first parent is
            // kept.
            if (m_stamp[next] == m_nSearch && (m_closed[next] || m_cost[next] <= cost))
                continue;
            m_stamp[next] = m_nSearch;
            m_cost[next] = cost;
            m_parent[next] = cell;
            m_closed[next] = 0;
            m_open.push_back({ cost + toGoal(next), next });
            std::push_heap(m_open.begin(), m_open.end(), later);
        }
    }
    return true;
}

// Follows the parents back from the goal and reverses them, both ends included. The result is
// empty if this search never reached the goal. It must run before another search overwrites the
// parents.
void CMaskData::SearchCells(uint32_t start, uint32_t goal, std::vector<uint32_t>& cells) const
{
    cells.clear();
    if (m_stamp[goal] != m_nSearch)
        return;
    for (uint32_t cell = goal;; cell = m_parent[cell]) {
        cells.push_back(cell);
        if (cell == start)
            break;
    }
    std::reverse(cells.begin(), cells.end());
}

void CMaskData::AppendCorners(const std::vector<uint32_t>& cells, std::vector<KqvPoint>& out) const
{
    auto step = [&](uint32_t a, uint32_t b) {
        return std::pair<int, int>(static_cast<int>(b % m_nColumns) - static_cast<int>(a % m_nColumns),
            static_cast<int>(b / m_nColumns) - static_cast<int>(a / m_nColumns));
    };
    // Cells (0,0), (1,0), (2,1), (3,2) give only the centre of (1,0), where the direction changes.
    // The bound is written as i + 1 because size() - 1 would wrap on an empty list.
    for (size_t i = 1; i + 1 < cells.size(); ++i)
        if (step(cells[i - 1], cells[i]) != step(cells[i], cells[i + 1]))
            out.push_back(Centre(cells[i]));
}

// Returns how many points GetPathNode can then read, exact start and target included, or 0 for no
// path. Each call discards the previous result. Unlike BeginRoute it refuses a blocked start.
// Within one cell the path is the target alone.
int CMaskData::FindPath(float x1, float y1, float x2, float y2)
{
    m_path.clear();
    int sc, sr, gc, gr;
    if (!CellOf(x1, y1, sc, sr) || !CellOf(x2, y2, gc, gr) || !IsWalkableCell(sc, sr) || !IsWalkableCell(gc, gr))
        return 0;
    if (sc == gc && sr == gr) {
        m_path.push_back({ x2, y2 });
        return 1;
    }
    const uint32_t start = static_cast<uint32_t>(sr) * m_nColumns + static_cast<uint32_t>(sc);
    const uint32_t goal = static_cast<uint32_t>(gr) * m_nColumns + static_cast<uint32_t>(gc);
    if (m_region[start] != m_region[goal])
        return 0;  // no way between them: nothing to search
    // The search below takes over the shared scratch data, so a route in progress cannot go on.
    m_bRouting = false;
    SearchBegin(start, x2, y2);
    unsigned expanded = 0;
    // Each cell is expanded at most once, so an allowance of all cells lets the search finish in
    // this call.
    SearchRun(goal, static_cast<unsigned>(m_walkable.size()), expanded);
    std::vector<uint32_t> cells;
    SearchCells(start, goal, cells);
    if (cells.empty())
        return 0;
    m_path.push_back({ x1, y1 });
    AppendCorners(cells, m_path);
    m_path.push_back({ x2, y2 });
    return static_cast<int>(m_path.size());
}

bool CMaskData::GetPathNode(int index, float& x, float& y, float& z) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_path.size())
        return false;
    x = m_path[static_cast<size_t>(index)].x;
    y = m_path[static_cast<size_t>(index)].y;
    z = 0.0f;
    return true;
}

bool CMaskData::BeginRoute(float x1, float y1, float x2, float y2, std::vector<KqvPoint>& out, RouteEnd& end,
    bool& searching)
{
    out.clear();
    m_bRouting = false;
    searching = false;
    end = RouteEnd::Target;
    int sc, sr;
    if (!CellOf(x1, y1, sc, sr))
        return false;
    const uint32_t start = static_cast<uint32_t>(sr) * m_nColumns + static_cast<uint32_t>(sc);
    int gc = -1, gr = -1;
    const bool goalOnGrid = CellOf(x2, y2, gc, gr);
    // Within one cell no border is crossed, so the walker heads straight for the point, even in a
    // blocked cell.
    if (goalOnGrid && gc == sc && gr == sr) {
        out.push_back({ x2, y2 });
        return true;
    }
    uint32_t goal = goalOnGrid ? static_cast<uint32_t>(gr) * m_nColumns + static_cast<uint32_t>(gc) : 0;
    if (!goalOnGrid || !Reaches(start, m_region[goal])) {
        end = RouteEnd::Nearest;
        const float gx = (x2 - m_fOriginX) / m_fCellSize - 0.5f;
        const float gy = (y2 - m_fOriginY) / m_fCellSize - 0.5f;
        // If the start itself is the nearest cell, out stays empty and searching false: the walker
        // stays put.
        if (!NearestReachable(start, gx, gy, goal) || goal == start)
            return true;  // nowhere nearer to go
    }
    // The search heads for the cell it can reach, so that its estimate stays exact, and ends
    // there, since the start reaches that cell's region.
    m_routeTarget = end == RouteEnd::Target ? KqvPoint { x2, y2 } : Centre(goal);
    SearchBegin(start, m_routeTarget.x, m_routeTarget.y);
    m_bRouting = true;
    // Lets ContinueRoute notice that another search has since taken the scratch data.
    m_nRouteSearch = m_nSearch;
    m_nRouteStart = start;
    m_nRouteGoal = goal;
    m_eRouteEnd = end;
    searching = true;
    return true;
}

// True means finished, with out left empty if the route was dropped or never begun. False asks for
// another call with a fresh allowance.
bool CMaskData::ContinueRoute(unsigned maxCells, unsigned& expanded, std::vector<KqvPoint>& out)
{
    expanded = 0;
    out.clear();
    if (!m_bRouting || m_nRouteSearch != m_nSearch)
        return true;  // dropped: nothing to follow
    if (!SearchRun(m_nRouteGoal, maxCells, expanded))
        return false;
    m_bRouting = false;
    std::vector<uint32_t> cells;
    SearchCells(m_nRouteStart, m_nRouteGoal, cells);
    if (cells.empty())
        return true;
    AppendCorners(cells, out);
    // The walker already stands at the start, so the route holds only the corners and this end
    // point.
    out.push_back(m_eRouteEnd == RouteEnd::Target ? m_routeTarget : Centre(cells.back()));
    return true;
}
