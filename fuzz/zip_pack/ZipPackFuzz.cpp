// Zip packs and their member names: the input is the game data pack "data/gamedata.q7p" of a
// packed work folder. The pack is opened and every member listed, looked up and read; then the game data's start-up copies the members its copy list
// "config.ini" names, and settings files are read from the pack as every loader reads them.
// Oracle (besides the harness's: nothing is written outside the work folder, whatever the member
// names): a member the pack lists can be looked up, and the path check turns a member name into
// a name below its folder or refuses it.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHarness.h"
#include "Ludrack/map/GameData.h"
#include "core/LoadIniFile.h"
#include "zeph_pack.h"
#include "zeph_path.h"

namespace {

constexpr size_t kMembers = 32;

// A name below a folder, read on its own: relative, no drive, no "." or ".." part.
bool StaysBelowRoot(const std::string& name)
{
    const bool drive = name.size() > 1 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    if (name.empty() || name[0] == '/' || name[0] == '\\' || drive) return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "." || part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::HarnessSettings settings;
    settings.engine = true;
    settings.looseFiles = false;
    fuzz::StartHarness(settings);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    fuzz::WriteWorkFile("data/gamedata.q7p", std::string_view(reinterpret_cast<const char*>(data), size));
    if (ref_ptr<zeph::CPack> pack = zeph::CPack::Open("data/gamedata.q7p")) {
        const std::vector<std::string> members = pack->ListMembers();
        for (size_t i = 0; i < members.size() && i < kMembers; ++i) {
            const std::string& name = members[i];
            fuzz::Check(pack->HasMember(name), "a listed member can be looked up");
            std::string inside;
            if (zeph::NameInsideFolder(fuzz::WorkFolder() + "extract", name, inside))
                fuzz::Check(StaysBelowRoot(inside), "the path check gave a name that leaves its folder");
            pack->ReadMember(name);
        }
    }
    GetGameData()->initGameData();
    DestroyGameData();
    for (const char* name : {"ini/RoleInfo.ini", "ini/SimpleSkill.ini", "ini/EngineData/Effect.ini"}) LoadIniFile(name);
    zeph::ClosePacks();
    fuzz::RemoveWorkPath("extract");
    fuzz::RemoveWorkPath("data/game");
    return 0;
}
