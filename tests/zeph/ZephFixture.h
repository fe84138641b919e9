#pragma once
// A fresh work folder per test and an engine started on it; archives made with libzip.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/TestFiles.h"
#include "zeph.h"

namespace zephtest {

// Writes a zip archive holding the members (name -> bytes); names ending in "/" become folders.
bool WriteZip(const std::string& path, const std::map<std::string, std::string>& members);
using gctest::WriteFile;
std::string StreamText(const ref_ptr<FileMemStream>& stream);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the engine on the work folder (with its trailing "/").
    void StartEngine(zeph::ISysCallback* callback = nullptr, bool looseFiles = false);

    std::string m_strWork;  // ends in "/"
};

}  // namespace zephtest
