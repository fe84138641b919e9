#pragma once
// Resource packs. A pack is a zip archive stored under the work folder; the module names a pack
// without its extension ("data/gamedata") and the layer adds ".q7p" (a name that already ends
// in ".q7p", any case, is taken as it is). Member names use "/" as separator; a lookup also
// accepts "\" and ignores case when no member matches exactly.
#include <string>
#include <unordered_map>
#include <vector>

#include "types/EngineString.h"
#include "types/Referenced.h"
#include "types/Stream.h"

struct zip;

namespace zeph {

class CPack : public CReferenced {
public:
    // Null (and a log line) when the file is missing or is not a readable archive.
    static ref_ptr<CPack> Open(const std::string& path);

    const std::string& GetPath() const { return m_strPath; }
    // File members only (folders left out), in archive order.
    std::vector<std::string> ListMembers() const;
    bool HasMember(const std::string& name) const;
    // The member's whole content; null when the member is missing, is a folder, is too large
    // for a memory stream, or its data is damaged.
    ref_ptr<FileMemStream> ReadMember(const std::string& name) const;

private:
    CPack(zip* archive, std::string path) : m_pArchive(archive), m_strPath(std::move(path)) {}
    ~CPack() override;
    // The archive index of the member, or -1.
    long long Locate(const std::string& name) const;

    zip* m_pArchive;
    std::string m_strPath;
    std::unordered_map<std::string, long long> m_mapFoldedNames;  // lower-case name -> first index
};

// The file name of a pack: its name with ".q7p" added unless it already ends in it.
std::string PackFileName(const std::string& packName);

// The member of the pack under the work folder (opened once and kept until system_uninit).
// In loose-files mode the file "<pack name without .q7p>/<member>" under the work folder is
// taken first when it exists. Null when the pack or the member is missing, and (with a log
// line) when the pack's name leaves the work folder.
ref_ptr<FileMemStream> readFromPack(const String& packName, const String& memberName);
ref_ptr<FileMemStream> readFromPack(const char* packName, const char* memberName);
// The kept pack of that name, opened on first use; null when it cannot be opened or (with a log
// line) when the name leaves the work folder.
ref_ptr<CPack> GetPack(const std::string& packName);
// Forgets every kept pack.
void ClosePacks();
// The file names of the packs opened so far, in opening order.
std::vector<std::string> GetOpenedPackFiles();

}  // namespace zeph
