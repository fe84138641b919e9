/*
 * Reads files out of zip archives below the work folder and keeps each opened archive for later
 * calls. readFromPack is the usual way in: it tries a loose file on disk first if that mode is on,
 * then gets the pack from a shared registry, opening it on first use, and reads the member into
 * memory. Member names are matched exactly at first and then more loosely, by slash direction and
 * by case. ClosePacks empties the registry, after which the next request opens the archive again.
 */
#include "zeph_pack.h"

#include "zeph_effect.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>

#include "zeph_effect.h"
#include "zeph_log.h"
#include "zeph_path.h"
#include "zeph_system.h"

namespace zeph {
namespace {
// A member claiming more than this is taken as damaged rather than allocated.
constexpr zip_uint64_t kMaxMemberBytes = 256u * 1024u * 1024u;

std::string Normalise(const std::string& name)
{
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    return n;
}

std::string Folded(const std::string& name)
{
    std::string folded = name;
    // tolower is defined only for unsigned char values and EOF, so a negative char must be
    // converted first.
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    // The length check also keeps the iterator arithmetic below from stepping before the start of
    // the text.
    if (text.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<long>(tail.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

// The map finds a pack by its file name; the list keeps the same names in the order they were
// opened.
struct PackRegistry {
    std::map<std::string, ref_ptr<CPack>> byName;
    std::vector<std::string> opened;
};
PackRegistry& Registry()
{
    static PackRegistry registry;
    return registry;
}
}  // namespace

ref_ptr<CPack> CPack::Open(const std::string& path)
{
    int error = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        EngineLog("pack open failed: %s (%s)", path.c_str(), zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return nullptr;
    }
    // From here on the pack owns the archive handle and its destructor closes it.
    ref_ptr<CPack> pack(new CPack(archive, path));
    // Names in any case are found through one index of the folded names, built here, so that a
    // pack of many members costs no scan per name asked for (the first member of a name wins,
    // as the archive's own search in any case finds it).
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0))
            pack->m_mapFoldedNames.emplace(Folded(name), i);
    return pack;
}

CPack::~CPack()
{
    // The archive is only read, so it is discarded rather than closed with zip_close, which would
    // try to write changes back.
    if (m_pArchive) zip_discard(m_pArchive);
}

std::vector<std::string> CPack::ListMembers() const
{
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(m_pArchive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_pArchive, static_cast<zip_uint64_t>(i), 0);
        // Zip archives store folders as entries whose names end in a slash; these are not files
        // and are left out.
        if (!name || !*name || name[std::char_traits<char>::length(name) - 1] == '/') continue;
        names.emplace_back(name);
    }
    return names;
}

// Tries the name as given, then with forward slashes, then with its case folded: "FX\Fire.TXT" is
// looked up as it stands, as "FX/Fire.TXT" and as "fx/fire.txt". The exact attempts come first, so
// members that differ only in case can still be told apart. The result is -1 if nothing matches,
// and it may be a folder entry, which HasMember sorts out.
long long CPack::Locate(const std::string& name) const
{
    if (name.empty()) return -1;
    zip_int64_t index = zip_name_locate(m_pArchive, name.c_str(), 0);
    const std::string normal = Normalise(name);
    if (index < 0) index = zip_name_locate(m_pArchive, normal.c_str(), 0);
    if (index < 0) {
        const auto found = m_mapFoldedNames.find(Folded(normal));
        if (found != m_mapFoldedNames.end()) index = found->second;
    }
    return index;
}

bool CPack::HasMember(const std::string& name) const
{
    const long long index = Locate(name);
    if (index < 0) return false;
    const char* found = zip_get_name(m_pArchive, static_cast<zip_uint64_t>(index), 0);
    return found && *found && found[std::char_traits<char>::length(found) - 1] != '/';
}

// Returns the whole member or null, never a partial one. HasMember has ruled out missing names and
// folders, so the index from Locate is not negative when it is cast.
ref_ptr<FileMemStream> CPack::ReadMember(const std::string& name) const
{
    if (!HasMember(name)) return nullptr;
    const zip_uint64_t index = static_cast<zip_uint64_t>(Locate(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_pArchive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        EngineLog("pack member refused: %s in %s has no size", name.c_str(), m_strPath.c_str());
        return nullptr;
    }
    // The claimed size is checked before memory is set aside for it, and it must also fit the int
    // that Create takes.
    if (st.size > kMaxMemberBytes || st.size > static_cast<zip_uint64_t>(INT_MAX)) {
        EngineLog("pack member refused: %s in %s claims %llu bytes", name.c_str(), m_strPath.c_str(),
                  static_cast<unsigned long long>(st.size));
        return nullptr;
    }
    ref_ptr<FileMemStream> stream = FileMemStream::Create(static_cast<int>(st.size));
    if (!stream) {
        EngineLog("pack member refused: no memory for %s", name.c_str());
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(m_pArchive, index, 0);
    if (!file) {
        EngineLog("pack member unreadable: %s in %s (%s)", name.c_str(), m_strPath.c_str(),
                  zip_strerror(m_pArchive));
        return nullptr;
    }
    zip_uint64_t done = 0;
    bool ok = true;
    // zip_fread may deliver less than asked for, so reading goes on until the claimed size is
    // reached. A result of 0 before that means the member is shorter than its entry says.
    while (done < st.size) {
        const zip_int64_t n = zip_fread(file, stream->Data() + done, st.size - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<zip_uint64_t>(n);
    }
    // A member longer than its entry claims is damaged too.
    char extra;
    // Only 0, the end of the data, is accepted: 1 means surplus data and -1 a read error. An empty
    // member skips the loop above and is checked here alone.
    if (ok && zip_fread(file, &extra, 1) != 0) ok = false;
    const bool closed = zip_fclose(file) == 0;
    if (!ok || !closed) {
        EngineLog("pack member damaged: %s in %s", name.c_str(), m_strPath.c_str());
        return nullptr;
    }
    return stream;
}

std::string PackFileName(const std::string& packName)
{
    // The ending is recognised in any case: "base" becomes "base.q7p", while "base.Q7P" stays as
    // it is.
    return EndsWithNoCase(packName, ".q7p") ? packName : packName + ".q7p";
}

ref_ptr<CPack> GetPack(const std::string& packName)
{
    std::string file;
    if (!NameInsideWorkFolder(PackFileName(packName), file)) {
        EngineLog("pack refused: %s leaves the work folder", packName.c_str());
        return nullptr;
    }
    PackRegistry& reg = Registry();
    // The key is the name as NameInsideWorkFolder returns it, not the caller's spelling.
    auto it = reg.byName.find(file);
    if (it != reg.byName.end()) return it->second;
    ref_ptr<CPack> pack = CPack::Open(WorkPath(file));
    // A failed open is not remembered, so the next request tries the file again.
    if (!pack) return nullptr;
    reg.byName[file] = pack;
    reg.opened.push_back(file);
    return pack;
}

ref_ptr<FileMemStream> readFromPack(const String& packName, const String& memberName)
{
    return readFromPack(packName.c_str(), memberName.c_str());
}

namespace {
// In loose-files mode a pack's members may lie on disk in a folder named like the pack. A
// member name, like one inside the archive, stays below the pack.
ref_ptr<FileMemStream> ReadLooseMember(const std::string& packName, const std::string& member)
{
    // Each failure in this function gives null, which sends readFromPack on to the archive.
    if (!g_system || !g_system->GetLooseFiles()) return nullptr;
    std::string folder;
    std::string below;
    if (!NameInsideWorkFolder(packName, folder)) return nullptr;
    // Cuts the four characters of ".q7p", so the pack "base.q7p" has its loose files in the folder
    // "base".
    if (EndsWithNoCase(folder, ".q7p")) folder.resize(folder.size() - 4);
    if (!NameInsideFolder(WorkPath(folder), member, below)) return nullptr;
    const std::string path = WorkPath(folder + "/" + below);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    const auto size = std::filesystem::file_size(path, ec);
    // The limit lies below INT_MAX, which makes the cast to int for Create exact.
    if (ec || size > kMaxMemberBytes) return nullptr;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    ref_ptr<FileMemStream> data = FileMemStream::Create(static_cast<int>(size));
    if (data && std::fread(data->Data(), 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) data.release();
    std::fclose(f);
    return data;
}
}  // namespace

ref_ptr<FileMemStream> readFromPack(const char* packName, const char* memberName)
{
    if (!packName || !*packName || !memberName || !*memberName) return nullptr;
    // Loose files come before GetPack, so they override members of the same name and are found
    // even if the archive does not exist.
    if (ref_ptr<FileMemStream> loose = ReadLooseMember(packName, memberName)) return loose;
    ref_ptr<CPack> pack = GetPack(packName);
    if (!pack) return nullptr;
    return pack->ReadMember(memberName);
}

void ClosePacks()
{
    ClearEffectFileCache();  // effects read from a closed pack are no longer to be had
    // This drops only the registry's references; a pack still held elsewhere stays open until its
    // last holder lets go.
    Registry().byName.clear();
    Registry().opened.clear();
}

// Returns a copy, which stays valid after ClosePacks. Each name appears once, because GetPack adds
// it only when it opens the archive.
std::vector<std::string> GetOpenedPackFiles() { return Registry().opened; }

}  // namespace zeph
