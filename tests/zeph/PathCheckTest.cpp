// The one check every file name from outside passes: what stays inside a folder once normalised
// is admitted, as the normalised name relative to the folder; what leaves it is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "zeph_path.h"

namespace {

TEST(PathCheck, NamesAreAdmittedExactlyWhenTheyStayInsideTheFolder)
{
    struct Case {
        std::string name;
        const char* inside;  // the normalised name, or null when refused
    };
    const Case cases[] = {
        {"ini/system.ini", "ini/system.ini"},
        {"a\\b\\c.txt", "a/b/c.txt"},
        {"a..b/c", "a..b/c"},
        {"a/./b", "a/b"},
        {"a//b/", "a/b"},
        {"data/game/../../x.xml", "x.xml"},
        {"a/b/../../c/../d", "d"},
        {"/w/work/data/x.xml", "data/x.xml"},
        {"/w/work/../work/x", "x"},
        {"\\w\\work\\x", "x"},
        {"/../w/work/x", "x"},
        {"", nullptr},
        {".", nullptr},
        {"a/..", nullptr},
        {"/w/work", nullptr},
        {"/w/work/", nullptr},
        {"..", nullptr},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a\\..\\..\\x", nullptr},
        {"../work/x", nullptr},
        {"/etc/passwd", nullptr},
        {"/w/workshop/x", nullptr},
        {"/w/work/../x", nullptr},
        {"/w/x", nullptr},
        {"C:/x", nullptr},
        {"c:x", nullptr},
        {"\\\\server\\share\\x", nullptr},
        {"//w/work/x", nullptr},
        {std::string("x\0/../../y", 10), nullptr},
    };
    for (const Case& c : cases) {
        std::string inside = "unchanged";
        const bool admitted = zeph::NameInsideFolder("/w/work/", c.name, inside);
        EXPECT_EQ(admitted, c.inside != nullptr) << c.name;
        EXPECT_EQ(inside, c.inside ? c.inside : "") << c.name;
    }
}

TEST(PathCheck, ARelativeFolderIsTakenFromTheCurrentFolder)
{
    const std::string here = std::filesystem::current_path().string();
    std::string inside;
    EXPECT_TRUE(zeph::NameInsideFolder("", here + "/a/b.txt", inside));
    EXPECT_EQ(inside, "a/b.txt");
    EXPECT_TRUE(zeph::NameInsideFolder("sub", here + "/sub/x/../b.txt", inside));
    EXPECT_EQ(inside, "b.txt");
    EXPECT_FALSE(zeph::NameInsideFolder("sub", here + "/b.txt", inside));
    // A folder without its trailing separator bounds the same names.
    EXPECT_TRUE(zeph::NameInsideFolder("/w/work", "/w/work/b.txt", inside));
    EXPECT_EQ(inside, "b.txt");
}

}  // namespace
