// A shape file of 10 MB in its worst shape: hundreds of thousands of entries of a type the layer
// does not make, a count past them all, and the one shape it can make last. Every entry is tried
// and the last one made; the test's timeout bounds a hang.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "physics/GamePhyX.h"
#include "support/TestFiles.h"

namespace {

constexpr size_t kFileBytes = 10u << 20;

}  // namespace

TEST(ShapeFileLargeInput, ManyEntriesOfAnUnknownTypeAreTriedToTheLastOne)
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
    std::string text = "[main]\ntotalnum=2000000000\n";
    int entry = 0;
    while (text.size() < kFileBytes) text += "[data" + std::to_string(entry++) + "]\ntype=Sphere\n";
    text += "[data" + std::to_string(entry) + "]\ntype=ShapeCapsule\n0=0 0 0.5 1\n1=0 0 2 1\nr=0.5\n";
    const std::string path = folder + "many_entries.ini";
    std::ofstream(path, std::ios::binary) << text;

    zeph::CGamePhyX* layer = zeph::GetGamePhyX();
    const zeph::Vector3 unit(1, 1, 1);
    int shape = 0;
    EXPECT_TRUE(layer->LoadShapeFile(&shape, path.c_str(), &unit));
    EXPECT_NE(shape, 0);
    zeph::DeleteGamePhyX();
}
