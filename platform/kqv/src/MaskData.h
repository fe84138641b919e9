#pragma once
// The walkability grid behind IMaskData and its path search.
#include "kqv.h"

#include <cstdint>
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
    // The points a walker heads for, in order, after leaving (x1, y1). When (x2, y2) cannot be
    // reached the route ends at the centre of the reachable cell nearest to it. A blocked start
    // cell may still be left. False when the start lies off the grid.
    bool Route(float x1, float y1, float x2, float y2, std::vector<KqvPoint>& out);

private:
    CMaskData(float originX, float originY, float cellSize, unsigned columns, unsigned rows);
    ~CMaskData() = default;

    bool CellOf(float x, float y, int& column, int& row) const;
    KqvPoint Centre(uint32_t cell) const;
    bool Walkable(uint32_t cell) const { return m_walkable[cell] != 0; }
    // A* over walkable cells. Fills cells from the start to the goal, or, when nearest is set and
    // the goal is not reached, to the explored cell closest to (goalX, goalY). True when the goal
    // cell was reached.
    bool Search(uint32_t start, int goalColumn, int goalRow, float goalX, float goalY, bool nearest,
        std::vector<uint32_t>& cells);
    // Centres of the cells where the path turns, first and last cell excluded.
    void AppendCorners(const std::vector<uint32_t>& cells, std::vector<KqvPoint>& out) const;

    float m_fOriginX;
    float m_fOriginY;
    float m_fCellSize;
    unsigned m_nColumns;
    unsigned m_nRows;
    std::vector<uint8_t> m_walkable;
    std::vector<KqvPoint> m_path;  // the last FindPath result

    // Search scratch, made on the first search; a cell's entries count only when its stamp is the
    // current search's.
    std::vector<uint32_t> m_stamp;
    std::vector<float> m_cost;
    std::vector<uint32_t> m_parent;
    std::vector<uint8_t> m_closed;
    uint32_t m_nSearch = 0;
};
