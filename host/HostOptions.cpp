/*
 * Turns the command line into a HostOptions, or into one error message that main prints with the
 * usage text. ParseHostOptions walks the arguments once from left to right and stops at the first
 * one it cannot take; numbers go through ParseInt and the window size through ParseSize. Options
 * that are not given keep the defaults the caller's struct came with.
 */
#include "HostOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class IntParse { ok, notANumber, outOfRange };

// Writes out only on ok, so a refused number leaves the earlier value standing. A null text, as
// from an option at the end of the line, counts as notANumber.
IntParse ParseInt(const char* text, int low, int high, int& out)
{
    if (!text || !*text) return IntParse::notANumber;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The whole text must be used up: "12ms" stops at the m and is refused.
    if (end == text || *end != '\0') return IntParse::notANumber;
    // Compared while still a long long, before the cast to int could change the value.
    if (errno == ERANGE || value < low || value > high) return IntParse::outOfRange;
    out = static_cast<int>(value);
    return IntParse::ok;
}

bool ParseSize(const char* text, int& width, int& height)
{
    // Splits at the first x: "1024x768" gives "1024" and "768", while "10x20x30" fails because
    // "20x30" is no number.
    const char* x = text ? std::strchr(text, 'x') : nullptr;
    if (!x) return false;
    const std::string w(text, x);
    return ParseInt(w.c_str(), 1, 16384, width) == IntParse::ok && ParseInt(x + 1, 1, 16384, height) == IntParse::ok;
}

}  // namespace

// The defaults in brackets repeat those in HostOptions and must change with them.
const char* HostUsage()
{
    return "usage: ludrack_host --work DIR [--frames N] [--clock-step MS] [--play-input] [--loose] [--pack-scripts]\n"
           "                   [--size WxH] [--capture DIR]\n"
           "  --work DIR       the game's work folder\n"
           "  --frames N       frames to run at most; the run ends sooner when the game closes its window (300)\n"
           "  --clock-step MS  the clocks the game reads start at fixed values and move on MS milliseconds\n"
           "                   per frame (1 to 1000), so a run goes the same way on every machine\n"
           "  --play-input     once the game is up, play a player's first seconds of mouse and keyboard\n"
           "                   input into it, the same frames getting the same input on every run\n"
           "  --loose          read the data files from disk instead of the packs\n"
           "  --pack-scripts   start with main.lua, the start script of the packed scripts\n"
           "  --size WxH       size of the game window (1024x768)\n"
           "  --capture DIR    after the last frame, write its overlay, fog texture and minimap\n"
           "                   as DIR/overlay.png, DIR/fog.png and DIR/minimap.png\n"
           "  --help           print this and exit\n"
           "exit status: 0 the game came up and shut down, 1 it did not come up, 2 bad arguments or work\n"
           "folder, 3 no module, 4 no host window, 5 engineInit failed, 6 the pictures were not written;\n"
           "SIGINT and SIGTERM end the run after the current frame and shut the module down";
}

bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        }
        // Only looked at here; an option that takes it steps i past it.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--work") {
            if (!value || !*value) return error = "--work needs a folder", false;
            options.workFolder = value;
            ++i;
        } else if (arg == "--frames") {
            switch (ParseInt(value, 1, INT_MAX, options.frames)) {
            case IntParse::ok: break;
            case IntParse::outOfRange:
                // value cannot be null here, since ParseInt reports null as notANumber.
                return error = "--frames " + std::string(value) + " is out of range: 1 to " + std::to_string(INT_MAX),
                       false;
            case IntParse::notANumber: return error = "--frames needs a count of 1 or more", false;
            }
            ++i;
        } else if (arg == "--clock-step") {
            // Starts at 1 because a step of 0 stands for the real clocks.
            if (ParseInt(value, 1, 1000, options.clockStepMs) != IntParse::ok)
                return error = "--clock-step needs milliseconds, 1 to 1000", false;
            ++i;
        } else if (arg == "--size") {
            if (!ParseSize(value, options.width, options.height))
                return error = "--size needs WIDTHxHEIGHT, each 1 to 16384", false;
            ++i;
        } else if (arg == "--capture") {
            if (!value || !*value) return error = "--capture needs a folder", false;
            options.captureFolder = value;
            ++i;
        } else if (arg == "--play-input") {
            options.playInput = true;
        } else if (arg == "--loose") {
            options.looseFiles = true;
        } else if (arg == "--pack-scripts") {
            options.scriptsFromPack = true;
        } else {
            return error = "unknown argument: " + arg, false;
        }
    }
    // Checked after the loop, so --work may stand anywhere; --help has already returned by then.
    if (options.workFolder.empty()) return error = "no work folder given (--work DIR)", false;
    return true;
}
