// The ini reader and every game table read through it: the input is each settings file the
// module reads (the effect table's resource index and combined effects, the simple-skill table,
// the role tables of "data/engine" and RoleInfo.ini, the settings of GameSetUp.ini and
// system.ini with the camera, head-top display and model maps), each loaded by its own reader
// from the loose work folder, then used as the module uses it: effects made by name, skeletons
// and animations looked up, role constants read.
// Oracle (besides the harness's): a section's item at index = count, and below 0, reads empty.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHarness.h"
#include "FuzzWorld.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "Ludrack/skills/SimpleSkillMgr.h"
#include "core/IniFile.h"
#include "types/Stream.h"
#include "units/EffectConfig.h"
#include "units/RoleModelConfig.h"
#include "units/SimpleSkillTable.h"
#include "zeph_effect.h"

namespace {

constexpr const char* kGameFiles[] = {
    "ini/EngineData/Effect.ini", "ini/EngineData/EffectCombin.ini", "ini/SimpleSkill.ini", "ini/RoleInfo.ini",
    "ini/GameSetUp.ini",         "ini/system.ini",                  "ini/model7z.ini",     "ini/model2sound.ini",
};
constexpr const char* kEngineFiles[] = {"body.ini", "bodymotion.ini", "motion.ini", "skeleton.ini", "bodyani.ini"};
// Lookups made from what the tables hold, at most this many per table.
constexpr size_t kLookups = 8;

void ReadIni(std::string_view text)
{
    ref_ptr<FileMemStream> stream = FileMemStream::Create(static_cast<int>(text.size()));
    if (!stream) return;
    if (!text.empty()) stream->Write(static_cast<int>(text.size()), text.data());
    stream->Rewind();
    IniFile ini;
    ini.Parse(stream.get());
    for (int i = 0; i < ini.GetSectionCount() && i < 64; ++i) {
        const IniField* section = ini.GetSection(i);
        const int count = section->GetItemCount();
        fuzz::Check(section->GetItemKey(count).IsEmpty() && section->GetItemValue(count).IsEmpty(),
                    "the item at index = count reads empty");
        fuzz::Check(section->GetItemKey(-1).IsEmpty() && section->GetItemValue(-1).IsEmpty(),
                    "the item at index -1 reads empty");
        for (int k = 0; k < count && k < 64; ++k) {
            const String key = section->GetItemKey(k);
            section->GetValue(key);
            section->GetInt(key);
            ini.GetValue(section->GetName(), key);
        }
        ini.GetItemValue(section->GetName(), count);
        ini.FindSection(section->GetName());
    }
    SimpleSkillTable table;
    ReadSimpleSkillTable(ini, table);
}

void UseEffectTable()
{
    if (!LoadEffectConfig()) return;
    // The names of the combined effects are the effect table's own keys.
    IniFile combined;
    if (!combined.Load(String("data/game/ini/EngineData/EffectCombin.ini"))) return;
    for (int i = 0; i < combined.GetSectionCount() && static_cast<size_t>(i) < kLookups; ++i)
        CreateEffectByName(combined.GetSectionName(i).c_str());
}

void UseRoleTables()
{
    CRoleModelConfig* roles = CRoleModelConfig::GetInstance();
    roles->Load();
    size_t n = 0;
    for (const auto& [key, file] : roles->GetBodyAnis()) {
        if (++n > kLookups) break;
        const int modelKey = static_cast<int>((key / 1000000) % 1000000) * 1000;
        roles->GetSkeleton(modelKey);
        roles->GetAnimation(modelKey, static_cast<int>(key % 1000000));
    }
    n = 0;
    for (const auto& [key, file] : roles->GetSkeletons()) {
        if (++n > kLookups) break;
        roles->GetSkeleton(static_cast<int>(key));
    }
    CRoleInfoMgr* info = GetRoleInfoMgr();
    for (int64_t role : {int64_t{0}, int64_t{1}, int64_t{10001}, int64_t{-1}}) {
        info->GetWarFogOpenRange(role);
        info->GetCanSeeHeight(role);
        info->GetBloodBarHeight(role);
        info->GetMoveFrameLength(role);
        info->GetSelectEffectScale(role);
        info->GetFileSize(role);
        info->GetMoveAllFrame(role);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::HarnessSettings settings;
    settings.engine = true;
    fuzz::StartHarness(settings);
    fuzz::StartScriptWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* name : kGameFiles) fuzz::WriteWorkFile(std::string("data/game/") + name, text);
    for (const char* name : kEngineFiles) fuzz::WriteWorkFile(std::string("data/engine/") + name, text);

    ReadIni(text);
    UseEffectTable();
    UseRoleTables();
    CGameObj::Instance()->LoadSettings();
    CHeadTopMgr::GetInstance()->LoadHeadTopSettings();

    DestroyEffectConfig();
    CRoleModelConfig::DestroyInstance();
    DestroyRoleInfoMgr();
    CSimpleSkillMgr::DestroyInstance();
    CHeadTopMgr::DestroyInstance();
    return 0;
}
