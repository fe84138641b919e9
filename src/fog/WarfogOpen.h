#pragma once
// The fog worker: a grid of fog cells over the terrain, with each cell's height and class sampled
// once. A posted request list is turned into a byte grid (0 darkest, 255 revealed) on the worker's
// own thread: circles, and lines of sight that stop at high ground, blocking terrain, cover and
// flagged cells. Cell (x, y) has the index x * H + y.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/ThreadIf.h"
#include "fog/WarfogRequest.h"

namespace zeph {
class CTerrain;
}

// The byte a fog level (0..1) stands for in the grids: the truncation of level x 255, with the
// level clamped to 0..1 first. NaN, which the display refuses before (WarfogState), gives 0.
uint8_t FogLevelByte(float level);

// The byte a request of reach r (cells) writes into a cell d2 = dx^2 + dy^2 away from its own
// (whole cell steps): 255 up to r - 2 cells, falling to 0 over the next four; the caller leaves
// cells beyond r + 2 alone.
uint8_t WarfogAlphaByte(int d2, int reach);

class CWarfogOpen : public ThreadIf {
public:
    // Terrain classes of a cell, from the height map's bits.
    enum CellClass : uint8_t { CLASS_OPEN = 0, CLASS_BLOCKING = 1, CLASS_COVER = 2 };

    // Builds the grid over the terrain's height map (a terrain without one gives a 1 x 1 map at
    // the origin), fills the output with level 0 and sets the hand-off value to WARFOG_IDLE. The
    // sizes must be at least 1; the caller checks them.
    CWarfogOpen(const zeph::CTerrain* terrain, float level0, float level1, float level2, int width, int height);
    ~CWarfogOpen() override;

    // Raises the stop flag and waits for the thread to end.
    void RequestStop() override;
    void Run() override;

    // One pass over the request list: what Run does once the list is posted.
    void ComputePass();

    // The cell of a ground point, or nothing off the map; a point on the far edge gives W or H.
    std::optional<std::pair<int, int>> WarfogCellFromWorld(float x, float y) const;
    void SetCellFlag(float x, float y, uint8_t value);
    uint8_t GetCellFlag(float x, float y) const;

    // Owned by whichever side the hand-off value names.
    std::vector<WarfogRequest>& RequestList() { return m_vRequests; }
    const uint8_t* OutputGrid() const { return m_pOutput.get(); }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    size_t Index(int x, int y) const;

private:
    void CircleReveal(const WarfogRequest& request);
    void LineOfSightReveal(const WarfogRequest& request);
    void WriteAlpha(size_t index, int dx, int dy, int reach);
    bool InGrid(int x, int y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }
    int Reach(float radius) const;
    // The alpha of cells beyond r - 2 for a reach of r, by d2 from the first such d2 on.
    const uint8_t* RingAlpha(int reach, int& first);

    std::vector<WarfogRequest> m_vRequests;
    int m_nWidth;
    int m_nHeight;
    float m_fCellSizeX = 1.0f;
    float m_fCellSizeY = 1.0f;
    float m_fOriginX = 0.0f;
    float m_fOriginY = 0.0f;
    float m_fFarX = 0.0f;
    float m_fFarY = 0.0f;
    std::unique_ptr<uint8_t[]> m_pOutput;
    std::unique_ptr<float[]> m_pHeights;
    std::unique_ptr<uint8_t[]> m_pClasses;
    // Written by the main thread under the fog lock, read here without it.
    std::unique_ptr<std::atomic<uint8_t>[]> m_pFlags;
    uint8_t m_nLevel0;
    uint8_t m_nLevel1;
    uint8_t m_nLevel2;

    // A line of sight works on a copy of what it reads of the cells it can reach, one 16-bit word
    // per cell of a grid with a margin of one cell all round (index (x + 1) * (H + 2) + y + 1):
    // whether a visit is refused, whether sight passes, whether the cell was revealed, and in the
    // high byte its alpha. The margin always refuses and stops sight.
    std::vector<uint16_t> m_vWindow;
    // The spread's pending steps, each a word: window index, direction, mask, spread or visit.
    std::vector<uint32_t> m_vSteps;
    std::vector<uint8_t> m_vRingAlpha;
    int m_nRingReach = -4;
};
