#pragma once
// A thin owner of one C library file.
#include <cstdio>
#include <string>

#include "types/Stream.h"

enum VFileMode {
    VFILE_PATH_ONLY = 0x01,   // only store the path
    VFILE_READ = 0x02,        // "rb"
    VFILE_READWRITE = 0x04,   // "wb+": created or truncated
    VFILE_APPEND = 0x08,      // "ab+"
    VFILE_CREATE = 0x10,      // with VFILE_READ or VFILE_UPDATE: create a missing file first
    VFILE_UPDATE = 0x20,      // "r+b"
};

class VFile {
public:
    VFile() = default;
    VFile(const VFile&) = delete;
    VFile& operator=(const VFile&) = delete;
    virtual ~VFile();

    // Closes any open file, stores path and opens by the first mode flag present in the order
    // 1, 2, 4, 0x20, 8; no such flag logs "File open mode error" and fails.
    bool Open(const std::string& path, int flags);
    void Close();
    // The whole file in a new stream (positions 0), or null for an empty or unreadable file.
    ref_ptr<FileMemStream> ReadAll();
    // Bytes written, 0 when not open.
    size_t Write(const void* data, size_t count);

    bool IsOpen() const { return m_bOpen; }
    const std::string& GetPath() const { return m_strPath; }
    FILE* GetFile() const { return m_bOpen ? m_pFile : nullptr; }

private:
    std::string m_strPath;
    bool m_bOpen = false;
    FILE* m_pFile = nullptr;
};
