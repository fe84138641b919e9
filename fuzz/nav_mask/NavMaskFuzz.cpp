// The navigation mask: the input is a map's mask file, read by the world's navigation set-up
// (its line reader and number fields) into the navigation library's two masks and the
// navigation map; a loaded mask is then asked for a path across it and the path read back.
#include <cstdint>
#include <string>

#include "FuzzHarness.h"
#include "Ludrack/world/GameObj.h"
#include "kqv.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    fuzz::WriteWorkFile("data/maps/fuzz/navgrid.mask", std::string_view(reinterpret_cast<const char*>(data), size));
    CGameObj* world = CGameObj::Instance();
    world->m_strMaskPath = "data/maps/fuzz/navgrid.mask";
    world->RtsMapInit();
    if (IMaskData* mask = world->m_pMaskData) {
        unsigned columns = 0, rows = 0;
        float cell = 0;
        mask->GetGrid(columns, rows, cell);
        const int nodes = mask->FindPath(cell * 0.5f, cell * 0.5f, cell * (columns - 0.5f), cell * (rows - 0.5f));
        fuzz::Check(nodes >= 0, "a path has no negative node count");
        float x = 0, y = 0, z = 0;
        for (int i = 0; i < nodes; ++i) fuzz::Check(mask->GetPathNode(i, x, y, z), "a path's node reads back");
        fuzz::Check(!mask->GetPathNode(nodes, x, y, z), "no node past the path's end");
        mask->IsValidPlace(x, y, z);
    }
    world->RtsMapDestroy();
    return 0;
}
