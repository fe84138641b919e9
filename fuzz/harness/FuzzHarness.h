#pragma once
// What every fuzz target shares: a work folder of the process's own that it runs in (the
// module's and the engine layer's work folder), the engine layer started on it when a target
// needs it, the oracles that hold for every input (nothing opened or changed outside the work
// folder, no input slower than 1 s per MB) and small readers of the input's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

struct HarnessSettings {
    bool engine = false;     // start the engine layer on the work folder
    bool looseFiles = true;  // the data files come from disk; false: from packs
};

// Once per process, before the first input: makes a fresh work folder under the temporary
// folder (TMPDIR), makes it the module's work folder, starts what the settings ask for, and
// removes the folder again when the process ends normally. Later calls do nothing.
void StartHarness(const HarnessSettings& settings = HarnessSettings());
// The absolute work folder, ending in "/".
const std::string& WorkFolder();

// Writes the bytes as the whole file name (relative to the work folder), making its folders.
void WriteWorkFile(const std::string& name, std::string_view bytes);
// Writes a zip archive (a pack) name under the work folder holding the members, stored
// uncompressed, in the order given; later members of one name replace earlier ones.
void WriteWorkZip(const std::string& name, const std::vector<std::pair<std::string, std::string_view>>& members);
// The sample's folder relative (such as "data/engine") as the pack "<relative>.q7p" under the
// work folder, as a packed work folder holds it.
void PackSample(const std::string& relative);
// Copies the file or folder tree relative of the sample (data/sample/) to the same place in the
// work folder, so that what an input names can be found there.
void CopySample(const std::string& relative);
// Removes the file or folder tree name under the work folder, if it exists.
void RemoveWorkPath(const std::string& name);

// One input's run, in the work folder as the current folder. While it lives, opening a file outside the work folder (other than the
// system's own libraries, locale and time-zone data) or creating, changing or removing anything
// outside it is a finding. When it ends, a run that took longer than 1 s per MB of input (1 s
// at least; sanitizer builds get a fixed factor more) is a finding.
class InputRun {
public:
    explicit InputRun(size_t size);
    ~InputRun();
    InputRun(const InputRun&) = delete;
    InputRun& operator=(const InputRun&) = delete;

private:
    size_t m_nSize;
    double m_dStart;
    int m_nReturnFolder;
};

// A finding: the message on the error stream, then an abort, so that the fuzzer keeps the input.
[[noreturn]] void Finding(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Check(bool holds, const char* what)
{
    if (!holds) Finding("oracle failed: %s", what);
}

// Values taken off the front of an input; past its end every read gives 0 (or the empty text).
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}
    uint8_t Byte();
    uint16_t U16();
    uint32_t U32();
    // A value from 0 to range - 1 (0 for a range of 0).
    uint32_t Below(uint32_t range);
    bool Bool() { return (Byte() & 1) != 0; }
    // Up to count bytes as text.
    std::string_view Take(size_t count);
    std::string_view Rest() { return Take(Left()); }
    size_t Left() const { return m_nSize - m_nPos; }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};

// The parts of a text cut at every line that holds only the marker (the lines themselves
// dropped), at most maxParts: the last part keeps the rest. Seed files of the targets that
// read several files join them this way.
std::vector<std::string_view> SplitParts(std::string_view text, std::string_view marker, size_t maxParts);

}  // namespace fuzz
