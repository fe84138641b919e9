// The world's navigation map over the map's walkability mask, the units' move targets and their
// jumps.
#include <string>
#include <vector>

#include "Ludrack/map/CurrentTerrain.h"
#include "core/LooseFiles.h"
#include "Ludrack/world/GameObj.h"
#include "units/UnitInfoKeys.h"
#include "core/Log.h"
#include "core/VFile.h"
#include "types/EngineString.h"
#include "types/MathUtil.h"
#include "types/Stream.h"
#include "kqv.h"
#include "units/PlayerMgr.h"
#include "windows.h"
#include "zeph_pack.h"
#include "zeph_path.h"

namespace {

constexpr const char* kDefaultMaskPath = "data/maps/kmrv/navgrid.mask";
constexpr const char* kDefaultMapPackPath = "data/maps/kmrv.q7p";
constexpr int kMaskLineBuffer = 2048;

// The first count blank-separated fields of a mask line, each beginning as a number does; the
// numbers are read in the classic form whatever locale the start-up switched to.
bool MaskFields(const char* line, size_t count, std::vector<std::string>& fields)
{
    // Extra fields are allowed and left for the caller to ignore; too few make the line unusable.
    fields = TokeniseString(line, " \t\r\n");
    if (fields.size() < count) return false;
    for (size_t i = 0; i < count; ++i) {
        const std::string& f = fields[i];
        // One sign and then one point may come before the first digit. For "-.5" digit is 1, the
        // point moves first to 2, and '5' passes; a lone "-" leaves first at 1, past the end, and
        // is refused. What follows the first digit is not checked.
        const size_t digit = (f[0] == '-' || f[0] == '+') ? 1 : 0;
        const bool point = digit < f.size() && f[digit] == '.';
        const size_t first = point ? digit + 1 : digit;
        if (first >= f.size() || f[first] < '0' || f[first] > '9') return false;
    }
    return true;
}

ref_ptr<FileMemStream> ReadMask(const String& maskPath, const String& mapPackPath, bool looseFiles)
{
    if (looseFiles) {
        // The path comes from the map's record or a script.
        std::string inside;
        if (!zeph::NameInsideFolder(GetWorkFolder().c_str(), maskPath.c_str(), inside)) {
            LogPrintf(LOG_MAIN, LOG_ERR, "mask path refused: %s leaves the work folder", maskPath.c_str());
            return nullptr;
        }
        VFile file;
        // A file that cannot be opened gives null without a log line, unlike a refused path.
        if (!file.Open(MakeWorkPath(String(inside.c_str())).c_str(), VFILE_READ)) return nullptr;
        return file.ReadAll();
    }
    // The pack holds the mask under its bare lower-case file name.
    const std::string lower = maskPath.ToLower().c_str();
    // Only a forward slash separates folders here. The default mask path becomes "navgrid.mask".
    const size_t slash = lower.rfind('/');
    const std::string member = slash == std::string::npos ? lower : lower.substr(slash + 1);
    const std::string packPath = mapPackPath.c_str();
    // The pack is named without its extension, so "data/maps/kmrv.q7p" becomes "data/maps/kmrv". A
    // path without ".q7p" makes find return npos, and substr then keeps it whole.
    const std::string pack = packPath.substr(0, packPath.find(".q7p"));
    return zeph::readFromPack(pack.c_str(), member.c_str());
}

}  // namespace

void CGameObj::RtsMapInit()
{
    // Any of the three being set means a map is already held. To change maps, RtsMapDestroy() has
    // to run first, or this call does nothing.
    if (m_pMaskData || m_pMaskData2 || m_pRtsMap) return;
    // The defaults are stored in the members, so they stay in force for later calls until another
    // path is set.
    if (m_strMaskPath.Length() == 0) m_strMaskPath = kDefaultMaskPath;
    if (m_strMapPackPath.Length() == 0) m_strMapPackPath = kDefaultMapPackPath;

    ref_ptr<FileMemStream> mask = ReadMask(m_strMaskPath, m_strMapPackPath, g_bLooseFiles);
    if (!mask) return;

    char line[kMaskLineBuffer];
    std::vector<std::string> fields;
    // The first line carries the five parameters of the mask. Without them nothing can be built,
    // and the world is left with no map.
    if (!ReadStreamLine(kMaskLineBuffer, line, *mask) || !MaskFields(line, 5, fields)) return;
    float params[5] = {};
    for (int i = 0; i < 5; ++i) params[i] = ParseFloat(fields[i]);
    std::vector<SRtsNode> nodes;
    while (ReadStreamLine(kMaskLineBuffer, line, *mask)) {
        // Unlike the first line, a bad node line is only skipped, so blank lines do no harm.
        if (!MaskFields(line, 3, fields)) continue;
        SRtsNode node {};
        node.nColumn = ParseInt(fields[0]);
        node.nRow = ParseInt(fields[1]);
        node.fWalkable = ParseFloat(fields[2]);
        nodes.push_back(node);
    }

    const unsigned count = static_cast<unsigned>(nodes.size());
    // The same data is loaded twice because the map takes two mask objects, and RtsMapDestroy()
    // releases each of them separately.
    IMaskData* first = IMaskData::LoadMaskData(params[0], params[1], params[2], params[3], params[4], nodes.data(), count);
    IMaskData* second = IMaskData::LoadMaskData(params[0], params[1], params[2], params[3], params[4], nodes.data(), count);
    if (!first || !second) {
        // The one that loaded is not kept: the world holds both or neither.
        if (first) first->Release();
        if (second) second->Release();
        return;
    }
    m_pMaskData = first;
    m_pMaskData2 = second;
    // The map works with both masks and the callback member through pointers, so all three must
    // outlive it.
    m_pRtsMap = IRtsMap::CreateRtsMap(m_pMaskData, m_pMaskData2, &m_RtsMapCallBack);
}

void CGameObj::RtsMapDestroy()
{
    // The map goes first because it was created over the two masks. The null tests and resets let
    // this run twice, or with no map at all, in which case it only drops the parked frames.
    if (m_pRtsMap) m_pRtsMap->Release();
    m_pRtsMap = nullptr;
    if (m_pMaskData2) m_pMaskData2->Release();
    m_pMaskData2 = nullptr;
    if (m_pMaskData) m_pMaskData->Release();
    m_pMaskData = nullptr;
    ClearParkedFrames();
}

void CGameObj::SetMoveTarget(uint64_t unitId, float x, float y, float z)
{
    // A new report overwrites the old one and makes a cleared target active again.
    m_mapMoveTarget[unitId] = MoveTarget{true, x, y, z};
}

void CGameObj::ClearMoveTarget(uint64_t unitId)
{
    auto it = m_mapMoveTarget.find(unitId);
    // The entry stays with its last position and is only made inactive; DelMoveTarget() is the
    // call that removes it.
    if (it != m_mapMoveTarget.end()) it->second.m_bActive = false;
}

void CGameObj::AddPlayerJump(uint64_t unitId, float speed, unsigned durationMs)
{
    // A jump still in the map is not restarted, so a second request during it changes nothing.
    if (m_mapJump.count(unitId)) return;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(unitId);
    if (!unit) return;
    const zeph::Vector3& at = unit->GetPos();
    PlayerJump jump;
    // The arc's base is the ground below the unit, not the unit's own z. The reference into the
    // unit stays valid because the ref_ptr holds it for the whole call.
    GetCurrentGroundHeight(at.x, at.y, jump.m_fStartHeight);
    jump.m_fSpeed = speed;
    jump.m_uDurationMs = durationMs;
    jump.m_uStartTime = timeGetTime();
    jump.m_uLastElapsed = 0;
    m_mapJump[unitId] = jump;
    // The flag is set on the unit only after its jump is stored, so the early returns above leave
    // it unchanged.
    unit->SetInfo(kJumpingKey, 1);
}
