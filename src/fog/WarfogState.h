#pragma once
// The fog of war of the loaded map as the player sees and queries it: three byte grids in the
// worker's layout (displayed, previous, target), the blend from the previous result towards the
// newest, a 5 x 5 smoothing, the fog texture the scene lays over the map and the mirrored,
// inverted minimap texture the GUI shows as the imageset "warfog". Main thread only; it owns the
// fog worker.
#include <cstdint>
#include <memory>

#include "types/Referenced.h"
#include "fog/WarfogOpen.h"

namespace zeph {
class CTerrain;
class CTexture;
}

// The map's fog settings, as the map-load record carries them.
struct WarfogSettings {
    float level0 = 0.12f;
    float level1 = 0.4f;
    float level2 = 1.0f;
    float blendTime = 500.0f;  // ms
    int width = 256;
    int height = 256;
    float red = 6.0f / 255.0f;
    float green = 27.0f / 255.0f;
    float blue = 35.0f / 255.0f;
};

class WarfogState {
public:
    // Grids larger than this along an axis are cut down to it.
    static constexpr int kMaxGridSize = 2048;

    // Builds the grids and the textures, hands the fog to the scene and the GUI and starts the
    // worker. Sizes of 0 or less, a blend time that is negative or not a number and levels that
    // are not numbers are refused with a log line and the defaults used.
    WarfogState(const zeph::CTerrain* terrain, const WarfogSettings& settings);
    // Stops and joins the worker before anything it touches is freed.
    ~WarfogState();
    WarfogState(const WarfogState&) = delete;
    WarfogState& operator=(const WarfogState&) = delete;

    // Blends the displayed grid towards the target by t (0..1) and uploads the textures, whether
    // or not a cell moved (the device reset rewrites them so).
    void BlendDisplayGrid(float t);
    // The per-frame display step; true at the end of a blend period. It writes the textures only
    // when the displayed grid moved since they were last written.
    bool Blend();
    // 0 off the map, 2 visible or fog off, 3 in fog.
    int Query(float x, float y) const;
    void Enable(bool on);

    // Taking a worker result: the vision collection copies the output grid here and clears the
    // read-previous flag.
    void TakeResult(const uint8_t* grid);

    CWarfogOpen* Worker() { return m_pWorker.get(); }
    zeph::CTexture* FogTexture() const { return m_pFogTexture.get(); }
    zeph::CTexture* MinimapTexture() const { return m_pMinimapTexture.get(); }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    uint32_t BlendTime() const { return m_nBlendTime; }
    const uint8_t* DisplayedGrid() const { return m_pDisplayed; }
    size_t Index(int x, int y) const { return m_pWorker->Index(x, y); }

private:
    // The blend of every cell; true when a displayed cell changed.
    bool BlendCells(float t);
    // Smooths the displayed grid into both textures; false when a texture could not be locked.
    bool Upload();

    float m_fOriginX = 0.0f;
    float m_fOriginY = 0.0f;
    float m_fFarX = 0.0f;
    float m_fFarY = 0.0f;
    float m_fCellSizeX = 1.0f;
    float m_fCellSizeY = 1.0f;
    uint32_t m_nBlendTime = 500;
    int m_nWidth = 256;
    int m_nHeight = 256;
    // The displayed grid, with room before and after it for the upload's reads of whole runs.
    std::unique_ptr<uint8_t[]> m_pDisplayedStore;
    uint8_t* m_pDisplayed = nullptr;
    std::unique_ptr<uint8_t[]> m_pPrevious;
    std::unique_ptr<uint8_t[]> m_pTarget;
    // The textures show the displayed grid as it is.
    bool m_bTexturesCurrent = false;
    // Every displayed cell equals its target, so no blend step can move one until the target
    // changes (a new result, or the end of a period).
    bool m_bSettled = false;
    uint8_t m_bReadPrevious = 1;
    uint8_t m_nLevel0 = 30;
    uint8_t m_nLevel1 = 102;
    uint8_t m_nLevel2 = 255;
    ref_ptr<zeph::CTexture> m_pFogTexture;
    ref_ptr<zeph::CTexture> m_pMinimapTexture;
    std::unique_ptr<CWarfogOpen> m_pWorker;
    uint8_t m_bEnabled = 0;
};

// The module's fog state, null while no map is loaded.
WarfogState* GetWarfogState();
// Destroys the current state (if any) and makes this one current; null leaves none.
void SetWarfogState(WarfogState* state);

// The display step for the vision collection: the render system is ready, a blend period has
// just ended and the hand-off value is WARFOG_IDLE.
bool WarfogReadyForRequests();
// The per-frame display step of the current state; false without one.
bool BlendWarfog();
// Switches the fog on or off while a state exists.
void EnableWarfog(bool on);
