// Wave headers: the input is a sound file of the engine data, made into a sound as a skill's or a
// script's sound is (its play length read from its RIFF header), played and aged through frames.
// Oracle (besides the harness's): every play has a length of 1 ms to an hour.
#include <cstdint>
#include <string>

#include "FuzzHarness.h"
#include "zeph_scene.h"
#include "zeph_sound.h"
#include "zeph_system.h"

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
    fuzz::WriteWorkFile("data/engine/sound/fuzz.wav", std::string_view(reinterpret_cast<const char*>(data), size));
    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
    for (const bool loop : {false, true}) {
        ref_ptr<zeph::CSound> sound = zeph::CreateSound("sound/fuzz.wav", loop, false);
        if (!sound) continue;
        fuzz::Check(sound->GetLength() >= 1 && sound->GetLength() < 3600000u, "a play lasts 1 ms to an hour");
        sound->SetLoop(loop);
        root->AddChild(sound.get());
        sound->Play();
        for (int i = 0; i < 3; ++i) zeph::GetSystem()->Process(700);
        root->RemoveChild(sound.get());
    }
    return 0;
}
