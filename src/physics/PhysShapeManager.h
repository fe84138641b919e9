#pragma once
// The shape manager: the shape table "ini/EngineData/Phyx.ini" maps 64-bit shape ids to shape
// files; unit-scale shapes are loaded once and shared, scaled ones belong to their node.
#include <cstdint>
#include <map>
#include <string>

#include "types/MathTypes.h"

namespace zeph {

// Entries of a shape table's text: "id=path" lines, the id read as a C 64-bit integer, the
// path everything after the first "=" (a line end's CR dropped). Later ids replace earlier.
std::map<int64_t, std::string> ParseShapeTable(const std::string& text);

class PhysShapeManager {
public:
    PhysShapeManager();
    ~PhysShapeManager();
    PhysShapeManager(const PhysShapeManager&) = delete;
    PhysShapeManager& operator=(const PhysShapeManager&) = delete;

    int GetShape(uint64_t id);
    int LoadScaledShape(const Vector3* scale, uint64_t id);
    void ReleaseNodeShape(int shape);
    std::string GetPath(uint64_t id) const;

private:
    // The id's table path checked to stay inside the work folder, relative to it; false (with a
    // log line) when it leaves.
    bool InsideWorkFolder(uint64_t id, std::string& inside) const;

    std::map<uint64_t, int> m_mapCache;
    std::map<int64_t, std::string> m_mapPaths;
};

PhysShapeManager* GetPhysShapeManager();
PhysShapeManager* PeekPhysShapeManager();
// Engine shutdown, before the physics operator releases the layer.
void DeletePhysShapeManager();

}  // namespace zeph
