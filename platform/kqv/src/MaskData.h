#pragma once
// The walkability grid behind IMaskData and its path search.
#include "kqv.h"

#include <cstdint>
#include <utility>
#include <vector>

struct KqvPoint {
    float x;
    float y;
};

class CMaskData final : public IMaskData {
public:
    static CMaskData* Create(float originX, float originY, float cellSize, float columns, float rows,
        const SRtsNode* nodes, unsigned count);

    void GetGrid(unsigned& columns, unsigned& rows, float& cellSize) const override;
    void Release() override;
    bool IsValidPlace(float x, float y, float z) const override;
    bool IsWalkableCell(int column, int row) const override;
    int FindPath(float x1, float y1, float x2, float y2) override;
    bool GetPathNode(int index, float& x, float& y, float& z) const override;

    bool Contains(float x, float y) const;

    enum class RouteEnd {
        Target,   // the route ends at (x2, y2)
        Nearest,  // (x2, y2) cannot be reached: the route ends at the reachable cell nearest to it
    };
    // Routes are searched in steps, so that no search has to finish within one call. BeginRoute
    // sets up the route from (x1, y1) to (x2, y2): whether the point can be reached is answered
    // from the connected regions, so an unreachable point costs no search of the grid (end tells
    // which it is). When no search is needed, out holds the route and searching is false; else
    // ContinueRoute expands at most maxCells cells of the search and, once it reaches its goal,
    // fills out and returns true. A route is the points a walker heads for, in order, after
    // leaving (x1, y1); a blocked start cell may still be left. One route is searched at a time:
    // BeginRoute or FindPath drops the one under way. BeginRoute is false when the start lies
    // off the grid.
    bool BeginRoute(float x1, float y1, float x2, float y2, std::vector<KqvPoint>& out, RouteEnd& end,
        bool& searching);
    bool ContinueRoute(unsigned maxCells, unsigned& expanded, std::vector<KqvPoint>& out);

private:
    CMaskData(float originX, float originY, float cellSize, unsigned columns, unsigned rows);
    ~CMaskData() = default;

    bool CellOf(float x, float y, int& column, int& row) const;
    KqvPoint Centre(uint32_t cell) const;
    bool Walkable(uint32_t cell) const { return m_walkable[cell] != 0; }
    // A* over walkable cells towards the goal point (goalX, goalY), in steps: SearchBegin opens
    // it at start, SearchRun expands at most maxCells more cells (counted in expanded) and is
    // true once the goal cell is closed or nothing is left open; SearchCells gives the cells from
    // the start to the goal.
    void SearchBegin(uint32_t start, float goalX, float goalY);
    bool SearchRun(uint32_t goal, unsigned maxCells, unsigned& expanded);
    void SearchCells(uint32_t start, uint32_t goal, std::vector<uint32_t>& cells) const;
    // Labels every walkable cell with its connected region (1 up), blocked cells 0, moving as the
    // search does.
    void LabelRegions();
    bool Step(int column, int row, int dc, int dr) const;
    // Whether a walker in cell start can reach a cell of the region (a blocked start through its
    // open neighbours).
    bool Reaches(uint32_t start, uint32_t region) const;
    // The cell reachable from start nearest to the grid point (gx, gy) (cell units, centres at
    // whole numbers), searched in rings around it; ties go to the lower row, then column.
    bool NearestReachable(uint32_t start, float gx, float gy, uint32_t& cell) const;
    // Centres of the cells where the path turns, first and last cell excluded.
    void AppendCorners(const std::vector<uint32_t>& cells, std::vector<KqvPoint>& out) const;

    float m_fOriginX;
    float m_fOriginY;
    float m_fCellSize;
    unsigned m_nColumns;
    unsigned m_nRows;
    std::vector<uint8_t> m_walkable;
    std::vector<uint32_t> m_region;  // per cell: its connected region, 0 for a blocked cell
    std::vector<KqvPoint> m_path;  // the last FindPath result

    // Search scratch, made on the first search; a cell's entries count only when its stamp is the
    // current search's.
    std::vector<uint32_t> m_stamp;
    std::vector<float> m_cost;
    std::vector<uint32_t> m_parent;
    std::vector<uint8_t> m_closed;
    uint32_t m_nSearch = 0;
    using OpenEntry = std::pair<float, uint32_t>;  // estimated whole cost, cell
    std::vector<OpenEntry> m_open;                   // a heap, lowest cost first
    float m_fGoalX = 0.0f;                           // the goal point in cell units
    float m_fGoalY = 0.0f;

    // The route under way.
    bool m_bRouting = false;
    uint32_t m_nRouteSearch = 0;  // the search it owns; another search drops it
    uint32_t m_nRouteStart = 0;
    uint32_t m_nRouteGoal = 0;
    RouteEnd m_eRouteEnd = RouteEnd::Target;
    KqvPoint m_routeTarget { 0, 0 };
};
