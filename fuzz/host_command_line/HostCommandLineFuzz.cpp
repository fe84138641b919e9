// The host's command line: the input is the arguments, separated by zero bytes (at most 64),
// read by the host's option parser.
// Oracle (besides the harness's): accepted options are within the ranges the host promises.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHarness.h"
#include "HostOptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    std::vector<std::string> args{"ludrack_host"};
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= text.size() && args.size() < 65;) {
        const size_t end = text.find('\0', start);
        args.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    HostOptions options;
    std::string error;
    if (ParseHostOptions(static_cast<int>(args.size()), argv.data(), options, error)) {
        if (!options.help) {
            fuzz::Check(!options.workFolder.empty(), "an accepted command line names a work folder");
            fuzz::Check(options.frames >= 1, "an accepted frame count is 1 or more");
            fuzz::Check(options.width >= 1 && options.width <= 16384 && options.height >= 1 && options.height <= 16384,
                        "an accepted size is 1 to 16384 each way");
        }
    } else {
        fuzz::Check(!error.empty(), "a refused command line says why");
    }
    fuzz::Check(HostUsage() != nullptr, "the host has its usage");
    return 0;
}
