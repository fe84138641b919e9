/*
 * Holds the one manager of simple skills: it is created on demand, reads its table from an ini
 * file, looks up steps and keeps the delayed ones. Until LoadSimpleSkillIni has filled the table,
 * FindStep logs an error and returns null. Schedule stores the remaining items with references to
 * both units, and UpdateSimpleSkillDelays hands them to RunSimpleSkillItems when due, which may
 * schedule again.
 */
#include "Ludrack/skills/SimpleSkillMgr.h"

#include <algorithm>

#include "core/LoadIniFile.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "win32_time.h"

namespace {

CSimpleSkillMgr* g_pSimpleSkillMgr = nullptr;
constexpr const char* kTableFile = "ini/SimpleSkill.ini";

}  // namespace

CSimpleSkillMgr::CSimpleSkillMgr() : m_Random(timeGetTime()) {}

CSimpleSkillMgr* CSimpleSkillMgr::GetInstance()
{
    if (!g_pSimpleSkillMgr) g_pSimpleSkillMgr = new CSimpleSkillMgr();
    return g_pSimpleSkillMgr;
}

bool CSimpleSkillMgr::Exists() { return g_pSimpleSkillMgr != nullptr; }

void CSimpleSkillMgr::DestroyInstance()
{
    delete g_pSimpleSkillMgr;
    // Reset so that Exists answers false and a later GetInstance builds a new manager instead of
    // returning a deleted one.
    g_pSimpleSkillMgr = nullptr;
}

bool CSimpleSkillMgr::LoadSimpleSkillIni()
{
    ref_ptr<FileMemStream> file = LoadIniFile(kTableFile);
    if (!file) {
        LogPrintf(LOG_RES, LOG_ERR, "LoadIniFile file error %s", kTableFile);
        return false;
    }
    IniFile ini;
    file->Rewind();
    ini.Parse(file.get());
    ReadSimpleSkillTable(ini, m_mapSkills);
    return true;
}

const SimpleSkillStep* CSimpleSkillMgr::FindStep(uint32_t skill, int32_t step) const
{
    const auto found = m_mapSkills.find(skill);
    if (found == m_mapSkills.end()) {
        LogPrintf(LOG_MAIN, LOG_ERR, "no this skill id %u config", skill);
        return nullptr;
    }
    const auto item = found->second.find(step);
    if (item == found->second.end()) {
        LogPrintf(LOG_MAIN, LOG_ERR, "no this skill id %u step %d config", skill, step);
        return nullptr;
    }
    return &item->second;
}

void CSimpleSkillMgr::Schedule(CPlayer* caster, CPlayer* target, uint32_t delay,
                               const std::vector<SimpleSkillItem>& items, size_t first)
{
    SimpleSkillPendingStep pending;
    pending.start = timeGetTime();
    pending.delay = delay;
    pending.caster = caster;
    pending.target = target;
    // The items are copied, so a waiting step does not depend on the table. A delay that is the
    // last of 3 items gives first = 3 and an empty list, which is dropped when due.
    pending.items.assign(items.begin() + static_cast<std::ptrdiff_t>(std::min(first, items.size())), items.end());
    m_vPending.push_back(std::move(pending));
}

void CSimpleSkillMgr::UpdateSimpleSkillDelays()
{
    const uint32_t now = timeGetTime();
    // The due steps leave the list before any of them runs: a step they schedule is appended
    // to the list and waits for a later pass, and the list is never walked while it grows.
    std::vector<SimpleSkillPendingStep> due;
    std::vector<SimpleSkillPendingStep> waiting;
    for (SimpleSkillPendingStep& pending : m_vPending) {
        // The unsigned difference stays right when timeGetTime wraps: start 0xFFFFFFF0 and now
        // 0x10 give 32 ms.
        if (now - pending.start >= pending.delay)
            due.push_back(std::move(pending));
        else
            waiting.push_back(std::move(pending));
    }
    m_vPending = std::move(waiting);
    for (const SimpleSkillPendingStep& step : due) RunSimpleSkillItems(step.caster.get(), step.target.get(), step.items);
}
