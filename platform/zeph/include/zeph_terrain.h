#pragma once
// The terrain: a height map (heights at the corners of square cells, 16 class bits per
// cell) and the scene node that shows it and answers ray probes. This is the smallest form the
// game's ground queries need; the map loader fills it.
#include <cstdint>
#include <vector>

#include "zeph_camera.h"
#include "zeph_node.h"
#include "zeph_resource.h"

namespace zeph {

class CHeightMap : public CReferenced {
public:
    // cellsX x cellsY cells of cellSize world units from the origin (the minimum corner); all
    // heights and cell bits 0. Counts below 1 and sizes that are not above 0 become 1.
    CHeightMap(int cellsX, int cellsY, float cellSize, float originX, float originY);

    int GetCellCountX() const { return m_nCellsX; }
    int GetCellCountY() const { return m_nCellsY; }
    float GetCellSize() const { return m_fCellSize; }
    float GetOriginX() const { return m_fOriginX; }
    float GetOriginY() const { return m_fOriginY; }
    // The ground's size in world units along x and y.
    float GetSpanX() const { return m_fCellSize * static_cast<float>(m_nCellsX); }
    float GetSpanY() const { return m_fCellSize * static_cast<float>(m_nCellsY); }

    // Corner (i, j), 0 .. cells in each direction; outside corners are ignored.
    void SetCornerHeight(int i, int j, float height);
    void SetCellData(int i, int j, uint16_t bits);

    // Interpolated between the four corners of the cell under (x, y); points off the map take
    // the nearest border's height.
    float GetHeight(float x, float y) const;
    // The bits of the cell under (x, y) (0x40 blocking, 0x80 water, 0x800 cover); 0 off the map.
    uint16_t GetData(float x, float y) const;
    // Bounds of every height the map ever held (0 included): no ground lies outside them.
    float GetLowestHeight() const { return m_fLowest; }
    float GetHighestHeight() const { return m_fHighest; }

protected:
    ~CHeightMap() override = default;

private:
    int m_nCellsX;
    int m_nCellsY;
    float m_fCellSize;
    float m_fOriginX;
    float m_fOriginY;
    std::vector<float> m_vHeights;  // (cellsX + 1) x (cellsY + 1), x outer
    std::vector<uint16_t> m_vData;  // cellsX x cellsY, x outer
    float m_fLowest = 0.0f;
    float m_fHighest = 0.0f;
};

class CTerrain : public CNode, public CResource {
public:
    static constexpr int kClassType = 4;

    explicit CTerrain(CHeightMap* heightMap) : m_pHeightMap(heightMap) {}

    int GetClassType() const override { return kClassType; }
    CHeightMap* GetHeightMap() const { return m_pHeightMap.get(); }
    // Whether the terrain's resources are loaded; a terrain made in memory is ready at once.
    bool IsReady() const { return m_bReady; }
    void SetReady(bool ready) { m_bReady = ready; }
    // Loads the height map from a map file (format in zeph_terrain_file.cpp); tells the callback
    // RES_STATE_LOADED or RES_STATE_FAILED before it returns. A failed terrain keeps a 1 x 1 map.
    void LoadMapFile(const std::string& file, IResCallback* callback);

    // The first point within maxDistance along the ray where it meets the ground over the map;
    // false (hit untouched) when it meets none, or the ray is not finite or has no direction.
    // The march covers only the part of the ray over the map and between its lowest and highest
    // ground, in at most kMaxProbeSteps steps, so every probe ends however long the ray.
    static constexpr int kMaxProbeSteps = 1 << 16;
    bool Probe(const Ray& ray, float maxDistance, Vector3& hit) const;

protected:
    ~CTerrain() override = default;

private:
    friend ref_ptr<CTerrain> CreateTerrain(const char* file, int priority, IResCallback* callback);
    friend void FinishTerrainLoads();
    // Reads the map file named by the URL and tells the callback set at that moment.
    void CompleteLoad();

    ref_ptr<CHeightMap> m_pHeightMap;
    bool m_bReady = true;
    LiveMark m_LiveMark{LIVE_TERRAIN};
};

// A terrain loaded from a map file (format and names in zeph_terrain_file.cpp); never null. The
// load finishes in the engine's next update (CSystem::Process), which tells the callback the
// resource then holds: a caller that lets the callback go first detaches it (setCallBack(null)).
// Without a callback the terrain loads within the call.
ref_ptr<CTerrain> CreateTerrain(const char* file, int priority, IResCallback* callback);
// The engine's update: finishes the terrain loads asked for before it, in order.
void FinishTerrainLoads();
// Shutdown: forgets the loads not yet finished, unreported.
void DropTerrainLoads();

}  // namespace zeph
