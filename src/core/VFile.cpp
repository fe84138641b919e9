/*
 * Wraps a C library FILE for opening by mode flags, reading whole and writing. Open closes
 * whatever was open, remembers the path and hands the native path to helpers that reject
 * directories; ReadAll and Write then need the open state it sets. The object owns the FILE, and
 * its destructor closes it.
 */
#include "core/VFile.h"

#include <sys/stat.h>

#include <climits>

#include "core/FileSystem.h"
#include "core/Log.h"

namespace {

// Directories open under this system's C library; they are not files here.
FILE* OpenFile(const std::string& path, const char* mode)
{
    FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr) return nullptr;
    struct stat info;
    if (::fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Opens for reading; with create, a missing file is made empty first. An existing file that
// fails to open is never truncated.
FILE* OpenExisting(const std::string& path, const char* mode, bool create)
{
    FILE* file = OpenFile(path, mode);
    if (file != nullptr || !create) return file;
    // The "x" makes creation fail when the path already exists, so a file that merely could not be
    // opened keeps its contents.
    FILE* made = std::fopen(path.c_str(), "wbx");
    if (made == nullptr) return nullptr;
    std::fclose(made);
    return OpenFile(path, mode);
}

} // namespace

VFile::~VFile() { Close(); }

void VFile::Close()
{
    if (m_bOpen && m_pFile != nullptr) std::fclose(m_pFile);
    m_bOpen = false;
    m_pFile = nullptr;
}

bool VFile::Open(const std::string& path, int flags)
{
    Close();
    // Stored before any attempt to open, so GetPath names the new path even after a failure.
    m_strPath = path;
    const std::string native = NativePath(path);
    const bool create = (flags & VFILE_CREATE) != 0;
    FILE* file = nullptr;
    if (flags & VFILE_PATH_ONLY) {
        // Succeeds without a file: IsOpen stays false, and ReadAll and Write return null and 0.
        return true;
    } else if (flags & VFILE_READ) {
        file = OpenExisting(native, "rb", create);
    } else if (flags & VFILE_READWRITE) {
        file = OpenFile(native, "wb+");
    } else if (flags & VFILE_UPDATE) {
        file = OpenExisting(native, "r+b", create);
    } else if (flags & VFILE_APPEND) {
        file = OpenFile(native, "ab+");
    } else {
        LogPrintf(LOG_MAIN, LOG_ERR, "File open mode error");
        return false;
    }
    if (file == nullptr) return false;
    m_pFile = file;
    m_bOpen = true;
    return true;
}

ref_ptr<FileMemStream> VFile::ReadAll()
{
    if (!m_bOpen) return nullptr;
    const long here = std::ftell(m_pFile);
    if (here < 0 || std::fseek(m_pFile, 0, SEEK_END) != 0) return nullptr;
    const long size = std::ftell(m_pFile);
    // Puts the caller's position back, so a refusal for size leaves it unchanged; a completed read
    // leaves it at the end.
    std::fseek(m_pFile, here, SEEK_SET);
    // A stream counts its bytes in 32 bits.
    if (size <= 0 || size > INT_MAX - 64) return nullptr;
    ref_ptr<FileMemStream> stream = FileMemStream::Create(static_cast<int>(size));
    if (!stream.valid() || std::fseek(m_pFile, 0, SEEK_SET) != 0) return nullptr;
    size_t got = 0;
    const size_t want = static_cast<size_t>(size);
    while (got < want) {
        if (std::feof(m_pFile) || std::ferror(m_pFile)) break;
        const size_t n = std::fread(stream->Data() + got, 1, want - got, m_pFile);
        if (n == 0) break;
        got += n;
    }
    // A short read, for instance when the file shrank after it was measured, discards the stream
    // instead of returning partial data.
    if (got < want) return nullptr;
    return stream;
}

size_t VFile::Write(const void* data, size_t count)
{
    if (!m_bOpen || data == nullptr || count == 0) return 0;
    // Counts bytes taken by the C library, which may still be buffered until the file is closed.
    return std::fwrite(data, 1, count, m_pFile);
}
