// The host program on the sample work folder, in both of its data modes: the packed folder that
// scripts/pack-sample makes (the default mode) and the loose sample files (--loose). In both the
// game comes up and the sample's units act; without its start script it does not come up.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TestFiles.h"

namespace {

struct RunResult {
    int status = -1;
    std::string output;
};

RunResult RunCommand(const std::string& command)
{
    RunResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

const std::string kHost = std::string(GC_BINARY_DIR) + "/host/ludrack_host";

}  // namespace

TEST(HostRun, HelpPrintsTheUsageAndSucceeds)
{
    const RunResult help = RunCommand(kHost + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("usage: ludrack_host --work DIR", 0), 0u) << help.output;
    EXPECT_EQ(RunCommand(kHost).status, 2) << "no work folder";
}

TEST(HostRun, SampleComesUpPackedAndLoose)
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
    const std::string packed = folder + "packed";
    const std::string loose = folder + "loose";
    ASSERT_EQ(RunCommand("bash " GC_SOURCE_DIR "/scripts/pack-sample '" + packed + "'").status, 0);
    // A copy, so that the run's log stays out of the source tree.
    std::filesystem::copy(GC_SOURCE_DIR "/data/sample", loose, std::filesystem::copy_options::recursive);

    const struct {
        const char* mode;
        std::string arguments;
    } runs[] = {
        {"packed", "--work '" + packed + "'"},
        {"loose", "--work '" + loose + "' --loose"},
    };
    for (const auto& run : runs) {
        const RunResult result = RunCommand(kHost + " " + run.arguments + " --frames 250");
        EXPECT_EQ(result.status, 0) << run.mode << "\n" << result.output;
        EXPECT_NE(result.output.find(std::string("(") + run.mode + " files)"), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("ludrack_host: the game is up"), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("4 units on the map, unit 1 is the hero"), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("finished its attack"), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("timer 1 sends unit 1 to attack"), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("ludrack_host: scene nodes "), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("table effect Hit_Flash made: true"), std::string::npos) << run.mode;
    }

    // Without its start script the game does not come up, and the host says so.
    std::filesystem::remove(packed + "/main_nopack.lua");
    const RunResult down = RunCommand(kHost + " --work '" + packed + "' --frames 20");
    EXPECT_EQ(down.status, 1);
    EXPECT_NE(down.output.find("ludrack_host: the game did not come up within 20 frames"), std::string::npos)
        << down.output;
    EXPECT_EQ(down.output.find("the game is up"), std::string::npos);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
