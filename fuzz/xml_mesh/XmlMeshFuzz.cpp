// Mesh XML and the rigid bodies it carries: the input is a mesh file of the engine data, loaded
// as a model's mesh is, its RawData decoded and its top element handed to the module's resource
// callback, which builds the convex and capsule bodies; the mesh is then released, and its
// bodies with it.
// Oracle (besides the harness's): an accepted text is nested no deeper than the mesh reader's
// limit of 8.
#include <cstdint>
#include <string>

#include "FuzzHarness.h"
#include "FuzzXml.h"
#include "Ludrack/map/RigidBodyXml.h"
#include "zeph_log.h"
#include "zeph_mesh.h"
#include "zeph_system.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::HarnessSettings settings;
    settings.engine = true;
    fuzz::StartHarness(settings);
    zeph::GetSystem()->SetResourceCallback(GetResourceCallbackInstance());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteWorkFile("data/engine/mesh/fuzz.xml", text);
    zeph::ClearEngineLog();
    {
        ref_ptr<zeph::CMesh> mesh = new zeph::CMesh("mesh/fuzz.xml");
        mesh->loadXml();
        if (const RigidBodyRecord* bodies = GetRigidBodyRecord(mesh.get())) (void)bodies;
    }
    if (fuzz::XmlParsed("engine file", "mesh/fuzz.xml")) fuzz::CheckAcceptedXmlDepth(text, 8, "the mesh reader");
    return 0;
}
