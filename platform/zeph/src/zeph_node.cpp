/*
 * Keeps the scene as a tree of nodes and works out each node's world position, rotation and scale
 * from its local ones on demand. Parents own their children through references, while the link
 * back to the parent is a plain pointer that is cleared on removal or when the parent dies.
 * Changes to a transform or to the tree mark the node and everything below it dirty; the world
 * getters then recompute what they need, parents first. Callbacks report attaching, detaching,
 * processing, a fresh world transform and destruction.
 */
#include "zeph_node.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "zeph_log.h"

namespace zeph {
namespace {
// The axis must have length 1 and the angle is in radians. The scalar part comes first: a half
// turn about x gives roughly (0, 1, 0, 0).
Quaternion AxisAngle(float angle, float ax, float ay, float az)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternion(std::cos(angle * 0.5f), ax * s, ay * s, az * s);
}
Vector3 Mul(const Vector3& a, const Vector3& b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
}  // namespace

CNode::CNode() = default;

CNode::~CNode()
{
    // The callback runs while the children are still attached.
    if (m_pCallback) m_pCallback->OnNodeDestroyed(this);
    for (ref_ptr<CNode>& child : m_vChildren) {
        // Children may outlive this node through other references, so their parent pointers must
        // not be left pointing at it. Their world values then become their local ones.
        child->m_pParent = nullptr;
        child->MarkTransformDirty();
    }
}

bool CNode::AddChild(CNode* child)
{
    if (!child) {
        EngineLog("AddChild refused: no node");
        return false;
    }
    // The walk from this node up to the root keeps the tree free of cycles, which would make
    // MarkTransformDirty and UpdateWorld recurse without end.
    for (const CNode* n = this; n; n = n->m_pParent) {
        if (n == child) {
            EngineLog("AddChild refused: the node is this node or one of its parents");
            return false;
        }
    }
    if (child->m_pParent == this) return true;
    ref_ptr<CNode> keep(child);  // the old parent may hold the last reference
    // A node has one parent at a time. Moving it sends the detach notification first, then the
    // attach notification below.
    if (child->m_pParent) child->m_pParent->RemoveChild(child);
    m_vChildren.push_back(keep);
    child->m_pParent = this;
    child->MarkTransformDirty();
    if (child->m_pCallback) child->m_pCallback->OnNodeAttached(child);
    return true;
}

bool CNode::RemoveChild(CNode* child)
{
    // Searched from the back: taking a tree down removes the last child each time, which then
    // costs nothing however many children the node holds.
    auto it = std::find_if(m_vChildren.rbegin(), m_vChildren.rend(),
                           [child](const ref_ptr<CNode>& c) { return c.get() == child; });
    if (it == m_vChildren.rend()) return false;
    ref_ptr<CNode> keep = *it;  // alive through the detach notification
    // erase needs a forward iterator, and base() of a reverse iterator points one element further
    // on. Stepping once first makes it name the found child.
    m_vChildren.erase(std::next(it).base());
    child->m_pParent = nullptr;
    child->MarkTransformDirty();
    if (child->m_pCallback) child->m_pCallback->OnNodeDetached(child);
    return true;
}

void CNode::RemoveAllChildren()
{
    while (!m_vChildren.empty()) RemoveChild(m_vChildren.back().get());
}

CNode* CNode::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount()) return nullptr;
    return m_vChildren[static_cast<size_t>(index)].get();
}

void CNode::SetVisible(bool visible, bool bRecursive)
{
    m_bVisible = visible;
    if (bRecursive)
        for (ref_ptr<CNode>& child : m_vChildren) child->SetVisible(visible, true);
}

void CNode::SetPos(const Vector3& pos)
{
    m_vPos = pos;
    MarkTransformDirty();
}

void CNode::SetRotate(const Quaternion& rotation)
{
    m_qRotate = rotation;
    MarkTransformDirty();
}

// Angles are in radians. Applied to a vector, the product turns about z first, then y, then x.
void CNode::SetRotate(float xAngle, float yAngle, float zAngle)
{
    SetRotate(AxisAngle(xAngle, 1, 0, 0) * AxisAngle(yAngle, 0, 1, 0) * AxisAngle(zAngle, 0, 0, 1));
}

void CNode::SetScale(const Vector3& scale)
{
    m_vScale = scale;
    MarkTransformDirty();
}

void CNode::SetInheritScale(bool inherit)
{
    m_bInheritScale = inherit;
    MarkTransformDirty();
}

void CNode::SetInheritRotate(bool inherit)
{
    m_bInheritRotate = inherit;
    MarkTransformDirty();
}

// The walk covers the whole subtree even if this node is already dirty, and OnTransformChanged
// runs for each node on the way. UpdateWorld relies on this: a clean node must not have a dirty
// parent.
void CNode::MarkTransformDirty()
{
    m_bWorldDirty = true;
    m_bMatrixChanged = true;
    OnTransformChanged();
    for (ref_ptr<CNode>& child : m_vChildren) child->MarkTransformDirty();
}

void CNode::UpdateWorld() const
{
    if (!m_bWorldDirty) return;
    if (m_pParent) {
        // The parent getters bring the parent up to date first, so the recursion climbs only as
        // far as the nearest clean ancestor.
        const Vector3 parentPos = m_pParent->GetWorldPos();
        const Quaternion parentRot = m_pParent->GetWorldRotate();
        const Vector3 parentScale = m_pParent->GetWorldScale();
        m_qWorldRotate = m_bInheritRotate ? parentRot * m_qRotate : m_qRotate;
        m_vWorldScale = m_bInheritScale ? Mul(parentScale, m_vScale) : m_vScale;
        // The parent's scale and rotation act on the local position even when this node does not
        // inherit them for itself. With an unrotated parent at x = 10 and scale 2, a child at
        // local x = 1 lands at 12.
        m_vWorldPos = parentPos + parentRot * Mul(parentScale, m_vPos);
    } else {
        m_qWorldRotate = m_qRotate;
        m_vWorldScale = m_vScale;
        m_vWorldPos = m_vPos;
    }
    // Cleared before the callback, so a callback that asks this node for its world values reads
    // the finished ones instead of starting over.
    m_bWorldDirty = false;
    if (m_pCallback) m_pCallback->OnNodeEndMatrix(const_cast<CNode*>(this));
}

Vector3 CNode::GetWorldPos() const
{
    UpdateWorld();
    return m_vWorldPos;
}

Quaternion CNode::GetWorldRotate() const
{
    UpdateWorld();
    return m_qWorldRotate;
}

Vector3 CNode::GetWorldScale() const
{
    UpdateWorld();
    return m_vWorldScale;
}

Matrix4 CNode::GetWorldMatrix() const
{
    UpdateWorld();
    return Matrix4::makeTransform(m_vWorldPos, m_vWorldScale, m_qWorldRotate);
}

// Covers this node's own box only, not its children's. The stored local box stays as it is because
// a copy is transformed.
AxisAlignedBox CNode::GetWorldBoundingBox() const
{
    AxisAlignedBox box(m_Box);
    box.transformAffine(GetWorldMatrix());
    return box;
}

void CNode::SetUserData(const char* key, const Any& value)
{
    if (!key || !*key) {
        EngineLog("SetUserData refused: empty key");
        return;
    }
    m_UserData[key] = value;
}

// The pointer leads to the value held by the node, not to a copy, so a later SetUserData with the
// same key changes what it shows.
const Any* CNode::GetUserData(const char* key) const
{
    if (!key) return nullptr;
    auto it = m_UserData.find(key);
    return it == m_UserData.end() ? nullptr : &it->second;
}

void CNode::SetColor(const ColourValue& colour, bool bRecursive)
{
    m_Colour = colour;
    if (bRecursive)
        for (ref_ptr<CNode>& child : m_vChildren) child->SetColor(colour, true);
}

void CNode::SetProbeMask(uint32_t mask, bool bRecursive)
{
    m_nProbeMask = mask;
    if (bRecursive)
        for (ref_ptr<CNode>& child : m_vChildren) child->SetProbeMask(mask, true);
}

void CNode::SetEdgeEnabled(bool on, bool bRecursive)
{
    m_bEdgeEnabled = on;
    if (bRecursive)
        for (ref_ptr<CNode>& child : m_vChildren) child->SetEdgeEnabled(on, true);
}

void CNode::SetEdgeInfo(const ColourValue& colour, float width, bool bRecursive)
{
    m_EdgeColour = colour;
    m_fEdgeWidth = width;
    // Giving a colour and width also switches the edge on; SetEdgeEnabled must follow, not
    // precede, this call if it is to stay off.
    m_bEdgeEnabled = true;
    if (bRecursive)
        for (ref_ptr<CNode>& child : m_vChildren) child->SetEdgeInfo(colour, width, true);
}

void CNode::SetShadowCaster(bool on, bool bRecursive)
{
    m_bShadowCaster = on;
    if (bRecursive)
        for (ref_ptr<CNode>& child : m_vChildren) child->SetShadowCaster(on, true);
}

void CNode::Process(unsigned int)
{
    if (m_pCallback) m_pCallback->OnNodeProcessed(this);
}

ref_ptr<CNode> CreateNode() { return ref_ptr<CNode>(new CNode()); }

}  // namespace zeph
