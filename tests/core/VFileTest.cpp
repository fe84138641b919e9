/*
 * Exercises VFile and the folder helpers on real files in a temporary folder made and removed
 * around each test. The fixture writes and reads through standard streams, so VFile's effect on
 * disk is checked by other means than VFile itself. One VFile object is reopened many times, often
 * without Close, so Open has to let go of the file it held before.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/FileSystem.h"
#include "core/VFile.h"

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = std::string(GC_BINARY_DIR) + "/vfile_XXXXXX";
        // mkdtemp replaces the X characters in place, so the folder's name can be taken from
        // pattern only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern + "/";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void WriteFile(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the test opens the file.
        std::ofstream(m_dir + name, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& name)
    {
        std::ifstream in(m_dir + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_dir;
};

} // namespace

TEST_F(FilesTest, OpenModes)
{
    VFile f;
    EXPECT_FALSE(f.Open(m_dir + "missing.txt", VFILE_READ));
    EXPECT_FALSE(f.IsOpen());

    ASSERT_TRUE(f.Open(m_dir + "made.txt", VFILE_READ | VFILE_CREATE));
    EXPECT_TRUE(f.IsOpen());
    EXPECT_TRUE(FileExists(m_dir + "made.txt"));

    WriteFile("kept.txt", "content");
    ASSERT_TRUE(f.Open(m_dir + "kept.txt", VFILE_UPDATE | VFILE_CREATE));
    EXPECT_EQ(ReadFile("kept.txt"), "content");  // an existing file is not truncated

    // Path-only mode succeeds though the folder doesn't exist: it records the path and leaves
    // nothing open, not even kept.txt from before.
    EXPECT_TRUE(f.Open(m_dir + "nowhere/x", VFILE_PATH_ONLY));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetPath(), m_dir + "nowhere/x");

    EXPECT_FALSE(f.Open(m_dir + "kept.txt", VFILE_CREATE));  // no mode flag
    EXPECT_FALSE(f.Open(m_dir + "kept.txt", 0));

    ASSERT_TRUE(f.Open(m_dir + "log.txt", VFILE_READWRITE));
    EXPECT_EQ(f.Write("line\n", 5), 5u);
    // Closing first makes sure the buffered text has reached the file before it is opened again or
    // read.
    f.Close();
    ASSERT_TRUE(f.Open(m_dir + "log.txt", VFILE_APPEND));
    f.Write("more", 4);
    f.Close();
    EXPECT_EQ(ReadFile("log.txt"), "line\nmore");
    // Unlike VFILE_UPDATE above, this mode empties an existing file.
    ASSERT_TRUE(f.Open(m_dir + "log.txt", VFILE_READWRITE));
    f.Close();
    EXPECT_EQ(ReadFile("log.txt"), "");

    EXPECT_FALSE(f.Open(m_dir, VFILE_READ));  // a folder is not a file
    EXPECT_EQ(f.Write("x", 1), 0u);
}

TEST_F(FilesTest, ReadAllGivesTheWholeFileOrNull)
{
    // The explicit length keeps the NUL inside the text. The literal is split after \xFF because
    // the "e" of "end" would otherwise be read as a further hex digit.
    const std::string bytes("a\0b\xFF" "end", 7);
    WriteFile("data.bin", bytes);
    VFile f;
    ASSERT_TRUE(f.Open(m_dir + "data.bin", VFILE_READ));
    char first;
    // Moves the file position off the start, so a full result shows that ReadAll doesn't begin at
    // the current position.
    ASSERT_EQ(std::fread(&first, 1, 1, f.GetFile()), 1u);
    ref_ptr<FileMemStream> s = f.ReadAll();
    ASSERT_TRUE(s.valid());
    EXPECT_EQ(s->Size(), 7);
    EXPECT_EQ(s->GetReadPos(), 0);
    EXPECT_EQ(s->GetState(), STREAM_STATE_DATA);
    EXPECT_EQ(std::string(s->Data(), 7), bytes);
    // A NUL follows the data without being counted in Size(), which lets text files be used as C
    // strings.
    EXPECT_EQ(s->Data()[7], '\0');
    EXPECT_EQ(s->refCount(), 1);

    WriteFile("empty.txt", "");
    ASSERT_TRUE(f.Open(m_dir + "empty.txt", VFILE_READ));
    // An empty file gives null, just as a closed VFile does.
    EXPECT_FALSE(f.ReadAll().valid());
    f.Close();
    EXPECT_FALSE(f.ReadAll().valid());
}

TEST_F(FilesTest, FoldersAndPathsWithBackslashesOrOtherCase)
{
    EXPECT_TRUE(DirExists(m_dir));
    EXPECT_FALSE(DirExists(m_dir + "none"));

    EXPECT_TRUE(MakeDirs(m_dir + "a/b/c"));
    EXPECT_TRUE(DirExists(m_dir + "a/b/c"));
    EXPECT_TRUE(MakeDirs(m_dir + "a\\b\\d\\"));
    EXPECT_TRUE(DirExists(m_dir + "a/b/d"));

    EXPECT_TRUE(MakeParentDirs(m_dir + "log/kvl.log"));
    EXPECT_TRUE(DirExists(m_dir + "log"));
    EXPECT_FALSE(FileExists(m_dir + "log/kvl.log"));
    // A bare name has no parent folder: nothing is made and that counts as success.
    EXPECT_TRUE(MakeParentDirs("bare_name.log"));
    EXPECT_FALSE(DirExists("bare_name.log"));

    // A regular file where a folder is needed makes both helpers fail.
    WriteFile("blocker", "x");
    EXPECT_FALSE(MakeDirs(m_dir + "blocker/sub"));  // logs "Create directory error"
    EXPECT_FALSE(MakeParentDirs(m_dir + "blocker/sub/f.txt"));

    WriteFile("a/b/Data.INI", "k=v");
    // Separators and letter case may both differ from the disk: this finds a/b/Data.INI.
    EXPECT_TRUE(FileExists(m_dir + "A\\B\\data.ini"));
    VFile f;
    ASSERT_TRUE(f.Open(m_dir + "a\\B/DATA.ini", VFILE_READ));
    ref_ptr<FileMemStream> s = f.ReadAll();
    ASSERT_TRUE(s.valid());
    EXPECT_STREQ(s->Data(), "k=v");
    EXPECT_FALSE(FileExists(m_dir + "a/b"));
    EXPECT_TRUE(DirExists(m_dir + "A/B"));
}
