/*
 * Holds the single UnitWorld, built on first call, and null-checks its settings loader before use.
 */
#include "units/UnitWorld.h"

UnitWorld& GetUnitWorld()
{
    static UnitWorld world;
    return world;
}

ref_ptr<FileMemStream> LoadUnitIni(const char* name)
{
    UnitWorld::IniLoader loader = GetUnitWorld().loadIni;
    if (!loader || !name) return nullptr;
    return loader(name);
}
