// Physics shape files and the shape table: the input is the shape table "ini/EngineData/Phyx.ini"
// (after a first entry naming the input itself as a shape file) and that shape file. Every
// shape the table names (the first few) is loaded by the shape manager at unit scale and at
// other scales, the degenerate ones included, into the physics world, and released again.
#include <cstdint>
#include <map>
#include <string>

#include "FuzzHarness.h"
#include "types/MathTypes.h"
#include "physics/GamePhyX.h"
#include "physics/PhysShapeManager.h"

namespace {

constexpr char kShapeFile[] = "ini/EngineData/Shapes/Fuzz.ini";
constexpr size_t kShapes = 6;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::HarnessSettings settings;
    settings.engine = true;
    fuzz::StartHarness(settings);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string table = std::string("1=") + kShapeFile + "\n" + text;
    fuzz::WriteWorkFile("ini/EngineData/Phyx.ini", table);
    fuzz::WriteWorkFile(kShapeFile, text);

    zeph::PhysShapeManager* shapes = zeph::GetPhysShapeManager();
    size_t n = 0;
    for (const auto& [id, path] : zeph::ParseShapeTable(table)) {
        if (++n > kShapes) break;
        shapes->GetShape(static_cast<uint64_t>(id));
        for (const zeph::Vector3& scale : {zeph::Vector3(2, 0.5f, 3), zeph::Vector3(0, 1, 1), zeph::Vector3(-1, 1e30f, 1)}) {
            if (const int shape = shapes->LoadScaledShape(&scale, static_cast<uint64_t>(id)))
                shapes->ReleaseNodeShape(shape);
        }
    }
    zeph::DeletePhysShapeManager();
    zeph::DeleteGamePhyX();
    return 0;
}
