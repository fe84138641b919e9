// The host program on the sample work folder, in both of its data modes: the packed folder that
// scripts/pack-sample makes (the default mode) and the loose sample files (--loose). In both the
// game comes up and the sample plays the part of its road that needs no server (the map and
// the training ground), stops at the account login and closes its window; without its start
// script it does not come up.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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

// What a user gets for arguments the host cannot take, or a run ended from outside: the message
// that says why and the exit status. The work folders are empty, so no case waits on a game.
TEST(HostRun, ArgumentsAndStopSignalsEndWithTheirMessageAndStatus)
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
    const std::string empty = folder + "empty";
    const std::string file = folder + "plain-file";
    std::filesystem::create_directories(empty);
    std::ofstream(file) << "not a folder";
    const struct {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"--work '" + empty + "' --frames 2147483648", 2, "--frames 2147483648 is out of range: 1 to 2147483647"},
        {"--work '" + empty + "' --frames -1", 2, "is out of range"},
        {"--work '" + empty + "' --frames ten", 2, "--frames needs a count"},
        {"--work '" + file + "'", 2, "is not a folder"},
        {"--work '" + folder + "missing'", 2, "work folder not found"},
        {"--work '" + empty + "' --bogus", 2, "unknown argument: --bogus"},
        {"--work '" + empty + "' --clock-step 0", 2, "--clock-step needs milliseconds, 1 to 1000"},
        {"--work '" + empty + "' --clock-step 1001", 2, "--clock-step needs milliseconds, 1 to 1000"},
        {"--work '" + empty + "' --frames 2", 1, "did not come up within 2 frames"},
    };
    for (const auto& c : cases) {
        const RunResult result = RunCommand(kHost + " " + c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.arguments << "\n" << result.output;
    }

    // A stop signal during a run as long as the counter allows: the frame ends, the module shuts
    // down, and the host ends by that signal.
    for (const int stop : {SIGINT, SIGTERM}) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            execl(kHost.c_str(), kHost.c_str(), "--work", empty.c_str(), "--frames", "2147483647", nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string output;
        char buffer[4096];
        bool signalled = false;
        ssize_t n = 0;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
            output.append(buffer, static_cast<size_t>(n));
            if (!signalled && output.find("module started") != std::string::npos) {
                kill(child, stop);
                signalled = true;
            }
        }
        close(out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == stop) << stop << "\n" << output;
        EXPECT_NE(output.find("frames, module shut down"), std::string::npos) << output;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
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
        const RunResult result = RunCommand(kHost + " " + run.arguments + " --frames 400 --clock-step 25");
        EXPECT_EQ(result.status, 0) << run.mode << "\n" << result.output;
        EXPECT_NE(result.output.find(std::string("(") + run.mode + " files)"), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("ludrack_host: the game is up"), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("road stage 1 map: map events 4"), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("road stage 2 training: units made 5, actions finished 6, timers fired 3"),
                  std::string::npos)
            << run.mode << "\n" << result.output;
        EXPECT_NE(result.output.find("road stopped: the account login failed"), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("ludrack_host: the game closed its window"), std::string::npos) << run.mode;
        EXPECT_NE(result.output.find("ludrack_host: scene nodes "), std::string::npos) << run.mode;
        // The packed sample carries every pack a normal run opens.
        if (std::string(run.mode) == "packed") {
            EXPECT_EQ(result.output.find("pack open failed"), std::string::npos) << result.output;
        }
    }

    // Pictures that cannot be written fail a run that otherwise went well (a file stands where
    // the folder would be made).
    const std::string blocked = folder + "blocked";
    std::ofstream(blocked) << "a file";
    const RunResult unwritten =
        RunCommand(kHost + " --work '" + packed + "' --frames 250 --capture '" + blocked + "/pictures'");
    EXPECT_EQ(unwritten.status, 6) << unwritten.output;
    EXPECT_NE(unwritten.output.find("the game is up"), std::string::npos) << unwritten.output;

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
