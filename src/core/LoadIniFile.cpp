#include "core/LoadIniFile.h"

#include <cstdio>
#include <string>

#include "core/Log.h"
#include "core/LooseFiles.h"
#include "core/VFile.h"
#include "zeph_pack.h"
#include "zeph_path.h"

namespace {

ref_ptr<FileMemStream> ReadFromDisk(const std::string& name, bool logMissing, bool* logged)
{
    const String path = MakeWorkPath(String(name.c_str()));
    VFile file;
    if (!file.Open(path.c_str(), VFILE_READ)) {
        if (logMissing) {
            LogPrintf(LOG_RES, LOG_ERR, "LoadIniFile file not found %s", path.c_str());
            if (logged) *logged = true;
        }
        return nullptr;
    }
    ref_ptr<FileMemStream> data = file.ReadAll();
    // ReadAll gives null for an empty file too; an empty ini file is present, with no sections.
    if (!data && std::fseek(file.GetFile(), 0, SEEK_END) == 0 && std::ftell(file.GetFile()) == 0)
        data = FileMemStream::Create(0);
    return data;
}

}  // namespace

ref_ptr<FileMemStream> LoadIniFile(const String& name, bool* logged)
{
    if (logged) *logged = false;
    // The name is taken below the game folder; only the work folder bounds it.
    std::string file;
    if (!zeph::NameInsideFolder(GetWorkFolder().c_str(), std::string("data/game/") + name.c_str(), file)) {
        LogPrintf(LOG_RES, LOG_ERR, "LoadIniFile refused file name %s", name.c_str());
        if (logged) *logged = true;
        return nullptr;
    }
    if (g_bLooseFiles) return ReadFromDisk(file, true, logged);

    const String member = String(file.c_str()).ToLower();
    if (std::string(member.c_str()).find("system.ini") == std::string::npos) {
        ref_ptr<FileMemStream> data = zeph::readFromPack("data/gamedata", member.c_str());
        if (data) return data;
    }
    return ReadFromDisk(file, false, logged);
}
