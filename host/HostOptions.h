#pragma once
// The host's command line.
#include <string>

struct HostOptions {
    std::string workFolder;
    int frames = 300;
    bool looseFiles = false;
    bool scriptsFromPack = false;
    int width = 1024;
    int height = 768;
    std::string captureFolder;  // empty: no capture
};

// False with a message in error for anything it cannot take.
bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);
const char* HostUsage();
