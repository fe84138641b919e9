#pragma once
// The fog worker's first pass, kept as the oracle of the one that replaced it: the cells sampled
// from the terrain as the worker samples them, circles, and the line-of-sight spread in its
// first form (one step at a time from a stack of pending steps, a stamp per cell). Given the
// same terrain, flags and requests it gives the grid the worker must give, and it can tell
// which cells each line of sight revealed.
#include <cstdint>
#include <vector>

#include "fog/WarfogRequest.h"

namespace zeph {
class CTerrain;
}

namespace gctest {

class FogSpreadOracle {
public:
    FogSpreadOracle(const zeph::CTerrain* terrain, float level0, int width, int height);

    // The flag of a cell (grid coordinates).
    void SetFlag(int x, int y, uint8_t value) { m_vCells[Index(x, y)].flag = value; }
    // The output grid of one pass (index x * H + y). When revealed is given, it gets one list per
    // request: the indices of the cells that request's line of sight revealed, in the order the
    // spread reached them (empty for circles and skipped requests).
    std::vector<uint8_t> Pass(const std::vector<WarfogRequest>& requests,
                              std::vector<std::vector<uint32_t>>* revealed = nullptr);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    size_t Index(int x, int y) const;

private:
    struct Cell {
        uint64_t stamp = 0;
        float height = 0.0f;
        uint8_t cls = 0;
        uint8_t flag = 0;
    };
    struct Step {
        int x, y;
        int8_t dx, dy;
        uint8_t mask;
        bool spread;
    };
    bool CellOf(float x, float y, int& cx, int& cy) const;
    int Reach(float radius) const;
    void WriteAlpha(size_t index, int dx, int dy, int reach);
    void Circle(const WarfogRequest& request);
    void Sight(const WarfogRequest& request, std::vector<uint32_t>* revealed);
    bool Visit(int x, int y);
    bool Transparent(int x, int y) const;
    bool InGrid(int x, int y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }
    void PushAhead(int x, int y, int dx, int dy, uint8_t mask);

    int m_nWidth, m_nHeight;
    float m_fOriginX = 0, m_fOriginY = 0, m_fFarX = 1, m_fFarY = 1, m_fCellSizeX = 1, m_fCellSizeY = 1;
    uint8_t m_nLevel0;
    std::vector<Cell> m_vCells;
    std::vector<uint8_t> m_vOut;
    std::vector<Step> m_vSteps;
    std::vector<uint32_t>* m_pRevealed = nullptr;
    uint64_t m_nStamp = 0;
    uint8_t m_nOriginClass = 0;
    int m_nOriginX = 0, m_nOriginY = 0, m_nReach = 0;
    float m_fEye = 0, m_fTolerance = 0;
};

}  // namespace gctest
