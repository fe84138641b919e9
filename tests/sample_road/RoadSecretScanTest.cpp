// The sample's road, run as the run command runs it (login, lobby, two battles) with session
// values the test chose, leaves none of its secrets in any output: the files the module wrote
// in its work folder (its log, and the crash report and dump of a crash after the last frame),
// the log datagrams, and the host's standard output and error. Each secret is searched in every
// form SecretForms makes of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "LogDatagramListener.h"
#include "SecretForms.h"
#include "peers/TestBattleServer.h"
#include "support/LoopbackSockets.h"

namespace {

namespace fs = std::filesystem;
using secretscan::SecretForm;

// The uin the test servers are told to give; its top bit is set, so that a signed print of it
// would show too.
constexpr uint32_t kUin = 0xC3A5E71Du;
// The sample's login script types the password wrong first, then right.
constexpr char kPassword[] = "sample-pass";
constexpr char kMistypedPassword[] = "sample-pas";

struct Secret {
    std::string name;
    std::vector<SecretForm> forms;
};

struct Output {
    std::string name;
    std::string bytes;
};

bool SameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::is_regular_file(b, ec) && fs::file_size(a, ec) == fs::file_size(b, ec) &&
           gctest::ReadWholeFile(a) == gctest::ReadWholeFile(b);
}

// Every file of the work folder but the sample's own, copied unchanged (its scripts hold the
// password as the player types it).
std::vector<Output> FilesTheRunLeft(const fs::path& work, const fs::path& sample)
{
    std::vector<Output> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(work, ec)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), work);
        if (SameFile(entry.path(), sample / relative)) continue;
        files.push_back({relative.string(), gctest::ReadWholeFile(entry.path())});
    }
    return files;
}

std::string Around(const std::string& bytes, size_t at, size_t length)
{
    const size_t from = at < 40 ? 0 : at - 40;
    std::string text = bytes.substr(from, length + 80);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '.';
    return text;
}

}  // namespace

TEST(RoadSecretScan, NoSecretInTheFilesDatagramsStreamsOrCrashReportOfTheRoad)
{
    // Port 2323 is the same for every host on the machine: a network of the test's own keeps
    // the datagrams of other runs out (and this run's in).
    if (!secretscan::TakePrivateLoopback())
        std::fprintf(stderr, "no private network here: listening on the shared loopback\n");
    secretscan::LogDatagramListener datagrams;
    ASSERT_TRUE(datagrams.Listening()) << "UDP 127.0.0.1:2323 is taken by another log listener";

    const fs::path runDir = fs::path(GC_BINARY_DIR) / "secret-scan";
    std::error_code ec;
    fs::remove_all(runDir, ec);
    fs::create_directories(runDir);
    const std::string uin = "--uin " + std::to_string(kUin);
    const std::string command = "GC_SKIP_SETUP=1 GC_SKIP_BUILD=1 GC_BUILD_DIR='" GC_BINARY_DIR "' GC_RUN_DIR='" +
                                runDir.string() + "' GC_ACCOUNT_SERVER_ARGS='" + uin + "' GC_BATTLE_SERVER_ARGS='" +
                                uin + "' bash '" GC_SOURCE_DIR "/scripts/run' --crash-at-end >'" +
                                (runDir / "run.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    datagrams.Stop();

    // The road was played with the uin: both battles' connect records carried the check value
    // the battle server derives from it and the user id it names.
    const std::string run = gctest::ReadWholeFile(runDir / "run.txt");
    const std::string streams = gctest::ReadWholeFile(runDir / "sample-run.txt");
    ASSERT_NE(streams.find("road summary: the whole road played"), std::string::npos) << "status " << status << "\n"
                                                                                      << run;
    const std::regex connect("connect record of user ([0-9]+), check right");
    const auto battles = std::distance(std::sregex_iterator(run.begin(), run.end(), connect), std::sregex_iterator());
    ASSERT_EQ(battles, 2) << run;
    std::smatch first;
    std::regex_search(run, first, connect);
    const uint32_t userId = static_cast<uint32_t>(std::stoul(first[1].str()));

    const fs::path work = runDir / "sample-packed";
    std::vector<Output> outputs = FilesTheRunLeft(work, fs::path(GC_SOURCE_DIR) / "data/sample");
    auto has = [&](const std::string& prefix) {
        for (const Output& output : outputs)
            if (output.name.rfind(prefix, 0) == 0 && !output.bytes.empty()) return true;
        return false;
    };
    ASSERT_TRUE(has("log/kvl.log")) << "the module's log file";
    ASSERT_TRUE(has("Dump/ERRORLOG ")) << "the crash report\n" << streams;
    ASSERT_TRUE(has("Dump/CRASH ")) << "the crash dump";
    ASSERT_GT(datagrams.Count(), 0u);
    outputs.push_back({"the log datagrams", datagrams.Received()});
    outputs.push_back({"the host's standard output and error", streams});
    // The sample's script is what the player types: the test's passwords must be the ones in it.
    const std::string script = gctest::ReadWholeFile(fs::path(GC_SOURCE_DIR) / "data/sample/road_lobby.lua");
    for (const char* password : {kPassword, kMistypedPassword})
        ASSERT_NE(script.find(std::string("\"") + password + "\""), std::string::npos) << password;

    const std::vector<Secret> secrets = {
        {"the password", secretscan::TextForms(kPassword)},
        {"the mistyped password", secretscan::TextForms(kMistypedPassword)},
        {"the uin (the login value)", secretscan::NumberForms(kUin)},
        {"the check value", secretscan::NumberForms(battlepeer::SessionCheckValue(userId, kUin))},
        {"the re-key value", secretscan::NumberForms(battlepeer::SessionRekeyValue(userId, kUin))},
    };
    for (const Output& output : outputs)
        for (const Secret& secret : secrets)
            for (const SecretForm& form : secret.forms) {
                const size_t at = output.bytes.find(form.bytes);
                EXPECT_EQ(at, std::string::npos) << secret.name << " as " << form.name << " in " << output.name
                                                 << ": " << Around(output.bytes, at, form.bytes.size());
            }
}
