// Sub scenes and their cameras, and what a render-target texture draws of them: a top view of
// the terrain for the minimap, made from the height map without any real rasteriser.
#include <algorithm>
#include <cmath>

#include "zeph_camera.h"
#include "zeph_log.h"
#include "zeph_scene.h"
#include "zeph_system.h"
#include "zeph_terrain.h"
#include "zeph_texture.h"

namespace zeph {

CSystem::~CSystem()
{
    // Each camera loses the one reference CreateSubCamera took for it; the sub scenes are owned
    // outright and are deleted.
    for (CCamera* camera : m_vSubCameras) camera->unref();
    for (CSceneManager* scene : m_vSubScenes) delete scene;
}

CSceneManager* CSystem::CreateSubSceneManager()
{
    m_vSubScenes.push_back(new CSceneManager());
    return m_vSubScenes.back();
}

void CSystem::DestroySubSceneManager(CSceneManager* scene)
{
    // The pointer is only compared, not followed, so null or a scene already destroyed is ignored.
    auto it = std::find(m_vSubScenes.begin(), m_vSubScenes.end(), scene);
    if (it == m_vSubScenes.end()) return;
    // Cameras outlive their scene, so those looking at it are cut loose before the delete;
    // CRenderTarget::update then draws scene 0 for them.
    for (CCamera* camera : m_vSubCameras)
        if (camera->GetScene() == scene) camera->SetScene(nullptr);
    m_vSubScenes.erase(it);
    delete scene;
}

CCamera* CSystem::CreateSubCamera(CSceneManager* scene, unsigned width, unsigned height)
{
    if (std::find(m_vSubScenes.begin(), m_vSubScenes.end(), scene) == m_vSubScenes.end()) {
        EngineLog("sub camera refused: not a sub scene");
        return nullptr;
    }
    ref_ptr<CCamera> camera(new CCamera());
    // The size is bounded before the casts, since a large unsigned value would not fit an int.
    if (width > 1000000u || height > 1000000u ||
        !camera->SetWindow(static_cast<int>(width), static_cast<int>(height), camera->GetNear(), camera->GetFar(),
                           camera->GetFovY()))
        return nullptr;
    camera->SetScene(scene);
    // m_vSubCameras holds plain pointers, so this reference keeps the camera alive once the local
    // ref_ptr ends; DestroySubCamera or the destructor gives it back.
    camera->ref();
    m_vSubCameras.push_back(camera.get());
    return camera.get();
}

void CSystem::DestroySubCamera(CCamera* camera)
{
    auto it = std::find(m_vSubCameras.begin(), m_vSubCameras.end(), camera);
    if (it == m_vSubCameras.end()) return;
    m_vSubCameras.erase(it);
    camera->unref();
}

namespace {

struct SceneView {
    std::vector<const CTerrain*> terrains;
    std::vector<AxisAlignedBox> boxes;  // visible boxed nodes other than the terrains
};

// Walks the tree with its own stack. Children are popped from the end, so later siblings come
// first, also in the list of terrains.
SceneView CollectView(const CNode* root)
{
    SceneView view;
    std::vector<const CNode*> stack{root};
    while (!stack.empty()) {
        const CNode* node = stack.back();
        stack.pop_back();
        // A hidden node takes its whole subtree out of view, as its children are not pushed.
        if (!node->IsVisible()) continue;
        if (node->GetClassType() == CTerrain::kClassType) {
            view.terrains.push_back(static_cast<const CTerrain*>(node));
        } else if (node != root) {
            const AxisAlignedBox box = node->GetWorldBoundingBox();
            if (box.isFinite()) view.boxes.push_back(box);
        }
        for (int i = 0; i < node->GetChildCount(); ++i) stack.push_back(node->GetChild(i));
    }
    return view;
}

// Where the ray meets the ground of the height map: a few steps of "go down to the height
// under the current point", enough for the gentle grounds a top view sees.
bool GroundHit(const CHeightMap& map, const Ray& ray, Vector3& hit)
{
    // The division below needs a z that is not near zero, so only a ray that clearly goes down is
    // followed; the negated test also refuses NaN.
    if (!(ray.direction.z < -1e-4f)) return false;
    Vector3 p = ray.origin;
    for (int i = 0; i < 8; ++i) {
        // With the point at z 100, ground at 20 and direction z -0.8, t is 80 / 0.8 = 100 and the
        // point drops to z 20. The ground there may differ, so the next round corrects it, upwards
        // when t is negative.
        const float t = (p.z - map.GetHeight(p.x, p.y)) / -ray.direction.z;
        p = p + ray.direction * t;
    }
    const float x0 = map.GetOriginX(), y0 = map.GetOriginY();
    // GetHeight repeats the border height outside the map, so a point out there looks like ground
    // and has to be refused here.
    if (p.x < x0 || p.y < y0 || p.x > x0 + map.GetSpanX() || p.y > y0 + map.GetSpanY()) return false;
    hit = p;
    return true;
}

uint32_t GroundColour(const CHeightMap& map, const Vector3& p, bool covered)
{
    const float lo = map.GetLowestHeight(), hi = map.GetHighestHeight();
    // A flat map has no range to divide by and takes the middle level, giving grey 80 + 75 = 155.
    const float level = hi > lo ? (p.z - lo) / (hi - lo) : 0.5f;
    const uint16_t bits = map.GetData(p.x, p.y);
    if (bits & 0x80) return 0xFF2050A0u;
    int grey = 80 + static_cast<int>(level * 150.0f);
    // The two darkenings add up: 155 becomes 77 for a wall cell, and 51 when a box covers it too.
    if (bits & 0x40) grey /= 2;
    if (covered) grey = grey * 2 / 3;
    const uint32_t g = static_cast<uint32_t>(std::clamp(grey, 0, 255));
    return 0xFF000000u | (g << 16) | (std::min<uint32_t>(255u, g + 20) << 8) | g;
}

bool Covered(const SceneView& view, const Vector3& p)
{
    for (const AxisAlignedBox& box : view.boxes) {
        const Vector3& a = box.getMinimum();
        const Vector3& b = box.getMaximum();
        if (p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y) return true;
    }
    return false;
}

}  // namespace

bool CRenderTarget::addViewport(CCamera* camera, float left, float top, float width, float height)
{
    // Sizes are fractions of the target, 1 being its full width or height; the negated ranges also
    // refuse NaN.
    if (!camera || !(width > 0 && width <= 1) || !(height > 0 && height <= 1)) {
        EngineLog("render target viewport refused");
        return false;
    }
    m_vViewports.push_back({camera, left, top, width, height});
    return true;
}

bool CRenderTarget::update()
{
    CHardwarePixelBuffer* buffer = m_pTexture->getBuffer();
    if (!buffer) return false;
    const size_t w = buffer->getWidth(), h = buffer->getHeight();
    PixelBox box = buffer->LockAll(HBL_DISCARD);
    if (!box.data) return false;
    uint32_t* texels = static_cast<uint32_t*>(box.data);
    const bool abgr = buffer->getFormat() == PF_A8B8G8R8;
    for (const Viewport& v : m_vViewports) {
        const CSceneManager* scene = v.camera->GetScene() ? v.camera->GetScene() : GetSceneManager(0);
        if (!scene) continue;
        const SceneView view = CollectView(scene->GetRootNode());
        const size_t x0 = static_cast<size_t>(std::max(0.0f, v.left) * w);
        const size_t y0 = static_cast<size_t>(std::max(0.0f, v.top) * h);
        const size_t x1 = std::min(w, static_cast<size_t>((v.left + v.width) * w));
        const size_t y1 = std::min(h, static_cast<size_t>((v.top + v.height) * h));
        for (size_t y = y0; y < y1; ++y) {
            for (size_t x = x0; x < x1; ++x) {
                // Half a texel is added to aim at its centre: four columns give 0.125, 0.375,
                // 0.625 and 0.875.
                const float fx = (static_cast<float>(x - x0) + 0.5f) / static_cast<float>(x1 - x0);
                const float fy = (static_cast<float>(y - y0) + 0.5f) / static_cast<float>(y1 - y0);
                const Ray ray = v.camera->MakeRayFromViewport(fx, fy);
                uint32_t colour = 0xFF000000u;
                // The first terrain in list order that is hit wins, not the nearest one; with none
                // hit the texel stays opaque black.
                for (const CTerrain* terrain : view.terrains) {
                    Vector3 hit;
                    const CHeightMap* map = terrain->GetHeightMap();
                    if (map && GroundHit(*map, ray, hit)) {
                        colour = GroundColour(*map, hit, Covered(view, hit));
                        break;
                    }
                }
                // GroundColour gives red above blue; this swaps the two, so water 0xFF2050A0
                // becomes 0xFFA05020.
                if (abgr) colour = (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
                texels[y * box.rowPitch + x] = colour;
            }
        }
    }
    buffer->unlock();
    return true;
}

CRenderTarget* CTexture::getRenderTarget()
{
    if (m_nType != TEXTURE_RENDER_TARGET || !m_pBuffer) return nullptr;
    // Made on the first request and kept, so viewports added earlier are still there on the next
    // call.
    if (!m_pRenderTarget) m_pRenderTarget = std::make_unique<CRenderTarget>(this);
    return m_pRenderTarget.get();
}

}  // namespace zeph
