/*
 * Prepares test input on disk and in memory. Folders are named after the running test, so tests
 * with different names do not share files, and every disk write goes through WriteFile, which
 * creates the parent folders.
 */
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace gctest {

std::string FreshTestFolder(const std::string& parent)
{
    // Needs a running test: gtest gives null here outside one.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string folder = parent + "/" + info->test_suite_name() + "_" + info->name() + "/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string WriteBesideFolder(const std::string& folder, const std::string& name, const std::string& text)
{
    // The trailing "/" matters: parent_path() of "work/A_b/" is "work/A_b", whose filename is
    // "A_b"; without it the name would be "work".
    const std::string beside = std::filesystem::path(folder).parent_path().filename().string() + "_" + name;
    WriteFile(folder + "../" + beside, text);
    return "../" + beside;
}

ref_ptr<FileMemStream> StreamOf(const std::map<std::string, std::string>& files, const char* name)
{
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    ref_ptr<FileMemStream> stream = FileMemStream::Create(static_cast<int>(it->second.size()));
    if (!stream) return nullptr;
    if (!it->second.empty()) stream->Write(static_cast<int>(it->second.size()), it->second.data());
    // Writing moved the position to the end, so a reader would find nothing without this.
    stream->Rewind();
    return stream;
}

}  // namespace gctest
