// The terrain and the map-pack members: the input is the members of a map pack, written into
// "data/maps/fuzz.q7p" in a packed work folder, and the map is created from it as the scripts'
// "CreateMap" creates one: the terrain read into the height map (and the fog built over it once
// it has loaded), the map objects, water and effects as scene-object trees (their models from
// the sample's engine pack), the lighting applied, then the navigation mask read from the pack
// into the navigation map. The map is left and destroyed again.
//
// Input: the members terrain.map, objects.xml, water.xml, effects.xml, lighting.ini and
// navgrid.mask in that order, each ended by a line "@@@ next member @@@" (missing members are
// empty).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzHarness.h"
#include "FuzzWorld.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/MapScene.h"
#include "Ludrack/map/ResCallback.h"
#include "Ludrack/map/RigidBodyXml.h"
#include "zeph_pack.h"
#include "zeph_system.h"

namespace {

constexpr const char* kMembers[] = {"terrain.map", "objects.xml", "water.xml", "effects.xml", "lighting.ini",
                                    "navgrid.mask"};
constexpr size_t kMemberCount = sizeof kMembers / sizeof kMembers[0];
constexpr char kPack[] = "data/maps/fuzz.q7p";

std::string InPack(const char* member) { return std::string(kPack) + "/" + member; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::HarnessSettings settings;
    settings.engine = true;
    settings.looseFiles = false;
    fuzz::StartHarness(settings);
    fuzz::PackSample("data/engine");
    fuzz::StartScriptWorld();
    zeph::GetSystem()->SetResourceCallback(GetResourceCallbackInstance());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    const std::vector<std::string_view> parts =
        fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size), "@@@ next member @@@", kMemberCount);
    std::vector<std::pair<std::string, std::string_view>> members;
    for (size_t i = 0; i < parts.size(); ++i) members.emplace_back(kMembers[i], parts[i]);
    fuzz::WriteWorkZip(kPack, members);

    CreateMapParams map;
    map.terrain = InPack("terrain.map");
    map.mapObjects = InPack("objects.xml");
    map.water = InPack("water.xml");
    map.effects = InPack("effects.xml");
    map.lighting = "lighting.ini";
    map.pack = kPack;
    map.navMask = "data/maps/fuzz/navgrid.mask";
    map.mapId = 7;
    CreateMapScene(map);
    for (int i = 0; i < 3; ++i) zeph::GetSystem()->Process(100);
    CGameObj* world = CGameObj::Instance();
    world->SetMapPackPath(kPack);
    world->RtsMapInit();

    world->RtsMapDestroy();
    LeaveMapScene();
    DestroyMapScene();
    zeph::GetSystem()->Process(0);
    zeph::ClosePacks();
    return 0;
}
