#pragma once
// The few world values the units, the role table and the camera read. The world object and the
// shell own them and install theirs at start-up; until then the defaults below hold, which is
// also what the unit tests run on.
#include <cstdint>

#include "core/types/EngineString.h"
#include "core/types/Referenced.h"
#include "core/types/Stream.h"
#include "windows.h"

struct UnitWorld {
    // Reads a settings file relative to the game folder ("ini/RoleInfo.ini"); null when missing.
    using IniLoader = ref_ptr<FileMemStream> (*)(const char* name);
    // The fog query at a ground point: 0 off the map, 2 visible, 3 in fog.
    using FogQuery = int (*)(float x, float y);
    // A model's preload file or sound file by role-configuration id; "" when none is listed.
    using ModelFileLookup = String (*)(int configId);

    float unitScale = 0.01f;       // game units to world units
    uint64_t heroId = 0;           // the local hero's unit id; 0 = none
    uint64_t hoveredUnitId = 0;    // the unit under the cursor; 0 = none
    bool looseFiles = false;       // data read from loose files rather than packs
    HWND gameWindow = nullptr;     // the window the camera scrolls at the edges of
    IniLoader loadIni = nullptr;   // null: no settings file is found
    FogQuery fogQuery = nullptr;   // null: no fog state exists
    ModelFileLookup modelPack = nullptr;
    ModelFileLookup modelSound = nullptr;
};

// The module-wide values; main thread only.
UnitWorld& GetUnitWorld();
// Through the installed loader; null when none is installed or the file is missing.
ref_ptr<FileMemStream> LoadUnitIni(const char* name);
