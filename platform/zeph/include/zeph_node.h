#pragma once
// The scene node: a transform (position, rotation, scale) relative to its parent, children held
// by counted references, visibility, colour, user values and an optional callback. Later node
// kinds (entities, skins, roles, effects, lights) derive from it and override the virtual
// operations below; the scene walks call only those.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "types/Referenced.h"
#include "zeph_any.h"
#include "zeph_live.h"
#include "zeph_math_bridge.h"

namespace zeph {

// Class types the layer gives its node kinds. 1000 is kept for a unit's skin, which the module
// derives from CRole.
enum NodeClassType {
    NODE_CLASS_NODE = 1,
    NODE_CLASS_LIGHT = 2,
    NODE_CLASS_EFFECT = 16,
    NODE_CLASS_ENTITY = 32,
    NODE_CLASS_SKIN = 64,
    NODE_CLASS_ROLE = 128,
    NODE_CLASS_ROLE_IMAGE = 256,
    // Kept for the module's physics nodes, which the layer does not know.
    NODE_CLASS_PHYSICS = 512
};

class CNode : public CReferenced {
public:
    // Hooks an owner installs on a node. The node does not own its callback: one callback
    // object may serve many nodes and must outlive them.
    class CCallback {
    public:
        virtual ~CCallback() = default;
        // After the node's own per-frame processing.
        virtual void OnNodeProcessed(CNode*) {}
        // Just before the node is drawn; it may change the node's visibility for this drawing.
        virtual void OnNodeBeginShow(CNode*) {}
        // Right after the node's own drawing (before its children are walked).
        virtual void OnNodeEndShow(CNode*) {}
        // From the node's destructor.
        virtual void OnNodeDestroyed(CNode*) {}
        virtual void OnNodeAttached(CNode*) {}
        virtual void OnNodeDetached(CNode*) {}
        // After the node's world transform was recomputed.
        virtual void OnNodeEndMatrix(CNode*) {}
    };

    CNode();
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    virtual int GetClassType() const { return NODE_CLASS_NODE; }

    // Hierarchy. AddChild moves a child that has another parent; it refuses null, the node
    // itself and any of its ancestors (that would make a cycle).
    virtual bool AddChild(CNode* child);
    bool RemoveChild(CNode* child);
    void RemoveAllChildren();
    CNode* GetParent() const { return m_pParent; }
    int GetChildCount() const { return static_cast<int>(m_vChildren.size()); }
    CNode* GetChild(int index) const;

    // Visibility of this node; bRecursive applies it to the whole subtree.
    void SetVisible(bool visible, bool bRecursive = false);
    bool IsVisible() const { return m_bVisible; }

    // Local transform. Rotation angles are radians, applied about z first, then y, then x.
    void SetPos(const Vector3& pos);
    void SetPos(float x, float y, float z) { SetPos(Vector3(x, y, z)); }
    const Vector3& GetPos() const { return m_vPos; }
    void SetRotate(const Quaternion& rotation);
    void SetRotate(float xAngle, float yAngle, float zAngle);
    const Quaternion& GetRotate() const { return m_qRotate; }
    void SetScale(const Vector3& scale);
    void SetScale(float x, float y, float z) { SetScale(Vector3(x, y, z)); }
    const Vector3& GetScale() const { return m_vScale; }
    // false: the parent's scale does not reach this node (its position is still scaled).
    void SetInheritScale(bool inherit);
    bool GetInheritScale() const { return m_bInheritScale; }
    // false: the node keeps its own rotation in the world whatever its parent turns (its
    // position still follows the parent).
    void SetInheritRotate(bool inherit);
    bool GetInheritRotate() const { return m_bInheritRotate; }

    // World transform derived through the parents.
    Vector3 GetWorldPos() const;
    Quaternion GetWorldRotate() const;
    Vector3 GetWorldScale() const;
    Matrix4 GetWorldMatrix() const;
    // The per-node transform test: true from any change of the node's or an ancestor's
    // transform (and for a new node) until EndMatrix.
    bool BeginMatrix() const { return m_bMatrixChanged; }
    void EndMatrix() { m_bMatrixChanged = false; }

    // The node's own box in its local space (null until set). The world box is that box
    // carried through the world transform; children do not widen it.
    virtual void SetBoundingBox(const AxisAlignedBox& box) { m_Box = box; }
    const AxisAlignedBox& GetBoundingBox() const { return m_Box; }
    virtual AxisAlignedBox GetWorldBoundingBox() const;

    // Named user values. An empty key is refused.
    void SetUserData(const char* key, const Any& value);
    void SetUserDataStr(const char* key, const char* value) { SetUserData(key, Any(value)); }
    void SetUserPoint(const char* key, void* pointer) { SetUserData(key, Any(pointer)); }
    // Null when the node holds no value under the key.
    const Any* GetUserData(const char* key) const;

    void SetCallBack(CCallback* callback) { m_pCallback = callback; }
    CCallback* GetCallBack() const { return m_pCallback; }

    void SetColor(const ColourValue& colour, bool bRecursive = false);
    const ColourValue& GetColor() const { return m_Colour; }
    void SetProbeMask(uint32_t mask, bool bRecursive = false);
    uint32_t GetProbeMask() const { return m_nProbeMask; }
    void SetRenderQueueID(int id) { m_nRenderQueueID = id; }
    int GetRenderQueueID() const { return m_nRenderQueueID; }
    // The outline drawn around the node. SetEdgeInfo sets its colour and width and switches it on.
    void SetEdgeEnabled(bool on, bool bRecursive = false);
    bool IsEdgeEnabled() const { return m_bEdgeEnabled; }
    void SetEdgeInfo(const ColourValue& colour, float width, bool bRecursive = false);
    const ColourValue& GetEdgeColour() const { return m_EdgeColour; }
    float GetEdgeWidth() const { return m_fEdgeWidth; }
    void SetShadowCaster(bool on, bool bRecursive = false);
    bool IsShadowCaster() const { return m_bShadowCaster; }

    // Per-frame processing by the engine update (elapsed milliseconds). Derived kinds advance
    // their animations here and call the base.
    virtual void Process(unsigned int elapsedMs);

    // Writes the node and its subtree to an XML file: one <Node> per node with its class type,
    // visibility, local position, rotation (w x y z) and scale, children nested. Only the text
    // form exists: binary is refused (false). False with a log line when the file cannot be
    // written.
    bool Export(const char* path, bool binary) const;

protected:
    ~CNode() override;
    // Called when the local transform or an ancestor's changed.
    virtual void OnTransformChanged() {}

private:
    void MarkTransformDirty();
    void UpdateWorld() const;

    CNode* m_pParent = nullptr;
    std::vector<ref_ptr<CNode>> m_vChildren;
    Vector3 m_vPos{0, 0, 0};
    Quaternion m_qRotate;
    Vector3 m_vScale{1, 1, 1};
    bool m_bInheritScale = true;
    bool m_bInheritRotate = true;
    bool m_bVisible = true;
    AxisAlignedBox m_Box;
    std::map<std::string, Any> m_UserData;
    CCallback* m_pCallback = nullptr;
    ColourValue m_Colour{1, 1, 1, 1};
    uint32_t m_nProbeMask = 0;
    int m_nRenderQueueID = 0;
    bool m_bEdgeEnabled = false;
    ColourValue m_EdgeColour{0, 0, 0, 1};
    float m_fEdgeWidth = 0.0f;
    bool m_bShadowCaster = true;

    // Derived world transform, recomputed on demand.
    mutable bool m_bWorldDirty = true;
    bool m_bMatrixChanged = true;
    mutable Vector3 m_vWorldPos;
    mutable Quaternion m_qWorldRotate;
    mutable Vector3 m_vWorldScale{1, 1, 1};
    LiveMark m_LiveMark{LIVE_NODE};
};

// A new empty node without parent.
ref_ptr<CNode> CreateNode();

}  // namespace zeph
