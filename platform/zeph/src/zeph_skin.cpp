/*
 * Implements a scene node that carries sockets, renderables and one animation at a time. Sockets
 * are child nodes placed from a skeleton bone plus an offset, and they are placed again when the
 * skeleton changes. Playing by name looks up a file, builds an animation and hands it to
 * SetAnimation, which stops the old one before starting the new. Process then drives everything
 * over time: it delivers the pending resource notice, advances the animation and updates the node.
 * Callbacks may change the skin during these steps, so the order and the local holds matter.
 */
#include "zeph_skin.h"

#include <atomic>
#include <new>

#include "zeph_log.h"
#include "zeph_scene.h"

namespace zeph {
namespace {
std::atomic<int> g_nLiveSkins{0};
}

CSkin::CSkin() = default;

CSkin::~CSkin()
{
    // The animation may outlive the skin; its callback belongs to what is being destroyed.
    if (m_pAnimation) m_pAnimation->detachCallback();
}

void* CSkin::operator new(std::size_t size)
{
    // Counted only after the allocation succeeds, since a throw here has no matching delete. Skins
    // that are not created with new are not counted.
    void* p = ::operator new(size);
    ++g_nLiveSkins;
    return p;
}

void CSkin::operator delete(void* pointer)
{
    if (!pointer) return;
    --g_nLiveSkins;
    ::operator delete(pointer);
}

int CSkin::GetLiveSkinCount() { return g_nLiveSkins.load(); }

CNode* CSkin::addSocket(const char* name, const Vector3& offset, const Vector3& rotation, const char* bone)
{
    if (!name || !*name) {
        EngineLog("socket refused: empty name");
        return nullptr;
    }
    // The map stores positions, not pointers, because growing the vector moves its sockets.
    const auto found = m_mapSocketIndex.find(name);
    Socket* socket = found == m_mapSocketIndex.end() ? nullptr : &m_vSockets[found->second];
    // A name used before keeps its node and only gets new placement values, so node pointers
    // handed out earlier stay valid.
    if (!socket) {
        m_mapSocketIndex.emplace(name, m_vSockets.size());
        m_vSockets.push_back({name, "", Vector3(0, 0, 0), CreateNode()});
        socket = &m_vSockets.back();
    }
    socket->bone = bone ? bone : "";
    socket->offset = offset;
    socket->node->SetRotate(rotation.x, rotation.y, rotation.z);
    if (socket->node->GetParent() != this) AddChild(socket->node.get());
    placeSocket(*socket);
    return socket->node.get();
}

void CSkin::placeSocket(Socket& socket)
{
    // Without a skeleton, or with an unknown bone, the offset alone is the position. With a bone
    // at (0, 10, 0) and offset (1, 0, 0) the socket sits at (1, 10, 0).
    Vector3 pos = socket.offset;
    if (!socket.bone.empty() && m_pAnimSke && m_pAnimSke->getSkeleton()) {
        const Skeleton* ske = m_pAnimSke->getSkeleton();
        const int bone = ske->findBone(socket.bone);
        if (bone >= 0) pos = ske->getBonePosition(bone) + socket.offset;
    }
    socket.node->SetPos(pos);
}

CNode* CSkin::getSocketNode(const char* name) const
{
    if (!name) return nullptr;
    const auto found = m_mapSocketIndex.find(name);
    return found == m_mapSocketIndex.end() ? nullptr : m_vSockets[found->second].node.get();
}

void CSkin::setAnimSke(const ref_ptr<AnimatedSkeleton>& skeleton)
{
    m_pAnimSke = skeleton;
    for (Socket& s : m_vSockets) placeSocket(s);
}

bool CSkin::SetAnimation(const ref_ptr<Animation>& animation, int layer)
{
    if (layer != 0) {
        EngineLog("animation refused: layer %d (a skin has layer 0 only)", layer);
        return false;
    }
    // Keeps the old animation alive until stop has returned, as the next line may drop the skin's
    // hold on it. The new one is stored before the stop so that a change made by the stop callback
    // can be noticed.
    const ref_ptr<Animation> previous = m_pAnimation;
    m_pAnimation = animation;
    if (previous && previous.get() != animation.get()) {
        previous->stop();
        // The stop callback may already have started something else.
        if (m_pAnimation.get() != animation.get()) return true;
    }
    // Passing the current animation again starts it again without a stop; passing null just stops
    // the old one.
    if (animation) animation->start();
    return true;
}

bool CSkin::PlayAnimation(const char* name, int loops, float speed)
{
    auto it = m_mapAnimationSet.find(name ? name : "");
    if (it == m_mapAnimationSet.end()) {
        EngineLog("animation not found: %s", name ? name : "(null)");
        return false;
    }
    ref_ptr<Animation> animation = CreateAnimation(CreateSkeAnimData(it->second.c_str(), true));
    if (!animation) return false;
    // A positive count plays that many times and 0 loops forever; a negative count leaves the
    // animation's own setting.
    if (loops > 0)
        animation->setLoops(static_cast<uint32_t>(loops));
    else if (loops == 0)
        animation->setLoops(Animation::kLoopForever);
    if (speed != 1.0f) animation->setPlaybackSpeed(speed);
    return SetAnimation(animation, 0);
}

bool CSkin::PlayAnimation(int id, int loops, float speed)
{
    return PlayAnimation(std::to_string(id).c_str(), loops, speed);
}

std::vector<ref_ptr<CRenderable>>& CSkin::getRenderables(int group)
{
    static thread_local std::vector<ref_ptr<CRenderable>> none;
    if (group < 0 || group >= kRenderableGroups) {
        // The caller gets a list it may write to, so anything added to it earlier is thrown away
        // before it is handed out again.
        none.clear();
        return none;
    }
    return m_vRenderables[group];
}

CRenderable* CSkin::addRenderable(int group, const char* name)
{
    if (group < 0 || group >= kRenderableGroups || !name) return nullptr;
    m_vRenderables[group].emplace_back(new CRenderable(name));
    return m_vRenderables[group].back().get();
}

bool CSkin::childResFinish() { return true; }

void CSkin::resourcesLoaded()
{
    // childResFinish waits for the next Process, while the loaded state is reported at once. After
    // it has been delivered, further calls only repeat the report.
    if (!m_bResFinished) m_bResPending = true;
    finish(RES_STATE_LOADED);
}

void CSkin::Process(unsigned int elapsedMs)
{
    // A callback below may release the last other hold on this skin.
    const ref_ptr<CNode> self(refCount() > 0 ? this : nullptr);
    if (m_bResPending) {
        // Both flags change before the call, so a nested Process does not deliver the notice
        // twice.
        m_bResPending = false;
        m_bResFinished = true;
        childResFinish();
    }
    // The local reference keeps the animation alive if its own callback replaces it on the skin.
    if (const ref_ptr<Animation> animation = m_pAnimation) animation->advance(elapsedMs);
    CNode::Process(elapsedMs);
}

ref_ptr<CRoleImage> CreateRoleImage(CSkin* skin, unsigned count, float interval, unsigned mode)
{
    if (!skin) return nullptr;
    return ref_ptr<CRoleImage>(new CRoleImage(count, interval, mode));
}

CSkin* CNodeVisitor::GetSkinByIndex(int index) const
{
    if (index < 0 || index >= GetSkinAmount()) return nullptr;
    // The cast is unchecked and relies on the visitor's list holding nothing but skins.
    return static_cast<CSkin*>(m_vSkins[static_cast<size_t>(index)].get());
}

}  // namespace zeph
