/*
 * Gives each fuzz target a private temporary work folder, runs its inputs inside that folder under
 * the file guard and a time bound, and ends the process on a finding. StartHarness must come
 * first: it makes the folder and hands the same path to the guard, the module and, if asked, the
 * engine layer. The write, pack and copy helpers then place files below it. An InputRun brackets
 * one input, moving into the folder and back, while InputReader and SplitParts cut the input's
 * bytes into values and views.
 */
#include "FuzzHarness.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <zip.h>

#include "FileGuard.h"
#include "core/LooseFiles.h"
#include "types/EngineString.h"
#include "zeph_system.h"

#ifndef GC_FUZZ_TIME_FACTOR
// A build that runs slower can define a larger factor to widen the time bound. It must be an int,
// as the finding prints it with %d.
#define GC_FUZZ_TIME_FACTOR 1
#endif

namespace fuzz {
namespace {

// Empty until StartHarness has run, which is also how a second start is recognised. Afterwards it
// ends in "/", so names can simply be appended.
std::string& Folder()
{
    static std::string folder;
    return folder;
}

// Steady, so that a change of the system's clock cannot make an input look slow.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs at a normal exit. Finding aborts, which skips exit handlers, so after a finding the work
// folder stays on disk.
void RemoveFolder()
{
    SetGuardActive(false);
    std::error_code ec;
    if (!Folder().empty()) std::filesystem::remove_all(Folder(), ec);
}

}  // namespace

// A second call returns at once, and its settings have no effect.
void StartHarness(const HarnessSettings& settings)
{
    if (!Folder().empty()) return;
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::temp_directory_path(ec);
    std::string pattern = (parent / "gcfuzz-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so pattern holds the real
    // path from here on.
    if (!mkdtemp(pattern.data())) Finding("no work folder under %s", parent.c_str());
    // Links are resolved because the guard compares text: the system reports the current folder by
    // its real path, which would not match a path through a link.
    Folder() = std::filesystem::canonical(pattern, ec).string() + "/";
    if (ec) Finding("cannot work in %s", pattern.c_str());
    // Registered after the string in Folder() was constructed, so at exit it runs before that
    // string is destroyed.
    std::atexit(RemoveFolder);
    SetGuardFolder(Folder());

    SetWorkFolder(String(Folder().c_str()));
    g_bLooseFiles = settings.looseFiles;
    if (settings.engine &&
        !zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(Folder().c_str()), "fuzz", nullptr,
                           settings.looseFiles, false, 0))
        Finding("the engine layer did not start");
}

const std::string& WorkFolder() { return Folder(); }

void WriteWorkFile(const std::string& name, std::string_view bytes)
{
    const std::filesystem::path path = Folder() + name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // A new file rather than the old one cut to nothing: the file system writes a file out at
    // once when it is closed after such a cut, which would slow every input down to the disk.
    std::filesystem::remove(path, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Errors of the steps above are dropped in ec; if they kept the file from opening, the write
    // fails and shows here.
    if (!out) Finding("cannot write %s", path.c_str());
}

// A member that libzip refuses is left out and the rest are still packed, so odd names from an
// input do not end the run.
void WriteWorkZip(const std::string& name, const std::vector<std::pair<std::string, std::string_view>>& members)
{
    const std::filesystem::path path = Folder() + name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::remove(path, ec);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) Finding("cannot write the pack %s", path.c_str());
    for (const auto& [member, bytes] : members) {
        // libzip reads the bytes when the archive is closed; they outlive the call.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // On success the archive owns the source; on failure it is still ours to free. With the
        // overwrite flag a repeated name replaces the earlier member, so the last one wins.
        const zip_int64_t index =
            source ? zip_file_add(archive, member.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The pack is written to disk here, so this is where a full disk or a bad path shows.
    if (zip_close(archive) != 0) Finding("cannot write the pack %s", path.c_str());
}

// Packs the sample folder as relative + ".q7p", with member names relative to that folder and "/"
// between their parts.
void PackSample(const std::string& relative)
{
    const std::filesystem::path root = std::filesystem::path(GC_SAMPLE_DIR) / relative;
    std::vector<std::string> names;
    std::vector<std::string> contents;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        names.push_back(std::filesystem::relative(it->path(), root).generic_string());
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The views are taken once contents has stopped growing; a reallocation would move the strings
    // and leave earlier views dangling.
    std::vector<std::pair<std::string, std::string_view>> members;
    for (size_t i = 0; i < names.size(); ++i) members.emplace_back(names[i], contents[i]);
    WriteWorkZip(relative + ".q7p", members);
}

void CopySample(const std::string& relative)
{
    const std::filesystem::path to = Folder() + relative;
    std::error_code ec;
    std::filesystem::create_directories(to.parent_path(), ec);
    std::filesystem::copy(std::filesystem::path(GC_SAMPLE_DIR) / relative, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    if (ec) Finding("cannot copy the sample's %s: %s", relative.c_str(), ec.message().c_str());
}

// A path that does not exist is no error. The name must not be empty, or the work folder itself is
// removed.
void RemoveWorkPath(const std::string& name)
{
    std::error_code ec;
    std::filesystem::remove_all(Folder() + name, ec);
}

InputRun::InputRun(size_t size) : m_nSize(size), m_dStart(Now())
{
    // Only while the input runs: the fuzzer reads its corpus and writes its findings by names
    // relative to its own current folder.
    m_nReturnFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (chdir(Folder().c_str()) != 0) Finding("cannot work in %s", Folder().c_str());
    // Last, because opening the fuzzer's own folder above would itself be a finding.
    SetGuardActive(true);
}

// Targets declare the run first, so it is destroyed last and the time covers the cleanup of their
// other locals.
InputRun::~InputRun()
{
    SetGuardActive(false);
    if (m_nReturnFolder >= 0) {
        if (fchdir(m_nReturnFolder) != 0) Finding("cannot return to the fuzzer's folder");
        close(m_nReturnFolder);
    }
    const double seconds = Now() - m_dStart;
    const double megabytes = static_cast<double>(m_nSize) / 1e6;
    // With a factor of 1, 200000 bytes get 1 s and 3000000 bytes get 3 s.
    const double limit = (megabytes > 1.0 ? megabytes : 1.0) * GC_FUZZ_TIME_FACTOR;
    if (seconds > limit)
        Finding("slow input: %zu bytes took %.2f s, the bound is %.2f s (1 s per MB, 1 s at least, times %d)",
                m_nSize, seconds, limit, GC_FUZZ_TIME_FACTOR);
}

// Does not return, and callers rely on that: they go on without checking again. The abort is what
// the fuzzer sees as a crash.
void Finding(const char* format, ...)
{
    SetGuardActive(false);
    std::va_list args;
    va_start(args, format);
    std::fputs("FUZZ FINDING: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::fflush(stderr);
    std::abort();
}

// Past the end it gives 0 and does not move, so a short input still yields a value for each read.
uint8_t InputReader::Byte() { return m_nPos < m_nSize ? m_pData[m_nPos++] : 0; }

uint16_t InputReader::U16()
{
    // Read in a statement of its own, as the operands of | have no fixed order. The bytes 34 12
    // give 0x1234.
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
}

uint32_t InputReader::U32()
{
    const uint32_t low = U16();
    return low | static_cast<uint32_t>(U16()) << 16;
}

// Uses up four bytes, except for a range of 0, which reads nothing.
uint32_t InputReader::Below(uint32_t range) { return range == 0 ? 0 : U32() % range; }

// Gives fewer bytes when fewer are left. The view points into the input and must not outlive it.
std::string_view InputReader::Take(size_t count)
{
    const size_t n = count < Left() ? count : Left();
    std::string_view part(reinterpret_cast<const char*>(m_pData) + m_nPos, n);
    m_nPos += n;
    return part;
}

// Cuts the text at lines equal to the marker; the parts are views into it. "a\n--\nb" with the
// marker "--" and room for 3 gives "a\n" and "b". A maxParts of 0 or 1 gives the whole text as one
// part.
std::vector<std::string_view> SplitParts(std::string_view text, std::string_view marker, size_t maxParts)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    size_t line = 0;
    // One place is kept for the remainder pushed after the loop; once maxParts - 1 parts are cut,
    // later markers stay in it as text.
    while (maxParts > 1 && parts.size() + 1 < maxParts && line <= text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string_view::npos) end = text.size();
        std::string_view row = text.substr(line, end - line);
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        if (row == marker) {
            parts.push_back(text.substr(start, line - start));
            // A marker on the last line leaves start at the end of the text, so the last part is
            // empty rather than absent.
            start = end + 1 < text.size() ? end + 1 : text.size();
        }
        line = end + 1;
    }
    parts.push_back(start <= text.size() ? text.substr(start) : std::string_view());
    return parts;
}

}  // namespace fuzz
