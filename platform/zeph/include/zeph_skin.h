#pragma once
// The skin: a scene node with a model's parts. It has named sockets (child nodes at fixed
// offsets, optionally following a skeleton bone), an animated skeleton, the animation it plays
// (advanced by Process), two renderable groups with material parameters and the resource state
// of its model. Skins are allocated through the skin allocator (operator new and delete of this
// class), which counts the live ones.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "zeph_animation.h"
#include "zeph_node.h"
#include "zeph_resource.h"
#include "zeph_texture.h"

namespace zeph {

class CSkin : public CNode, public CResource {
public:
    static constexpr int kRenderableGroups = 2;

    CSkin();

    static void* operator new(std::size_t size);
    static void operator delete(void* pointer);
    // Skins allocated and not yet freed.
    static int GetLiveSkinCount();

    int GetClassType() const override { return NODE_CLASS_SKIN; }

    // Sockets. addSocket makes (or moves) the socket NAME: a child node at the offset and
    // rotation (radians about x, y, z), from the bone's position when the bone names a bone of
    // the skin's skeleton. An empty name is refused (null).
    CNode* addSocket(const char* name, const Vector3& offset, const Vector3& rotation = Vector3(0, 0, 0),
                     const char* bone = nullptr);
    // Null when the skin has no such socket (exact name).
    CNode* getSocketNode(const char* name) const;
    CNode* getSocketNode(const String& name) const { return getSocketNode(name.c_str()); }

    // The skeleton; setting one places the bone-following sockets on its bones.
    void setAnimSke(const ref_ptr<AnimatedSkeleton>& skeleton);
    AnimatedSkeleton* getAnimSke() const { return m_pAnimSke.get(); }

    // Starts the animation on the skin (layer 0 is the only layer; others are refused).
    // The animation playing before gets OnAnimationStop unless it had ended; the new one is
    // started (OnAnimationStart) and advances from the next Process. Null stops the current one.
    bool SetAnimation(const ref_ptr<Animation>& animation, int layer = 0);
    Animation* GetAnimation() const { return m_pAnimation.get(); }
    // Plays an animation of the skin's animation set (the role model's [animations]) by name or
    // action id: loops 0 for ever, n times, below 0 the animation's own setting; speed as
    // Animation::setPlaybackSpeed. False when the skin has no such animation or its file fails.
    bool PlayAnimation(const char* name, int loops = -1, float speed = 1.0f);
    bool PlayAnimation(int id, int loops = -1, float speed = 1.0f);
    // Name or action id -> animation file.
    void setAnimationSet(const std::map<std::string, std::string>& set) { m_mapAnimationSet = set; }
    const std::map<std::string, std::string>& getAnimationSet() const { return m_mapAnimationSet; }

    // Renderable groups 0 and 1 (an empty list for any other index).
    std::vector<ref_ptr<CRenderable>>& getRenderables(int group);
    CRenderable* addRenderable(int group, const char* name);

    // Called once, from the first Process after the skin's model resources finished loading.
    // Derived kinds override it and call the base. Returns true.
    virtual bool childResFinish();
    bool isResFinished() const { return m_bResFinished; }

    // Advances the animation (speed times the frame time), then the node's processing.
    void Process(unsigned int elapsedMs) override;

protected:
    ~CSkin() override;
    // Marks the model resources loaded: childResFinish follows on the next Process.
    void resourcesLoaded();

private:
    struct Socket {
        std::string name;
        std::string bone;
        Vector3 offset;
        ref_ptr<CNode> node;
    };
    void placeSocket(Socket& socket);

    std::vector<Socket> m_vSockets;
    std::unordered_map<std::string, size_t> m_mapSocketIndex;  // name -> place in m_vSockets
    ref_ptr<AnimatedSkeleton> m_pAnimSke;
    ref_ptr<Animation> m_pAnimation;
    std::map<std::string, std::string> m_mapAnimationSet;
    std::vector<ref_ptr<CRenderable>> m_vRenderables[kRenderableGroups];
    bool m_bResPending = false;
    bool m_bResFinished = false;
    LiveMark m_LiveMark{LIVE_SKIN};
};

// An after-image of a skin: a node that carries the count of images, the interval in seconds
// between them and the mode; this layer draws it as one node.
class CRoleImage : public CNode {
public:
    CRoleImage(unsigned count, float interval, unsigned mode) : m_nCount(count), m_fInterval(interval), m_nMode(mode) {}
    int GetClassType() const override { return NODE_CLASS_ROLE_IMAGE; }
    unsigned getCount() const { return m_nCount; }
    float getInterval() const { return m_fInterval; }
    unsigned getMode() const { return m_nMode; }

private:
    unsigned m_nCount;
    float m_fInterval;
    unsigned m_nMode;
};
// Null for a null skin.
ref_ptr<CRoleImage> CreateRoleImage(CSkin* skin, unsigned count, float interval, unsigned mode);

}  // namespace zeph
