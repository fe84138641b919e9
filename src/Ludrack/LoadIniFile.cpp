/*
 * Loads a configuration file from disk when loose files are on, otherwise from the pack with the
 * disk as fallback.
 */
#include "Ludrack/LoadIniFile.h"

#include <string>

#include "Ludrack/GameObj.h"
#include "core/Log.h"
#include "core/VFile.h"
#include "zeph_pack.h"

namespace {

ref_ptr<FileMemStream> ReadFromDisk(const String& name, bool logMissing)
{
    const String path = MakeWorkPath(StringConcat(String("data/game/"), name.c_str()));
    VFile file;
    if (!file.Open(path.c_str(), VFILE_READ)) {
        if (logMissing) LogPrintf(LOG_RES, LOG_ERR, "LoadIniFile file not found %s", path.c_str());
        return nullptr;
    }
    return file.ReadAll();
}

}  // namespace

ref_ptr<FileMemStream> LoadIniFile(const String& name)
{
    if (CGameObj::Instance()->m_bLooseFiles) return ReadFromDisk(name, true);

    // Only the pack name is lowered: Hero.ini is sought as data/game/hero.ini, while the disk path
    // keeps its case.
    const String member = StringConcat(String("data/game/"), name.c_str()).ToLower();
    // Names containing system.ini skip the pack and come from disk.
    if (std::string(member.c_str()).find("system.ini") == std::string::npos) {
        ref_ptr<FileMemStream> data = zeph::readFromPack("data/gamedata", member.c_str());
        if (data) return data;
    }
    return ReadFromDisk(name, false);
}
