#include "Ludrack/map/GameData.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/LooseFiles.h"
#include "core/FileSystem.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/TextUtil.h"
#include "core/VFile.h"
#include "zeph_pack.h"
#include "zeph_path.h"
#include "zeph_resource.h"
#include "zeph_system.h"

namespace {

const char* const kGameDataPack = "data/gamedata";

const char* const kSoundPacks[] = {
    "data/sound/sfx/ui.q7p",       "data/sound/sfx/system.q7p",  "data/sound/sfx/item.q7p",
    "data/sound/sfx/creature.q7p", "data/sound/sfx/monster.q7p", "data/sound/kill.q7p",
};

CGameData* s_pGameData = nullptr;

// Writes everything, going on after short writes; false when a write makes no progress or the
// buffered bytes cannot be flushed.
bool WriteWhole(VFile& file, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const size_t n = file.Write(data + done, size - done);
        if (n == 0) return false;
        done += n;
    }
    return std::fflush(file.GetFile()) == 0;
}

}  // namespace

CGameData* GetGameData()
{
    if (!s_pGameData) s_pGameData = new CGameData();
    return s_pGameData;
}

void DestroyGameData()
{
    delete s_pGameData;
    s_pGameData = nullptr;
}

void CGameData::CopyMember(const char* member, bool replace)
{
    // The member name doubles as the copy's path under the work folder, so a name that leaves
    // it would write anywhere: refuse it.
    std::string copy;
    if (!zeph::NameInsideFolder(GetWorkFolder().c_str(), member, copy)) {
        LogPrintf(LOG_RES, LOG_ERR, "initGameData refused member name: %s", member);
        return;
    }
    ref_ptr<FileMemStream> data = zeph::readFromPack(kGameDataPack, member);
    if (!data) return;

    const String target = MakeWorkPath(String(copy.c_str()));
    const std::string path = target.c_str();
    if (!replace && FileExists(path)) return;

    const std::string dir = DirPart(path);
    if (!dir.empty() && !DirExists(dir)) MakeDirs(dir);

    VFile file;
    if (!file.Open(path, VFILE_READWRITE)) {
        LogPrintf(LOG_RES, LOG_ERR, "initGameData write file err: %s", path.c_str());
        return;
    }
    const bool complete = WriteWhole(file, data->Data(), static_cast<size_t>(data->Size()));
    file.Close();
    if (!complete) {
        // A cut copy would be taken for a good one on the next start (it exists): remove it.
        LogPrintf(LOG_RES, LOG_ERR, "initGameData write file err: %s (incomplete copy removed)", path.c_str());
        std::remove(NativePath(path).c_str());
    }
}

void CGameData::initGameData()
{
    if (g_bLooseFiles) {
        m_bDataReady = true;
        return;
    }

    ref_ptr<FileMemStream> config = zeph::readFromPack(kGameDataPack, "config.ini");
    if (config) {
        IniFile ini;
        ini.Parse(config.get());
        for (int i = 0; i < ini.GetSectionCount(); ++i) {
            const String member = ini.GetValueAt(i, "file");
            if (member.IsEmpty()) continue;
            const String replace = ini.GetValueAt(i, "replace");
            CopyMember(member.c_str(), !replace.IsEmpty() && std::atoi(replace.c_str()) != 0);
        }
        m_bDataReady = true;
    } else {
        LogPrintf(LOG_RES, LOG_ERR,
                  "initGameData: no config.ini in the pack %s, the game data never becomes ready", kGameDataPack);
    }

    for (const char* pack : kSoundPacks) {
        ref_ptr<zeph::FileRes> handle = zeph::loadResFile(pack, 5);
        handle.release();
    }
}
