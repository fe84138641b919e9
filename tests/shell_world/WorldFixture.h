#pragma once
// A fresh work folder per test with the engine started on it, files and packs written into it,
// and the log's error lines captured.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "support/LogCapture.h"
#include "support/TestFiles.h"
#include "zeph.h"

namespace worldtest {

// Writes a zip archive holding the members (name -> bytes).
bool WriteZip(const std::string& path, const std::map<std::string, std::string>& members);
using gctest::WriteFile;
// The file's bytes, or "<missing>".
std::string ReadFile(const std::string& path);

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the engine on the work folder, the system callback handed over when asked.
    void StartEngine(bool looseFiles, zeph::ISysCallback* callback = nullptr);
    // The pack "data/gamedata" with these members.
    void WriteGameDataPack(const std::map<std::string, std::string>& members);
    std::string Work(const std::string& tail) const { return m_strWork + tail; }
    // Ends the capture and returns the error lines logged since SetUp.
    std::string LogText() { return m_pLog->Text(); }

    std::string m_strWork;  // ends in "/"
    std::unique_ptr<gctest::LogCapture> m_pLog;
};

}  // namespace worldtest
