#pragma once
// The engine system: start-up and shutdown, the per-frame update (Process) and render (Show),
// the engine timer and the record of what the last render drew.
//
// The system callback handed to system_init is called once, from inside system_init, after the
// system, the camera, the packs and the GUI are usable (GetSystem() is then not null), with
// SYS_NOTIFY_READY. It is the host module's cue to prepare its data.
#include <cstdint>
#include <string>
#include <vector>

#include "types/EngineString.h"
#include "tessaryn_geometry.h"
#include "zeph_math_bridge.h"
#include "zeph_resource.h"

class ScriptManager;

namespace zeph {

class CNode;
class CCamera;
class CSceneManager;

enum SysNotify { SYS_NOTIFY_READY = 1 };

class ISysCallback {
public:
    virtual void OnSystemNotify(int notification) = 0;

protected:
    ~ISysCallback() = default;
};

// Anything that advances with the engine time (motions, effects, animations) registers here.
class ITimeUser {
public:
    virtual void OnTimeAdvance(unsigned int elapsedMs) = 0;

protected:
    ~ITimeUser() = default;
};

// The engine timer: the sum of the frame times given to CSystem::Process since system_init.
class CTimer {
public:
    double getMilliseconds() const { return m_dMilliseconds; }
    void setMilliseconds(double ms) { m_dMilliseconds = ms; }
    void advance(unsigned int ms) { m_dMilliseconds += ms; }

private:
    double m_dMilliseconds = 0;
};
CTimer* GetTimer();

// One node drawn by a render, in drawing order (parents before their children).
struct DrawItem {
    CNode* node;  // valid while the node lives
    int classType;
    Vector3 worldPos;
};
struct DrawRecord {
    uint64_t frame = 0;           // the Show call that made it, counting from 1
    std::vector<DrawItem> items;  // the scene root itself is not listed
    int guiRenderStarted = 0;     // times the GUI's render-started event fired in it
    std::vector<Tessaryn::OverlayItem> overlay;  // what the GUI's geometry buffers drew, in order
};

enum RenderSystemType { RENDER_SYSTEM_NONE = 0, RENDER_SYSTEM_HEADLESS = 1 };
// The render system in use: this layer draws into a record only.
extern RenderSystemType g_eRenderSystemType;

class CSystem {
public:
    struct Settings {
        void* window = nullptr;
        int width = 0;
        int height = 0;
        bool fullScreen = false;
        int syncType = 0;
        String workFolder;
        std::string engineText;
        ScriptManager* scriptManager = nullptr;
        bool looseFiles = false;
        bool verticalSync = false;
    };

    explicit CSystem(const Settings& settings) : m_Settings(settings) {}
    ~CSystem();
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;

    // Advances the engine time by the frame time: the timer, every scene node's Process (all
    // nodes, shown or not; skins advance their animations, effects age), the motion manager and
    // every registered time user.
    void Process(unsigned int elapsedMs);
    // Renders one frame: walks the visible scene from the root; for each visible node calls its
    // callback's OnNodeBeginShow, draws the node when it is still visible, calls OnNodeEndShow,
    // and walks its children only when the node was drawn. Then fires the GUI's render-started
    // event. The result replaces the draw record; the skins drawn fill the scene manager's node
    // visitor.
    void Show();

    const DrawRecord& GetDrawRecord() const { return m_DrawRecord; }
    // The main camera (the one GetCamera gives).
    CCamera* GetMainCamera() const;
    uint64_t GetFrameCount() const { return m_nFrames; }

    // Scenes of their own beside the main one (a minimap render): each has its own root. A sub
    // camera shows one of them through a window of width x height (orthographic cameras: world
    // units); sizes below 1 are refused (null). Destroying a scene also detaches its cameras;
    // whatever is left at system_uninit goes with the system.
    CSceneManager* CreateSubSceneManager();
    void DestroySubSceneManager(CSceneManager* scene);
    CCamera* CreateSubCamera(CSceneManager* scene, unsigned width, unsigned height);
    void DestroySubCamera(CCamera* camera);
    int GetSubSceneCount() const { return static_cast<int>(m_vSubScenes.size()); }
    int GetSubCameraCount() const { return static_cast<int>(m_vSubCameras.size()); }

    void AddTimeUser(ITimeUser* user);
    void RemoveTimeUser(ITimeUser* user);

    // A background load of the file: queued like any other load (the queue holds it until it has
    // finished), reporting to nobody.
    void addBkRes(const char* name);

    void SetResourceCallback(IResourceCallback* callback) { m_pResourceCallback = callback; }
    IResourceCallback* GetResourceCallback() const { return m_pResourceCallback; }

    void SetProfileEnabled(bool on) { m_bProfile = on; }
    bool GetProfileEnabled() const { return m_bProfile; }

    RenderSystemType GetRenderSystemType() const { return g_eRenderSystemType; }

    // Quality switches (recorded, see zeph_switch_record.h): the skins' level of detail, the
    // entities' performance level, free ticking (frames as fast as they come) and the terrain
    // shader with or without clouds.
    void SetSkinLodIndex(uint8_t index);
    uint8_t GetSkinLodIndex() const { return m_uSkinLod; }
    void SetEntityPerfLevel(uint8_t level);
    uint8_t GetEntityPerfLevel() const { return m_uEntityPerfLevel; }
    void freeTick(bool on);
    bool GetFreeTick() const { return m_bFreeTick; }
    void ReloadShaderWithTerrainCloud(bool on);
    bool GetTerrainCloud() const { return m_bTerrainCloud; }

    const Settings& GetSettings() const { return m_Settings; }
    const String& GetWorkFolder() const { return m_Settings.workFolder; }
    ScriptManager* GetScriptManager() const { return m_Settings.scriptManager; }
    bool GetLooseFiles() const { return m_Settings.looseFiles; }
    int GetResetCount() const { return m_nResets; }

private:
    friend bool system_reset(void*, int, int, bool, bool, int);

    Settings m_Settings;
    uint64_t m_nFrames = 0;
    uint64_t m_nShows = 0;
    DrawRecord m_DrawRecord;
    std::vector<ITimeUser*> m_vTimeUsers;
    IResourceCallback* m_pResourceCallback = nullptr;
    bool m_bProfile = false;
    int m_nResets = 0;
    uint8_t m_uSkinLod = 0;
    uint8_t m_uEntityPerfLevel = 0;
    bool m_bFreeTick = false;
    bool m_bTerrainCloud = false;
    std::vector<CSceneManager*> m_vSubScenes;
    std::vector<CCamera*> m_vSubCameras;  // each holds the reference taken at its creation
};

// The system, or null before system_init and after system_uninit.
extern CSystem* g_system;
inline CSystem* GetSystem() { return g_system; }

// A path under the work folder of system_init ("" without a system); a "/" is put between the
// two when the folder does not end in a separator.
std::string WorkPath(const std::string& tail);

// Starts the engine on the window. False (and nothing started) when a system already exists or
// the size is below 1 x 1 pixel. The two last arguments are accepted and kept for nothing.
bool system_init(void* window, int width, int height, bool fullScreen, ISysCallback* callback, int syncType,
                 const String& workFolder, const char* engineText, ScriptManager* scriptManager,
                 bool looseFiles, bool reserved11, int reserved12);
// Re-creates the render device with a new size and mode. False without a system or for a size
// below 1 x 1; the camera and the GUI are left to the caller.
bool system_reset(void* window, int width, int height, bool fullScreen, bool verticalSync, int reserved);
// Ends the engine: the scene is emptied, the packs closed, the GUI and the camera reset.
void system_uninit();

// A measured graphics score. This layer measures nothing and gives a fixed score.
class CGraphicPerformance {
public:
    static constexpr unsigned int kFixedScore = 3000;
    unsigned int Run() { return kFixedScore; }
};

}  // namespace zeph
