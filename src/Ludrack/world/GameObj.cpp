/*
 * Builds and tears down the single world object, loads its settings and holds battle frames until
 * they are due. Constructing it registers its message parser and battle sink outside the object,
 * and the destructor takes both back. LoadSettings() later fills the members from ini files and
 * passes values on to the camera, the scripts and the skill managers. Parked frames enter
 * m_dequeRawFrames through QueueFrameMessage() and leave it in arrival order through
 * ProcessQueuedMessages(), which offers them to the parser.
 */
#include "Ludrack/world/GameObj.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "Ludrack/skills/BulletHitProcess.h"
#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/skills/ContinueEffectMgr.h"
#include "Ludrack/view/DebugLines.h"
#include "core/LoadIniFile.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "Ludrack/world/ScriptFuncHolder.h"
#include "Ludrack/world/WorldBattleSink.h"
#include "Ludrack/view/CursorCtrl.h"
#include "fog/WarfogMgr.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SystemEventMgr.h"
#include "types/MathUtil.h"
#include "lobby/LobbyState.h"
#include "network/CMessageParse.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "Ludrack/skills/PunctureHittedProces.h"
#include "Ludrack/skills/SimpleSkillMgr.h"
#include "units/RushHitMgr.h"
#include "Ludrack/skills/SkillEffectHit.h"
#include "Ludrack/skills/SkillHook.h"
#include "Ludrack/skills/SkillRangeMgr.h"
#include "zeph_system.h"

namespace {

CGameObj* s_pGameObj = nullptr;

// The client version from "version.dat", opened relative to the process's current folder.
uint16_t ReadClientVersion()
{
    // A missing file and one that does not begin with a number both give version 0. The number is
    // read as unsigned int and cut to its low 16 bits on return.
    FILE* file = std::fopen("version.dat", "r");
    if (!file) return 0;
    unsigned int version = 0;
    if (std::fscanf(file, "%u", &version) != 1) version = 0;
    std::fclose(file);
    return static_cast<uint16_t>(version);
}

// Settings numbers are read in the classic form whatever locale the start-up switched to.
int IniInt(const IniFile& ini, const char* section, const char* key, const char* fallback)
{
    return ParseInt(ini.GetValueOr(section, key, fallback).c_str());
}

// The fallback is text as well, so a missing key goes through the same parse as a present one:
// "0.01" becomes 0.01f.
float IniFloat(const IniFile& ini, const char* section, const char* key, const char* fallback)
{
    return ParseFloat(ini.GetValueOr(section, key, fallback).c_str());
}

// The ini file parsed, or false (with a log line) when it is missing.
bool LoadSettingsFile(const char* name, IniFile& ini)
{
    ref_ptr<FileMemStream> stream = LoadIniFile(name);
    if (!stream) {
        LogPrintf(LOG_RES, LOG_ERR, "LoadSettings: %s missing, the remaining settings keep their defaults", name);
        return false;
    }
    ini.Parse(stream.get());
    return true;
}

}  // namespace

CGameObj* CGameObj::Instance()
{
    // The pointer is set only once the constructor has returned, so code run by the constructor
    // must not call Instance(): it would start building a second world.
    if (!s_pGameObj) s_pGameObj = new CGameObj();
    return s_pGameObj;
}

void CGameObj::Destroy()
{
    // The pointer is cleared after the delete, so while the destructor runs Exists() is still true
    // and Instance() returns the world being torn down.
    delete s_pGameObj;
    s_pGameObj = nullptr;
}

bool CGameObj::Exists() { return s_pGameObj != nullptr; }

CGameObj::CGameObj() : m_pMsgParse(std::make_unique<CMessageParse>()), m_uClientVersion(ReadClientVersion())
{
    // The registration hands out a bare pointer. The world keeps ownership, which is why the
    // destructor registers null before it frees the parser.
    SetWorldMessageParse(m_pMsgParse.get());
    InstallWorldBattleSink(this);
}

CGameObj::~CGameObj()
{
    // The line node goes before the holder that refers to it. The holder is null when
    // CreateTGrid() was never called.
    ReleaseLineNode(m_pTerrainGrid);
    delete m_pTerrainGrid;
    m_pTerrainGrid = nullptr;
    // The navigation map was given the address of m_RtsMapCallBack, so it is released here, while
    // that member still exists.
    RtsMapDestroy();
    m_mapMoveTarget.clear();
    CHeadTopMgr::DestroyInstance();
    CSkillRangeMgr::DestroyInstance();
    DestroyCursorController();
    DestroyRoleInfoMgr();
    // The projectile processes hand their effects to the fog's vision sources as they go, so
    // they go before the fog manager.
    m_mapBulletHits.clear();
    m_mapPunctures.clear();
    CWarfogMgr::DestroyInstance();
    CLobbyState::Destroy();
    CRushHitMgr::DestroyInstance();
    // 5. The message parser: no wire message may be made for sending once it has gone.
    SetWorldMessageParse(nullptr);
    // The sink was installed with this world's pointer and must not outlive it.
    RemoveWorldBattleSink();
    m_pMsgParse.reset();
    // 6. The hooks and sweeps, then the model maps.
    m_mapHooks.clear();
    m_listSweeps.clear();
    m_mapModel7zPack.clear();
    m_mapModelSound.clear();
}

void CGameObj::QueueFrameMessage(const RawFrameRecord& record)
{
    // The test comes before the push, so the queue never grows past the limit through here: with a
    // limit of 3, a fourth frame is counted as a drop and discarded.
    if (m_dequeRawFrames.size() >= m_nMaxParkedFrames) {
        m_parkedDrops.Drop(m_nMaxParkedFrames);
        return;
    }
    // An accepted frame closes a running burst of drops, so the next refusal counts as the start
    // of a new one.
    m_parkedDrops.EndBurst();
    m_dequeRawFrames.push_back(record);
}

void CGameObj::ClearParkedFrames()
{
    m_dequeRawFrames.clear();
    // The burst is closed with the queue, so drops of the next battle are not added to those of
    // this one.
    m_parkedDrops.EndBurst();
}

void CGameObj::ProcessQueuedMessages(unsigned frameNumber)
{
    while (!m_dequeRawFrames.empty()) {
        // Taken off the queue before decoding: a script handler of the message may release
        // parked frames itself. A deferred frame ran no handler, so putting it back restores
        // the queue exactly.
        const RawFrameRecord record = m_dequeRawFrames.front();
        m_dequeRawFrames.pop_front();
        // False means the frame is not yet due. It returns to the front, and the loop ends there,
        // because later frames must not overtake it.
        if (!m_pMsgParse->ReceiveProtoMessage(record.m_frame, true, frameNumber)) {
            m_dequeRawFrames.push_front(record);
            return;
        }
    }
}

void CGameObj::CreateTGrid()
{
    // The holder is kept between calls and only its content is built again.
    if (!m_pTerrainGrid) m_pTerrainGrid = new LineHolder();
    BuildTerrainGridLine(*m_pTerrainGrid);
}

bool CGameObj::LoadModelMap(const char* file, const char* missingText, std::map<int, String>& out)
{
    ref_ptr<FileMemStream> stream = LoadIniFile(file);
    if (!stream) {
        LogPrintf(LOG_RES, LOG_ERR, "%s", missingText);
        return false;
    }
    // The old entries are cleared only once the file has opened, so a missing file leaves the map
    // as it was.
    out.clear();
    char line[1024];
    while (ReadStreamLine(sizeof line, line, *stream)) {
        std::vector<String> parts;
        String::Split(String(line), "=", parts);
        // Lines without "=" are skipped. In "12=abc" the key is 12 and the value "abc"; when a key
        // occurs twice, the later line wins.
        if (parts.size() < 2) continue;
        // Decimal only: a "0x" key reads as 0, as the standard parser gives it.
        const int key = static_cast<int>(std::strtoll(parts[0].c_str(), nullptr, 10));
        out[key] = parts[1];
    }
    return true;
}

void CGameObj::LoadSettings()
{
    IniFile setup;
    // Each missing file on this path ends the whole load, so the steps below it are skipped too,
    // not just that file's values.
    if (!LoadSettingsFile("ini/GameSetUp.ini", setup)) return;
    m_nGraphicDetail = IniInt(setup, "GameDefinition", "GraphicDetail", "0");

    IniFile system;
    if (!LoadSettingsFile("ini/system.ini", system)) return;
    // The fallbacks here serve a file that lacks the key. When the file itself is missing the
    // member initialisers stand, so the camera offset is 20 in the first case and 0 in the second.
    m_nCameraHeightSwitch = IniInt(system, "Camera", "Switch", "1");
    m_nCameraHeightOffset = IniInt(system, "Camera", "Offset", "20");
    m_nCameraHeightMode = IniInt(system, "Camera", "Mode", "1");
    m_fCameraHeightStep = IniFloat(system, "Camera", "Speed", "0.01");
    const float cameraMin = IniFloat(system, "Camera", "Min", "1500");
    const float cameraMax = IniFloat(system, "Camera", "Max", "1800");
    m_nClientDelay = IniInt(system, "Hero", "ClientDelayTime", "50");
    m_strMinWindow = system.GetValueOr("Hero", "MinWindow", "");
    // Only the value 1 turns this on; 0, 2 or a negative number turns it off.
    m_bTrueFullScreen = IniInt(system, "Hero", "TrueFullscreen", "1") == 1;

    CCameraCtrl* camera = GetCameraCtrl();
    camera->m_fMin = cameraMin;
    camera->m_fMax = cameraMax;
    GetRoleInfoMgr()->Load();
    m_pPhysOper = GetPhysOperGlobal().get();
    // The script functions are registered only if the Lua state already exists at this point;
    // nothing here tries again later.
    if (lua_State* L = SystemEventMgr::Instance()->GetLuaState()) RegisterScriptFunctions(L, GetScriptFuncHolder());
    CSkillRangeMgr::GetInstance()->CreateRangeCircleNodes();
    // The input context belongs to the engine's window, so without an engine the handle keeps its
    // null value.
    if (const zeph::CSystem* engine = zeph::GetSystem()) {
        m_hInputContext = ImmGetContext(static_cast<HWND>(engine->GetSettings().window));
    }

    // The two model maps load in turn, and the simple skills are read only after both have
    // succeeded.
    if (!LoadModelMap("ini/model7z.ini", "load model7z.ini error", m_mapModel7zPack)) return;
    if (!LoadModelMap("ini/model2sound.ini", "load model2sound.ini error", m_mapModelSound)) return;
    CSimpleSkillMgr::GetInstance()->LoadSimpleSkillIni();
}

String CGameObj::GetModel7zPack(int modelId) const
{
    const auto it = m_mapModel7zPack.find(modelId);
    // An unknown model gives an empty string, and the lookup adds no entry to the map.
    return it != m_mapModel7zPack.end() ? it->second : String();
}

String CGameObj::GetModelSound(int modelId) const
{
    const auto it = m_mapModelSound.find(modelId);
    return it != m_mapModelSound.end() ? it->second : String();
}

void CGameObj::ClearFightState()
{
    // Only the fog, the continuing effects and the fighting flag are reset. Parked frames, hooks
    // and projectile processes are not touched here; the frames go with RtsMapDestroy().
    CWarfogMgr::GetInstance()->Clear();
    GetContinueEffectMgr()->Clear();
    m_bFighting = false;
}
