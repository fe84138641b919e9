/*
 * Reads whole files from the work folder or from map packs into memory and reports the outcome to
 * a resource's callback. A file resource either queues its load or runs it at once; both ways end
 * in completeLoad, which chooses between pack and plain file by name and then calls finish.
 * ReadResourceFile checks a name against the work folder before it opens anything. loadResFile
 * loads at once and also notes the request in a shared list of recent ones.
 */
#include "zeph_resource.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "zeph_log.h"
#include "zeph_pack.h"
#include "zeph_path.h"
#include "zeph_records.h"
#include "zeph_system.h"

namespace zeph {
namespace {
RecentRecords<ResourceRequest>& Requests()
{
    static RecentRecords<ResourceRequest> requests;
    return requests;
}

bool IsPackName(const std::string& name)
{
    // Names shorter than the four-character ending would make the subtraction below wrap around.
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".q7p";
}

// Whole files up to this size; anything larger is refused rather than allocated.
constexpr long kMaxFileBytes = 256L * 1024L * 1024L;

ref_ptr<FileMemStream> ReadDiskFile(const std::string& path)
{
    std::error_code ec;
    // Folders and other special files are turned away here; the error_code overload reports a
    // failure as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    ref_ptr<FileMemStream> data;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        // ftell gives -1 on failure, which the lower bound catches. The upper bound, 268435456
        // bytes, also keeps the cast to int in range.
        if (size >= 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0) {
            data = FileMemStream::Create(static_cast<int>(size));
            if (data && std::fread(data->Data(), 1, static_cast<size_t>(size), f) != static_cast<size_t>(size))
                data.release();
        }
    }
    std::fclose(f);
    return data;
}
}  // namespace

ref_ptr<FileMemStream> ReadResourceFile(const std::string& url)
{
    if (url.empty()) {
        EngineLog("resource refused: empty name");
        return nullptr;
    }
    // Names come from scripts and data files: none may reach outside the work folder.
    std::string name;
    if (!NameInsideWorkFolder(url, name)) {
        EngineLog("resource refused: %s leaves the work folder", url.c_str());
        return nullptr;
    }
    // "<pack>.q7p/<member>" names a member of a map pack (in loose-files mode the folder
    // "<pack>/" is taken first, as for every pack member).
    static constexpr const char* kPackMark = ".q7p/";
    // The name is already normalised to forward slashes, so "maps\a.q7p\x\b.txt" splits here too,
    // into pack "maps/a" and member "x/b.txt". The first mark in the name decides.
    const size_t mark = name.find(kPackMark);
    if (mark != std::string::npos) {
        ref_ptr<FileMemStream> member = readFromPack(
            name.substr(0, mark).c_str(), name.substr(mark + std::char_traits<char>::length(kPackMark)).c_str());
        if (!member) EngineLog("resource file not loaded: %s", url.c_str());
        return member;
    }
    const std::string path = WorkPath(name);
    ref_ptr<FileMemStream> data = ReadDiskFile(path);
    if (!data) EngineLog("resource file not loaded: %s", path.c_str());
    return data;
}

void CResource::finish(int state)
{
    // The state is stored before the callback runs, so a callback that asks the resource sees the
    // final result.
    m_nState = state;
    if (m_pCallback) m_pCallback->OnResourceNotify(this, state);
}

void FileRes::load(IResCallback* callback) { startLoad(this, callback); }

// Skips the pending queue: the callback has already run by the time this returns.
void FileRes::loadNow(IResCallback* callback)
{
    setCallBack(callback);
    completeLoad();
}

void FileRes::completeLoad()
{
    if (IsPackName(m_strURL)) {
        m_bPack = true;
        // A pack has no data of its own to store; success means only that GetPack found it.
        finish(GetPack(m_strURL) ? RES_STATE_LOADED : RES_STATE_FAILED);
        return;
    }
    setResData(ReadResourceFile(m_strURL));
    finish(getResData() ? RES_STATE_LOADED : RES_STATE_FAILED);
}

bool FileRes::isReady() const
{
    // Once there are children, readiness depends on them alone and this resource's own state is no
    // longer asked; nested children are checked by the same rule.
    if (m_vChildren.empty()) return CResource::isReady();
    for (const ref_ptr<FileRes>& child : m_vChildren)
        if (!child->isReady()) return false;
    return true;
}

void FileRes::addRes(FileRes* child)
{
    // A resource that held itself as a child would make isReady recurse without end.
    if (child && child != this) m_vChildren.emplace_back(child);
}

ref_ptr<FileRes> loadResFile(const String& name, int priority, IResCallback* callback)
{
    return loadResFile(name.c_str(), priority, callback);
}

ref_ptr<FileRes> loadResFile(const char* name, int priority, IResCallback* callback)
{
    ref_ptr<FileRes> res(new FileRes(name ? name : "", priority));
    res->loadNow(callback);
    // Added after the load, so the record carries the real outcome, failures included.
    Requests().Add({res->getUrl(), priority, res->isReady()});
    return res;
}

std::vector<ResourceRequest> GetResourceRequests()
{
    const auto& items = Requests().Items();
    return std::vector<ResourceRequest>(items.begin(), items.end());
}
void ClearResourceRequests() { Requests().Clear(); }

}  // namespace zeph
