// The text-block markup (colour, blink and image tags) laid out and drawn as the overhead
// display and the scripts' screen texts do. Input: little-endian 32-bit x, y, size and
// alignment (any values, the extremes included), then the marked-up text.
// Oracle (besides the harness's, whose time bound catches a layout slower than linear): the runs
// hold no more text than was given.
#include <cstdint>
#include <string>

#include "FuzzHarness.h"
#include "Ludrack/view/AutoText.h"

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
    fuzz::InputReader in(data, size);
    const int x = static_cast<int>(in.U32());
    const int y = static_cast<int>(in.U32());
    const int textSize = static_cast<int>(in.U32());
    const int alignment = static_cast<int>(in.U32());
    const std::string text(in.Rest());
    CAutoText block;
    if (block.SetText(x, y, text, "DejaVuSans-20", textSize, alignment)) {
        size_t held = 0;
        for (const CAutoText::Item& item : block.GetItems()) {
            held += item.text.size();
            block.DrawnColour(item, 250);
        }
        fuzz::Check(held <= text.size(), "the runs hold more text than was given");
        block.Draw();
    }
    return 0;
}
