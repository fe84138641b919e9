/*
 * Loads a small shared library from the test program's own folder through LoadLibraryA,
 * GetProcAddress and FreeLibrary. One test reaches it under several spellings and calls an export,
 * the other covers refusals and the count of loads.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "windows.h"

namespace {
// Follows the link to the running program, so the result does not depend on the working directory:
// /a/b/test gives /a/b.
std::string ExecutableFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length; a failure
    // (-1) gives an empty string.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}
}  // namespace

TEST(ModuleLoader, NamesAndPathsReachTheSharedLibrary)
{
    const std::string byPath = ExecutableFolder() + "/libwin32probe.so";
    for (const std::string& name : {std::string("win32probe.dll"), std::string("WIN32PROBE.DLL"),
                                    std::string("win32probe"), byPath}) {
        HMODULE module = LoadLibraryA(name.c_str());
        ASSERT_TRUE(module) << name;
        auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "ProbeAnswer"));
        ASSERT_TRUE(answer) << name;
        EXPECT_EQ(answer(), 4242) << name;
        EXPECT_FALSE(GetProcAddress(module, "NoSuchExport")) << name;
        EXPECT_TRUE(FreeLibrary(module)) << name;
    }
}

TEST(ModuleLoader, MissingLibrariesAndForeignHandlesAreRefused)
{
    EXPECT_FALSE(LoadLibraryA("NOSUCHLIBRARY.DLL"));
    EXPECT_FALSE(LoadLibraryA(""));
    EXPECT_FALSE(LoadLibraryA(nullptr));
    int notAModule = 0;
    HMODULE bogus = reinterpret_cast<HMODULE>(&notAModule);
    EXPECT_FALSE(GetProcAddress(bogus, "ProbeAnswer"));
    EXPECT_FALSE(FreeLibrary(bogus));

    HMODULE module = LoadLibraryA("win32probe.dll");
    // The second load raises the count to two, so the first free leaves the library usable and the
    // third is refused.
    HMODULE again = LoadLibraryA("win32probe.dll");
    ASSERT_TRUE(module && again);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(GetProcAddress(again, "ProbeAnswer")) << "still loaded once more";
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_FALSE(FreeLibrary(again)) << "freed as often as loaded";
    EXPECT_FALSE(GetProcAddress(module, MAKEINTRESOURCEA(1)));
}
