// Replay headers: the input is a replay file in the work folder's "Replays" folder, listed for
// the scripts as "GetGameVideoInfo" lists it (its header read and told as an event, which the
// scripts' handler reads); the header is also parsed from every shorter prefix of the input.
#include <cstdint>
#include <string>

#include "FuzzHarness.h"
#include "FuzzWorld.h"
#include "Ludrack/map/ReplayMgr.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartHarness();
    fuzz::StartScriptWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    fuzz::WriteWorkFile("Replays/fuzz.rpy", std::string_view(reinterpret_cast<const char*>(data), size));
    GetReplayMgr()->ListReplays();
    const size_t whole = size < ReplayHeader::kSize ? size : ReplayHeader::kSize;
    const ReplayHeader full = ParseReplayHeader(data, whole);
    fuzz::Check(GetReplayMgr()->m_nReplayTotalTime == full.totalTime, "the listed total time is the header's");
    for (size_t length = 0; length < whole; ++length) {
        const ReplayHeader h = ParseReplayHeader(data, length);
        for (const std::string* text : {&h.text1, &h.text2, &h.text3, &h.text4})
            fuzz::Check(text->size() <= 28, "a header text longer than its field");
    }
    DestroyReplayMgr();
    return 0;
}
