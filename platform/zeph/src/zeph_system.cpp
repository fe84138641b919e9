#include "zeph_system.h"
#include "tessaryn_image.h"

#include <algorithm>

#include "tessaryn_gui.h"
#include "zeph_camera.h"
#include "zeph_effect.h"
#include "zeph_animation.h"
#include "zeph_log.h"
#include "zeph_mesh.h"
#include "zeph_motion.h"
#include "zeph_node.h"
#include "zeph_switch_record.h"
#include "zeph_pack.h"
#include "zeph_role.h"
#include "zeph_scene.h"
#include "zeph_skin.h"
#include "zeph_sound.h"
#include "zeph_terrain.h"
#include "zeph_texture.h"

namespace zeph {

CSystem* g_system = nullptr;
RenderSystemType g_eRenderSystemType = RENDER_SYSTEM_HEADLESS;

namespace {
// Children are walked through counted copies: a callback may detach or release nodes. The copies
// of every level of a walk share one stack, so that a walk allocates nothing once the stack has
// grown; each level reads its copies by index, since a deeper level may move the storage.
std::vector<ref_ptr<CNode>>& WalkStack()
{
    thread_local std::vector<ref_ptr<CNode>> stack;
    return stack;
}

template <class Visit>
void ForEachChild(CNode* node, Visit&& visit)
{
    std::vector<ref_ptr<CNode>>& stack = WalkStack();
    const size_t first = stack.size();
    for (int i = 0; i < node->GetChildCount(); ++i) stack.emplace_back(node->GetChild(i));
    const size_t last = stack.size();
    for (size_t i = first; i < last; ++i) visit(stack[i].get());
    stack.resize(first);
}

void ProcessTree(CNode* node, unsigned int ms)
{
    node->Process(ms);
    ForEachChild(node, [ms](CNode* child) { ProcessTree(child, ms); });
}

void ShowTree(CNode* node, DrawRecord& record, CNodeVisitor& visitor)
{
    if (!node->IsVisible()) return;
    CNode::CCallback* callback = node->GetCallBack();
    if (callback) callback->OnNodeBeginShow(node);
    const bool drawn = node->IsVisible();
    if (drawn) {
        record.items.push_back({node, node->GetClassType(), node->GetWorldPos()});
        if (dynamic_cast<CSkin*>(node)) visitor.AddSkin(node);
    }
    // Ended before the children begin, so that no node's show brackets nest in another's.
    if (callback) callback->OnNodeEndShow(node);
    if (!drawn) return;
    ForEachChild(node, [&](CNode* child) { ShowTree(child, record, visitor); });
}
}  // namespace

std::string WorkPath(const std::string& tail)
{
    std::string path = g_system ? g_system->GetWorkFolder().c_str() : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + tail;
}

CTimer* GetTimer()
{
    static CTimer timer;
    return &timer;
}

void CSystem::Process(unsigned int elapsedMs)
{
    ++m_nFrames;
    GetTimer()->advance(elapsedMs);
    // A script may have placed the main camera's eye and look-at nodes: the camera takes them.
    if (CCamera* camera = GetMainCamera()) camera->Process();
    // Loads finish first, so that a resource node sees its resource ready in the same frame.
    ProcessResourceLoads();
    FinishTerrainLoads();
    ProcessTree(GetSceneManager(0)->GetRootNode(), elapsedMs);
    GetMotionMgr()->update(elapsedMs);
    const std::vector<ITimeUser*> users = m_vTimeUsers;
    for (ITimeUser* user : users) {
        // A user removed by an earlier one in this frame is skipped.
        if (std::find(m_vTimeUsers.begin(), m_vTimeUsers.end(), user) != m_vTimeUsers.end())
            user->OnTimeAdvance(elapsedMs);
    }
}

void CSystem::Show()
{
    DrawRecord record;
    record.frame = ++m_nShows;
    record.items.reserve(m_DrawRecord.items.size());  // a frame draws about what the last one drew
    CNode* root = GetSceneManager(0)->GetRootNode();
    CNodeVisitor& visitor = *GetSceneManager(0)->GetNodeVisitor();
    visitor.Clear();
    if (root->IsVisible()) ForEachChild(root, [&](CNode* child) { ShowTree(child, record, visitor); });
    // The GUI draws this frame's overlay into its own storage; the last record's storage goes
    // back to the GUI for the next frame, so that neither grows anew every frame.
    Tessaryn::System& gui = Tessaryn::System::getSingleton();
    std::vector<Tessaryn::OverlayItem> spare = std::move(m_DrawRecord.overlay);
    spare.clear();
    record.guiRenderStarted = gui.renderFrame();
    gui.swapOverlay(spare);
    record.overlay = std::move(spare);
    m_DrawRecord = std::move(record);
}

CCamera* CSystem::GetMainCamera() const { return GetCamera(); }

void CSystem::SetSkinLodIndex(uint8_t index)
{
    RecordSwitchCall("SetSkinLodIndex", {static_cast<double>(index)});
    m_uSkinLod = index;
}

void CSystem::SetEntityPerfLevel(uint8_t level)
{
    RecordSwitchCall("SetEntityPerfLevel", {static_cast<double>(level)});
    m_uEntityPerfLevel = level;
}

void CSystem::freeTick(bool on)
{
    RecordSwitchCall("freeTick", {on ? 1.0 : 0.0});
    m_bFreeTick = on;
}

void CSystem::ReloadShaderWithTerrainCloud(bool on)
{
    RecordSwitchCall("ReloadShaderWithTerrainCloud", {on ? 1.0 : 0.0});
    m_bTerrainCloud = on;
}

void CSystem::addBkRes(const char* name)
{
    ref_ptr<FileRes> resource(new FileRes(name ? name : "", 0));
    resource->load(nullptr);
}

void CSystem::AddTimeUser(ITimeUser* user)
{
    if (user && std::find(m_vTimeUsers.begin(), m_vTimeUsers.end(), user) == m_vTimeUsers.end())
        m_vTimeUsers.push_back(user);
}

void CSystem::RemoveTimeUser(ITimeUser* user)
{
    m_vTimeUsers.erase(std::remove(m_vTimeUsers.begin(), m_vTimeUsers.end(), user), m_vTimeUsers.end());
}

bool system_init(void* window, int width, int height, bool fullScreen, ISysCallback* callback, int syncType,
                 const String& workFolder, const char* engineText, ScriptManager* scriptManager,
                 bool looseFiles, bool, int)
{
    if (g_system) {
        EngineLog("system_init refused: the system is already running");
        return false;
    }
    if (width < 1 || height < 1) {
        EngineLog("system_init refused: window size %dx%d", width, height);
        return false;
    }
    CSystem::Settings settings;
    settings.window = window;
    settings.width = width;
    settings.height = height;
    settings.fullScreen = fullScreen;
    settings.syncType = syncType;
    settings.workFolder = workFolder;
    settings.engineText = engineText ? engineText : "";
    settings.scriptManager = scriptManager;
    settings.looseFiles = looseFiles;
    g_system = new CSystem(settings);
    GetTimer()->setMilliseconds(0);
    GetCamera()->SetWindow(width, height, GetCamera()->GetNear(), GetCamera()->GetFar(), GetCamera()->GetFovY());
    Tessaryn::System& gui = Tessaryn::System::getSingleton();
    gui.setScriptManager(scriptManager);
    gui.setDisplaySize(static_cast<float>(width), static_cast<float>(height));
    CRoleConfig::loadConfigList();
    if (callback) callback->OnSystemNotify(SYS_NOTIFY_READY);
    return true;
}

bool system_reset(void* window, int width, int height, bool fullScreen, bool verticalSync, int)
{
    if (!g_system) {
        EngineLog("system_reset refused: no system");
        return false;
    }
    if (width < 1 || height < 1) {
        EngineLog("system_reset refused: window size %dx%d", width, height);
        return false;
    }
    CSystem::Settings& s = g_system->m_Settings;
    s.window = window;
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
    s.verticalSync = verticalSync;
    ++g_system->m_nResets;
    return true;
}

void system_uninit()
{
    if (!g_system) return;
    ClearResourceLoads();
    DropTerrainLoads();
    GetSceneManager(0)->Reset();
    GetMotionMgr()->clear();
    ReleaseSoundListener();
    CRoleConfig::clearConfigList();
    GetSkeletonManager()->clear();
    GetAnimDataFactory()->clear();
    GetPathPool()->clear();
    ClearSkeAnimDataCache();
    ClearTextures();
    ClearGpuPrograms();
    Tessaryn::System::getSingleton().reset();
    Tessaryn::ImagesetManager::getSingleton().reset();
    ClosePacks();
    ClearEffectFileCache();
    GetCamera()->Reset();
    delete g_system;
    g_system = nullptr;
}

}  // namespace zeph
