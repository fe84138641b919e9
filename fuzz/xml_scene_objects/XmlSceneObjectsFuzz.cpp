// Scene-object XML (a map's objects, water and effects): the input is a scene-object file, loaded
// as the map load loads one, through the engine's resource queue, into a node that builds the
// tree of nodes, models, effects and lights the file describes (the models' files and meshes
// from the sample's engine data); the tree is aged through engine frames and taken down again.
// Oracle (besides the harness's): an accepted text is nested no deeper than the scene-object
// reader's limit of 32.
#include <cstdint>
#include <string>

#include "FuzzHarness.h"
#include "FuzzXml.h"
#include "Ludrack/map/ObjNodeRes.h"
#include "Ludrack/map/RigidBodyXml.h"
#include "zeph_log.h"
#include "zeph_scene.h"
#include "zeph_system.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::HarnessSettings settings;
    settings.engine = true;
    fuzz::StartHarness(settings);
    fuzz::CopySample("data/engine");
    zeph::GetSystem()->SetResourceCallback(GetResourceCallbackInstance());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteWorkFile("data/maps/fuzz/objects.xml", text);
    zeph::ClearEngineLog();
    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
    {
        ref_ptr<CObjNodeRes> objects = CreateSceneObjNode(String("data/maps/fuzz/objects.xml"), nullptr);
        if (objects) root->AddChild(objects.get());
        for (int i = 0; i < 3; ++i) zeph::GetSystem()->Process(100);
        root->RemoveAllChildren();
    }
    zeph::GetSystem()->Process(0);
    if (fuzz::XmlParsed("scene-object file", "data/maps/fuzz/objects.xml"))
        fuzz::CheckAcceptedXmlDepth(text, 32, "the scene-object reader");
    return 0;
}
