// The GUI's XML: the input is the GUI configuration, a layout and an imageset, each read by its
// reader (fonts, windows and imagesets of the configuration, a layout's windows, an imageset's
// images) from the work folder; the GUI is then drawn once and reset.
// Oracle (besides the harness's): an accepted text is nested no deeper than the GUI readers'
// limit of 64.
#include <cstdint>
#include <string>

#include "FuzzHarness.h"
#include "FuzzXml.h"
#include "tessaryn_gui.h"
#include "tessaryn_image.h"
#include "tessaryn_window.h"
#include "zeph_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::HarnessSettings settings;
    settings.engine = true;
    fuzz::StartHarness(settings);
    fuzz::CopySample("imagesets");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteWorkFile("Config.xml", text);
    fuzz::WriteWorkFile("layouts/Fuzz.layout", text);
    fuzz::WriteWorkFile("imagesets/Fuzz.imageset", text);
    zeph::ClearEngineLog();
    Tessaryn::System& gui = Tessaryn::System::getSingleton();
    gui.loadConfig("Config.xml");
    Tessaryn::WindowManager::getSingleton().loadAppWindow("layouts/Fuzz.layout", "fuzz/", "", 0);
    Tessaryn::ImagesetManager::getSingleton().createImageset("imagesets/Fuzz.imageset");
    gui.injectMousePosition(10, 10);
    gui.renderFrame();
    const struct {
        const char* what;
        const char* file;
    } reads[] = {{"GUI config", "Config.xml"}, {"GUI layout", "layouts/Fuzz.layout"},
                 {"GUI imageset", "imagesets/Fuzz.imageset"}};
    for (const auto& read : reads)
        if (fuzz::XmlParsed(read.what, read.file)) fuzz::CheckAcceptedXmlDepth(text, 64, "a GUI reader");
    gui.reset();
    Tessaryn::WindowManager::getSingleton().clearLayoutLoads();
    return 0;
}
