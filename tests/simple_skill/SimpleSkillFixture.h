#pragma once
// The engine on a fresh work folder (loose files) with a driven clock, a small effect table and
// two sound files, a skill table written by the test, and units that record the actions given
// to them, standing on the ground with the sockets the table names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "units/Player.h"
#include "Ludrack/skills/SimpleSkillMgr.h"
#include "windows.h"
#include "zeph.h"

namespace simpleskilltest {

class RecordingUnit : public CPlayer {
public:
    void DoAction(const std::vector<ActionQueueItem>& actions) override { m_vGiven.push_back(actions); }
    std::vector<std::vector<ActionQueueItem>> m_vGiven;

protected:
    ~RecordingUnit() override = default;
};

class SimpleSkillTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "ini/SimpleSkill.ini" and loads it into the manager.
    void LoadTable(const std::string& text);
    // A registered unit at (x, y) with sockets "v_hit" (1 up), "v_mark" (2 up) and
    // "v_l_weapon" (0.5 left, 1 up).
    ref_ptr<RecordingUnit> AddUnit(uint64_t id, float x, float y, int camp, int life = 100);
    // Effects below the node (direct children), by their table name.
    static std::vector<zeph::CEffect*> EffectsUnder(zeph::CNode* node, const char* name = nullptr);
    static void Frame(unsigned int ms);

    CSimpleSkillMgr* m_pMgr = nullptr;
    std::string m_strWork;
    static DWORD s_uNow;
};

}  // namespace simpleskilltest
