// Animation data XML: the input is the engine data's "TransformPath.xml", "FloatPath.xml" and
// "ani.xml", each read by its reader (the path pool's two, the indexed animation data), and the
// paths and records it gave looked up.
// Oracle (besides the harness's): an accepted text is nested no deeper than the readers' limit
// of 8.
#include <cstdint>
#include <string>

#include "FuzzHarness.h"
#include "FuzzXml.h"
#include "zeph_animation.h"
#include "zeph_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::HarnessSettings settings;
    settings.engine = true;
    fuzz::StartHarness(settings);
    fuzz::CopySample("data/engine/motion");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"TransformPath.xml", "FloatPath.xml", "ani.xml"})
        fuzz::WriteWorkFile(std::string("data/engine/") + name, text);
    zeph::ClearEngineLog();
    zeph::PathPool* paths = zeph::GetPathPool();
    paths->loadTransformPathFromFile("TransformPath.xml");
    paths->loadFloatPathFromFile("FloatPath.xml");
    paths->getTransformPath("swing");
    paths->getFloatPath("swing");
    zeph::AnimDataFactory* animations = zeph::GetAnimDataFactory();
    animations->loadFromFile("ani.xml");
    for (uint32_t index = 0; index < 16; ++index) animations->getAnimDataByIndex(index);
    for (const char* file : {"TransformPath.xml", "FloatPath.xml", "ani.xml"})
        if (fuzz::XmlParsed("engine file", file)) fuzz::CheckAcceptedXmlDepth(text, 8, "an animation data reader");
    paths->clear();
    animations->clear();
    zeph::ClearSkeAnimDataCache();
    return 0;
}
