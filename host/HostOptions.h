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
    std::string captureFolder;// where the last frame's pictures are written; empty for none
    int clockStepMs = 0;      // milliseconds the clocks move on per frame; 0 for the real clocks
    bool playInput = false;   // play a player's input sequence once the game is up
    bool help = false;  // print the usage and stop
};

// False with a message in error for anything it cannot take; --help sets help and needs
// nothing else.
bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);
const char* HostUsage();
