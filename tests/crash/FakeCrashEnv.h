/*
 * Answers the crash report from plain fields and keeps what it writes in containers, so a test
 * sets the fields, runs the report, then inspects the records. The constructor fills in a complete
 * default system. Files go through two structures: creating one hands out an index into m_open,
 * and a write follows that index to a path and appends to files. A dump takes the same way as a
 * report and ends up in files too.
 */
#pragma once
// A made-up process for the crash report: files in memory, memory as a map of readable bytes,
// a module list in any order, and records of what was shown and sent to the debugger.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/CrashEnv.h"

class FakeCrashEnv : public ICrashEnv {
public:
    std::string program = "C:\\Games\\Stellhorn\\client.exe";
    std::string user = "player";
    CrashTime now{2026, 3, 4, 5, 6, 7};
    CrashSystem system{};
    int pid = 4321;
    std::map<uintptr_t, uint8_t> memory;
    uintptr_t stackEnd = 0;
    std::vector<CrashModule> modules;
    DumpLoad dumpLoad = DumpLoad::kReady;

    std::map<std::string, std::string> files;  // path -> content, created or written
    std::vector<std::string> folders;
    std::string currentFolder;
    std::vector<std::string> debug;
    std::vector<std::pair<std::string, std::string>> boxes;  // text, caption
    std::vector<size_t> writeSizes;
    int dumpsWritten = 0;

    FakeCrashEnv()
    {
        std::strcpy(system.name, "Linux");
        system.major = 6;
        system.minor = 1;
        system.build = 0x10042;
        system.processors = 4;
        system.processorType = 8664;
        system.memoryLoad = 37;
        system.physicalTotal = 8ull << 30;
        system.physicalFree = (3ull << 30) + 1;  // rounds up to the next megabyte
    }

    void SetBytes(uintptr_t address, const std::vector<uint8_t>& bytes)
    {
        // One entry per byte: setting an address again replaces its byte, and an address left out
        // stays unreadable to ReadByte.
        for (size_t i = 0; i < bytes.size(); ++i) memory[address + i] = bytes[i];
    }
    void AddModule(uintptr_t base, uintptr_t size, const std::string& path)
    {
        CrashModule m{};
        m.base = base;
        m.size = size;
        std::snprintf(m.path, sizeof m.path, "%s", path.c_str());
        modules.push_back(m);
    }
    // The one report or dump whose name starts with the prefix.
    std::string File(const std::string& prefix) const
    {
        // Files are sorted by path, so of several matches the first in that order wins. No match
        // gives the same empty string as an empty file.
        for (const auto& [path, content] : files)
            if (path.rfind(prefix, 0) == 0) return content;
        return {};
    }

    bool ProgramPath(char* out, size_t size) override
    {
        if (program.empty()) return false;
        std::snprintf(out, size, "%s", program.c_str());
        return true;
    }
    bool UserName(char* out, size_t size) override
    {
        // An empty name is still written out before the call reports failure, while ProgramPath
        // leaves the buffer untouched.
        std::snprintf(out, size, "%s", user.c_str());
        return !user.empty();
    }
    CrashTime LocalTime() override { return now; }
    void System(CrashSystem& out) override { out = system; }
    int ProcessId() override { return pid; }
    bool ReadByte(uintptr_t address, uint8_t& out) override
    {
        auto it = memory.find(address);
        if (it == memory.end()) return false;
        out = it->second;
        return true;
    }
    bool StackEnd(uintptr_t, uintptr_t& end) override
    {
        // Zero stands for an unknown stack end.
        end = stackEnd;
        return stackEnd != 0;
    }
    int ModuleCount() override { return static_cast<int>(modules.size()); }
    bool Module(int index, CrashModule& out) override
    {
        out = modules.at(static_cast<size_t>(index));
        return true;
    }
    bool MakeFolder(const char* path) override
    {
        folders.push_back(path);
        return true;
    }
    bool SetCurrentFolder(const char* path) override
    {
        currentFolder = path;
        return true;
    }
    int CreateNewFile(const char* path, bool& exists) override
    {
        // A test can put an entry in files beforehand to force a name clash.
        exists = files.count(path) != 0;
        if (exists) return -1;
        m_open.push_back(path);
        // The empty entry exists at once, so a second create of the path fails even before a
        // write. The first handle is 0, the next 1.
        files[path];
        return static_cast<int>(m_open.size()) - 1;
    }
    bool WriteFile(int file, const char* data, size_t size) override
    {
        writeSizes.push_back(size);
        // Handles stay usable after CloseFile; at() throws on the -1 of a refused create.
        files[m_open.at(static_cast<size_t>(file))].append(data, size);
        return true;
    }
    void CloseFile(int) override {}
    void DebugOutput(const char* text) override { debug.push_back(text); }
    void ShowMessageBox(const char* text, const char* caption) override { boxes.emplace_back(text, caption); }
    DumpLoad OpenDumpWriter() override { return dumpLoad; }
    bool WriteDump(int file, EXCEPTION_POINTERS*, bool) override
    {
        ++dumpsWritten;
        // Goes through WriteFile, so a dump also adds a 4 to writeSizes.
        return WriteFile(file, "DUMP", 4);
    }
    void CloseDumpWriter() override {}

private:
    std::vector<std::string> m_open;
};
