/*
 * Keeps per-role figures from an ini file in memory, such as fog ranges, heights, effect scales
 * and move timing. Load fills one table per figure, keyed by the role number that names each
 * section, and the getters look a role up and fall back to a default for a role without an entry.
 * Distances are stored in the file's units and multiplied by the game's unit scale when asked for.
 * Before a successful Load the tables are empty and every getter works from its default.
 */
#include "Ludrack/map/RoleInfoMgr.h"

#include "Ludrack/world/GameObj.h"
#include "core/LoadIniFile.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "types/MathUtil.h"
#include "units/TextNumbers.h"

namespace {

CRoleInfoMgr* g_pRoleInfoMgr = nullptr;
constexpr int kDefaultMoveFrameLength = 300;

// On a miss the output is left untouched, which is how the getters work: they put the default in
// the variable first and ignore the result.
template <class T>
bool Find(const std::map<int64_t, T>& map, int64_t key, T& out)
{
    auto it = map.find(key);
    if (it == map.end()) return false;
    out = it->second;
    return true;
}

}  // namespace

CRoleInfoMgr* GetRoleInfoMgr()
{
    if (!g_pRoleInfoMgr) g_pRoleInfoMgr = new CRoleInfoMgr();
    return g_pRoleInfoMgr;
}

void DestroyRoleInfoMgr()
{
    // The tables go with the object; the next GetRoleInfoMgr makes an empty one, which needs its
    // own Load.
    delete g_pRoleInfoMgr;
    g_pRoleInfoMgr = nullptr;
}

bool CRoleInfoMgr::Load()
{
    ref_ptr<FileMemStream> file = LoadIniFile("ini/RoleInfo.ini");
    // Returns before the tables are cleared, so a failed reload keeps the previous figures.
    if (!file) return false;
    IniFile ini;
    // Parsing must start at the beginning, wherever the stream's position was left.
    file->Rewind();
    ini.Parse(file.get());

    // Cleared first so that a role removed from the file does not survive a reload.
    m_mapBloodBarHeight.clear();
    m_mapWarFogOpenRange.clear();
    m_mapWarFogOpenRange2.clear();
    m_mapCanSeeHeight.clear();
    m_mapMoveAllFrame.clear();
    m_mapMoveFrameLength.clear();
    m_mapSelectEffectScale.clear();
    m_mapFileSize.clear();
    m_mapCommonEffectScale.clear();

    for (int i = 0; i < ini.GetSectionCount(); ++i) {
        const IniField* section = ini.GetSection(i);
        const int64_t id = ParseInt64(section->GetName().c_str());
        auto intOf = [&](const char* key) { return ParseInt(section->GetValue(key).c_str()); };
        auto floatOf = [&](const char* key) { return ParseFloat(section->GetValue(key).c_str()); };
        // Each section writes to every table, even for a key it lacks, so a getter's default
        // serves only roles with no section at all. If two sections give the same number, the
        // later one wins.
        m_mapBloodBarHeight[id] = intOf("BloodBarHeight");
        m_mapWarFogOpenRange[id] = intOf("WarFogOpenRange");
        m_mapWarFogOpenRange2[id] = intOf("WarFogOpenRange2");
        m_mapCanSeeHeight[id] = intOf("CanSeeHeight");
        m_mapMoveAllFrame[id] = intOf("MoveAllFrame");
        // The run speed divides by the frame length: a role without a usable one runs at the
        // default pace rather than at a speed made up from a division by zero.
        int frameLength = intOf("MoveFrameLength");
        if (frameLength <= 0) {
            LogPrintf(LOG_RES, LOG_ERR, "RoleInfo.ini: role %lld has no MoveFrameLength above 0, %d used",
                      static_cast<long long>(id), kDefaultMoveFrameLength);
            frameLength = kDefaultMoveFrameLength;
        }
        m_mapMoveFrameLength[id] = frameLength;
        m_mapSelectEffectScale[id] = floatOf("SelectEffectScale");
        m_mapCommonEffectScale[id] = floatOf("CommonEffectScale");
        // Read as a whole number and only then turned into a float, unlike the two scales above.
        m_mapFileSize[id] = static_cast<float>(intOf("FileSize"));
    }
    return true;
}

float CRoleInfoMgr::GetWarFogOpenRange(int64_t roleType) const
{
    int range = 0;
    // The day flag selects the table at each call, so switching it takes effect without a reload.
    Find(m_bDay ? m_mapWarFogOpenRange : m_mapWarFogOpenRange2, roleType, range);
    // The scale is applied here and not in Load, so a changed unit scale shows at once: a range of
    // 300 at a scale of 0.5 gives 150.
    return static_cast<float>(range) * CGameObj::Instance()->m_fUnitScale;
}

float CRoleInfoMgr::GetCanSeeHeight(int64_t roleType) const
{
    int height = 0;
    Find(m_mapCanSeeHeight, roleType, height);
    return static_cast<float>(height) * CGameObj::Instance()->m_fUnitScale;
}

float CRoleInfoMgr::GetBloodBarHeight(int64_t roleType) const
{
    // The default is in file units and is scaled like a stored height: at a scale of 0.5 an
    // unknown role gets 50.
    int height = 100;
    Find(m_mapBloodBarHeight, roleType, height);
    return static_cast<float>(height) * CGameObj::Instance()->m_fUnitScale;
}

int CRoleInfoMgr::GetMoveFrameLength(int64_t roleType) const
{
    // The same default that Load puts in place of an unusable value, so the length returned is
    // above 0 for known and unknown roles alike and can serve as a divisor.
    int length = kDefaultMoveFrameLength;
    Find(m_mapMoveFrameLength, roleType, length);
    return length;
}

float CRoleInfoMgr::GetSelectEffectScale(int64_t roleType) const
{
    // An unknown role keeps its effects at their normal size, since a scale of 1 changes nothing.
    float scale = 1.0f;
    Find(m_mapSelectEffectScale, roleType, scale);
    return scale;
}

float CRoleInfoMgr::GetCommonEffectScale(int64_t roleType) const
{
    float scale = 1.0f;
    Find(m_mapCommonEffectScale, roleType, scale);
    return scale;
}

float CRoleInfoMgr::GetFileSize(int64_t roleType) const
{
    float size = 0.0f;
    Find(m_mapFileSize, roleType, size);
    return size;
}

int CRoleInfoMgr::GetMoveAllFrame(int64_t roleType) const
{
    // Unlike the frame length, this count has no positive fallback: callers must expect 0 for an
    // unknown role, and a stored value is returned as the file gave it.
    int frames = 0;
    Find(m_mapMoveAllFrame, roleType, frames);
    return frames;
}
