#pragma once
// An engine started on a fresh work folder that is also the module's, settings files written
// into its game folder, a real Lua state on the script-event channel with a recorder function,
// and a clean world, unit registry and tables for every test.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "luaex.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

namespace unitstest {

// Files the role model configuration reads, by name inside "data/engine".
std::map<std::string, std::string>& ModelFiles();
// Reader of ModelFiles() for CRoleModelConfig::Load.
ref_ptr<FileMemStream> ReadModelFile(const char* name);

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A settings file by its name relative to the game folder ("ini/RoleInfo.ini").
    void WriteIni(const std::string& name, const std::string& text) const;
    void RemoveIni(const std::string& name) const;
    // Writes "ani.xml" (and empty path tables) into the work folder's engine data and loads
    // them the way the start-up does.
    void LoadAnimations(const std::string& aniXml) const;
    // Runs Lua code; false on a compile or run error.
    bool Lua(const std::string& code);
    // The entries of the script table "calls", joined by spaces.
    std::string Calls();

    // A registered unit with life, camp and a box of the given half size around (x, y).
    ref_ptr<CPlayer> AddUnit(uint64_t id, float x, float y, float halfSize = 1.0f, int life = 100, int camp = 0);
    // Runs one engine frame of ms milliseconds.
    static void Frame(unsigned int ms);

    lua_State* L = nullptr;
    std::string m_strWork;
};

}  // namespace unitstest
