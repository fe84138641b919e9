#pragma once
// The game-world object: the world's settings, its battle clock, its light fades, the model
// lookup tables and the flags the scripts switch. One instance for the module, created on first
// use and deleted by the engine shutdown. Main thread only.
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/DropBurstLog.h"
#include "core/Log.h"
#include "types/Colour.h"
#include "types/EngineString.h"
#include "types/MathTypes.h"
#include "types/Referenced.h"
#include "Ludrack/world/RtsMapCallBack.h"
#include "network/RawFrameRecord.h"
#include "physics/PhysOper.h"
#include "windows.h"

class CBulletHitProcess;
class CMessageParse;
class CSkillEffectHit;
class CSkillHook;
class CPunctureHittedProces;
struct LineHolder;

namespace zeph {
class CNode;
}

namespace Tessaryn {
struct EventArgs;
}
class CMessageParse;
class IMaskData;
class IRtsMap;

// Where the navigation library last reported a walking unit, in world units; the unit glides
// toward it while active.
struct MoveTarget {
    bool m_bActive = false;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
};

// What the scripts ask of a hook: it flies from the unit toward the target and back. The name
// and the second point are part of the request but do not shape the hook.
struct CatchEffectRequest {
    String m_strName;
    zeph::Vector3 m_vTarget;
    zeph::Vector3 m_vSecond;
    uint64_t m_nUnitId = 0;
    float m_fSpeedOut = 0.0f;
    float m_fLength = 0.0f;
    float m_fSpeedBack = 0.0f;
};

// What the scripts ask of a hit sweep from a unit's tail toward the end point. The second point
// is part of the request but does not shape the sweep.
struct EffectHitRequest {
    String m_strName;
    float m_fStep = 0.0f;  // segment length
    zeph::Vector3 m_vEnd;
    zeph::Vector3 m_vSecond;
    uint64_t m_nUnitId = 0;
    float m_fSpeed = 0.0f;
    float m_fLength = 0.0f;
    int m_nTag = 0;
    bool m_bVision = false;
    int m_nCampFilter = 0;
    float m_fMargin = 0.0f;
};

// A unit's jump: an arc of the initial vertical speed over the ground height where it started.
struct PlayerJump {
    float m_fStartHeight = 0.0f;
    float m_fSpeed = 0.0f;         // world units per second
    uint32_t m_uDurationMs = 0;
    uint32_t m_uStartTime = 0;     // timeGetTime
    uint32_t m_uLastElapsed = 0;   // ms since the start at the last evaluated frame
};

// A colour fade of the ambient or the directional light, on the engine timer's milliseconds.
struct LightFade {
    zeph::ColourValue m_Target{0, 0, 0, 0};
    zeph::ColourValue m_Start{0, 0, 0, 0};
    double m_dStartTime = 0.0;
    double m_dEndTime = 0.0;
    zeph::Vector3 m_vDirection{0, 0, 0};  // directional light only
    bool m_bActive = false;
};

class CGameObj {
public:
    static CGameObj* Instance();
    // Engine shutdown: deletes the world; the next Instance() makes a fresh one.
    static void Destroy();
    // Whether the world exists, without creating it.
    static bool Exists();

    CGameObj(const CGameObj&) = delete;
    CGameObj& operator=(const CGameObj&) = delete;

    // Reads "ini/GameSetUp.ini", "ini/system.ini", "ini/model7z.ini" and "ini/model2sound.ini"
    // and hands the settings on. Called once by the deferred initialisation.
    void LoadSettings();

    // Per frame, from the main tick.
    void UpdateWorld();
    // Per frame, after UpdateWorld: unit motion toward move targets and jumps.
    void UpdateRoleMotion();
    // The GUI's render-started handler; false while there is no ready terrain or fog state.
    bool OnRenderStarted(const Tessaryn::EventArgs& args);

    String GetModel7zPack(int modelId) const;
    String GetModelSound(int modelId) const;
    std::string GetClockText() const { return m_strClockText; }
    void ClearFightState();
    void SetMapPackPath(const String& path) { m_strMapPackPath = path; }

    // The navigation map over the mask of the map being played; nothing when one exists or the
    // mask cannot be read.
    void RtsMapInit();
    // Releases the navigation map, then the second and the first mask data, and drops the
    // parked frames: they belong to the battle that ends with the map.
    void RtsMapDestroy();

    // Move targets and jumps (the per-frame step is UpdateRoleMotion).
    void SetMoveTarget(uint64_t unitId, float x, float y, float z);
    void ClearMoveTarget(uint64_t unitId);
    void DelMoveTarget(uint64_t unitId) { m_mapMoveTarget.erase(unitId); }
    void AddPlayerJump(uint64_t unitId, float speed, unsigned durationMs);

    // Parks a battle frame until the navigation library announces its lock-step frame. A full
    // queue refuses the frame, so that a server that never announces the frame cannot grow it
    // without end; a burst of refused frames is logged once at its start and once at its end.
    void QueueFrameMessage(const RawFrameRecord& record);
    // Drops every parked frame (they belong to the battle that ends).
    void ClearParkedFrames();
    // Hands the parked frames, oldest first, to the parser with the gate on and this frame
    // number; stops at the first one not yet due, which stays parked with all behind it.
    void ProcessQueuedMessages(unsigned frameNumber);
    // An effect stretched from the start point to the end point raised by 50; an unknown name
    // makes nothing.
    void AddZoomEffect(const char* effectName, float x1, float y1, float z1, float x2, float y2, float z2);
    // Swaps the shadow program of every entity material below the node for its low-detail
    // form (toLow) or back.
    void SwapShadowShader(zeph::CNode* node, bool toLow);
    // Builds the terrain grid again (the holder is made on first use).
    void CreateTGrid();

    // Skill effect holders, reached by the effect and hit-process script globals
    // ("CatchEffectTest", "CatchEffectSetGoBack", "CatchEffectStop", "EffectHittedSetValue"),
    // whose bindings join with that family.
    // 1 when a hook started; -1 when the unit is missing or the hook could not start. The unit's
    // running hooks are sent back first.
    int StartCatchEffect(const CatchEffectRequest& request);
    void SetCatchEffectGoBack(uint64_t unitId);
    // Does nothing: the world keeps no catch links of its own; hooks stop by going back.
    void StopCatchEffect(uint64_t unitId, int keep, uint64_t otherId);
    // The index of the new sweep in the sweep list; -1 when the unit is missing, has neither a
    // "v_tail" nor a "v_pelvis" socket, or the sweep could not start.
    int EffectHittedSetValue(const EffectHitRequest& request);

    // Mode 1 opens the fog cell at (x, y) for good (once per point), mode 0 closes a point opened
    // so; other modes, and any mode while no map's fog exists, do nothing.
    void SetMapOpenFogPoint(float x, float y, int mode);

    // Projectile hit boxes (the script global "BulletEffectHittedSetValue" calls this once the
    // effect globals are bound): 1 when the process started and joined the unit's list, else -1.
    int AddBulletHit(uint64_t unitId, zeph::CNode* effect, int boxKey, int kept1, float boxHalfWidth, float keptFloat,
                     int kept2, int kept3);
    // Every projectile hit process of the unit stops; they leave on the next frame
    // ("DelBulletEffect").
    void DelBulletEffect(uint64_t unitId);
    // Piercing projectiles ("PunctureEffectHittedSetValue"): -1 without the owner or when the
    // process refuses its values; else the number of punctures minus 1.
    int AddPunctureHit(uint64_t ownerId, int tag1, int tag2, const String& effectName, float step, float boxHalfWidth,
                       const zeph::Vector3& start);
    // "PunctureEffectHittedRemove" and the navigation callback's stop of type 20.
    void RemovePunctureHit(uint64_t unitId);
    void UpdatePunctureOwner(uint64_t unitId, float x, float y, float z);

    void ChangeSkyLight(float alpha, float red, float green, float blue, double durationMs);
    void ChangeDirLight(float alpha, float red, float green, float blue, float dx, float dy, float dz,
                        double durationMs);

    // Members in the world's own order; the holders of subsystems that join later are marked.
    std::map<uint64_t, MoveTarget> m_mapMoveTarget;  // unit id -> last reported position
    std::map<uint64_t, PlayerJump> m_mapJump;
    bool m_bShowMousePos = false;
    int m_nCameraHeightSwitch = 1;
    int m_nCameraHeightOffset = 0;
    int m_nCameraHeightMode = 0;
    float m_fFollowHeight = 0.0f;
    float m_fCameraHeightStep = 0.0f;
    uint32_t m_uTargetingValue[2] = {0, 0};
    std::list<uint64_t> m_listSelectedUnits;
    bool m_bShowBlood = true;
    uint64_t m_uControlledUnitId = 0;
    std::map<uint64_t, std::list<ref_ptr<CSkillHook>>> m_mapHooks;  // owner unit id -> its hooks
    std::list<ref_ptr<CSkillEffectHit>> m_listSweeps;
    std::map<uint64_t, std::list<ref_ptr<CBulletHitProcess>>> m_mapBulletHits;
    std::map<uint64_t, ref_ptr<CPunctureHittedProces>> m_mapPunctures;
    std::string m_strClockText;
    int m_nDrawHitBox = 0;
    HIMC m_hInputContext = nullptr;
    int m_nStartedGameTime = 0;
    uint32_t m_uBattleClock = 0;  // battle frame number x 50
    int m_nUmpireFlag = 0;
    bool m_bClickRangeEffect = false;
    ref_ptr<zeph::CPhysOper> m_pPhysOper;
    std::deque<RawFrameRecord> m_dequeRawFrames;  // parked lock-step frames, arrival order
    size_t m_nMaxParkedFrames = kDefaultOutsideBound;  // a setting: about 4 MiB of parked frames
    DropBurstLog m_parkedDrops{LOG_NETWORK, "parked battle frames", "new frames are dropped"};
    uint32_t m_uServerTick = 0;
    uint32_t m_uTickSendTime = 0;
    int m_nClientDelay = 0;
    uint32_t m_uPauseStamp = 0;
    uint32_t m_uClockStart = 0;
    bool m_bClockPaused = false;
    std::unique_ptr<CMessageParse> m_pMsgParse;
    String m_strMaskPath;
    String m_strMapPackPath;
    IRtsMap* m_pRtsMap = nullptr;
    IMaskData* m_pMaskData = nullptr;
    IMaskData* m_pMaskData2 = nullptr;
    CRtsMapCallBack m_RtsMapCallBack;
    int m_nGraphicDetail = 1;
    String m_strMinWindow;
    bool m_bClipArmed = false;
    bool m_bTrueFullScreen = true;
    LightFade m_AmbientFade;
    LightFade m_DirLightFade;
    std::list<std::pair<float, float>> m_listOpenFogCells;
    uint16_t m_uClientVersion = 0;
    float m_fUnitScale = 0.01f;
    LineHolder* m_pTerrainGrid = nullptr;  // owned; made by CreateTGrid
    bool m_bAIGame = false;
    std::map<int, String> m_mapModel7zPack;
    std::map<int, String> m_mapModelSound;
    bool m_bFighting = false;
    bool m_bWebLogin = false;
    bool m_bHitBoxRender = false;

private:
    CGameObj();
    ~CGameObj();

    void UpdateClockText();
    void UpdateBulletHits();
    void UpdatePunctures();
    void UpdateLightFades();
    void UpdateCameraHeight();
    // The frame's hook and sweep steps (frame time in ms).
    void UpdateHooks(double elapsedMs);
    void UpdateSweeps(double elapsedMs);
    // Every unit's world bounding box as a box line under the scene root.
    void DrawUnitBoxes();
    // The overlay's debug views (GameObjOverlay.cpp).
    void DrawMousePos();
    void DrawHitBoxOverlay();
    // Fills the map from a "number=name" file; false (and a log line) when it is missing.
    static bool LoadModelMap(const char* file, const char* missingText, std::map<int, String>& out);
};
