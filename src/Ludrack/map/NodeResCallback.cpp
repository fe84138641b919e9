/*
 * Gives loaded map models their physics and detaches it again when the map is left. A loaded
 * notification leads from the model to its mesh and the rigid-body record hung there; the physics
 * operator turns that record into a node, which goes under the model and into the list of the
 * current map id. The map load must set that id first, because a node made while it is 0 is not
 * recorded and so is not detached later.
 */
#include "Ludrack/map/NodeResCallback.h"

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/RigidBodyXml.h"
#include "core/Log.h"
#include "physics/PhysOper.h"

namespace {

CNodeResCallback* s_pNodeResCallback = nullptr;

std::map<std::string, int>& MeshNumbers()
{
    static std::map<std::string, int> numbers;
    return numbers;
}

// Applied to each axis of the model's scale: a model scale of 2 reaches the physics operator as
// 0.02.
constexpr float kPhysScale = 0.01f;
constexpr int kMapObjectGroup = 1;

}  // namespace

int GetMeshRunningNumber(const std::string& meshFile)
{
    std::map<std::string, int>& numbers = MeshNumbers();
    auto found = numbers.find(meshFile);
    if (found != numbers.end()) return found->second;
    // Nothing is erased from the table, so size + 1 cannot repeat a number: with two files known,
    // the third gets 3.
    const int number = static_cast<int>(numbers.size()) + 1;
    numbers.emplace(meshFile, number);
    return number;
}

void CNodeResCallback::OnResourceNotify(zeph::CResource* resource, int state)
{
    if (state != zeph::RES_STATE_LOADED || !resource) return;
    auto* model = dynamic_cast<zeph::CEntity*>(resource);
    if (!model || model->GetClassType() != zeph::NODE_CLASS_ENTITY) return;
    m_pLastEntity = model;

    zeph::CMesh* mesh = model->GetMesh();
    const RigidBodyRecord* record = GetRigidBodyRecord(mesh);
    // Only the first entry makes physics here; a record that holds just the second is passed over.
    if (!record || !record->m_pFirst) return;
    const int number = GetMeshRunningNumber(mesh->getUrl());
    const zeph::Vector3& scale = model->GetScale();
    const zeph::Vector3 physScale(scale.x * kPhysScale, scale.y * kPhysScale, scale.z * kPhysScale);

    zeph::CPhysOper* physics = CGameObj::Exists() ? CGameObj::Instance()->m_pPhysOper.get() : nullptr;
    if (!physics) {
        LogPrintf(LOG_MAIN, LOG_ERR, "no physics operator: %s gets no physics node", model->GetFile().c_str());
        return;
    }
    ref_ptr<zeph::CPhysNode> node =
        physics->CreatePhysNodeFromMesh(static_cast<uint64_t>(number), record->m_pFirst, physScale, kMapObjectGroup);
    if (!node) return;
    model->AddChild(node.get());
    if (m_nCurMapId != 0) m_mapPhysNodes[m_nCurMapId].emplace_back(node.get());
}

void CNodeResCallback::ReleasePhysNodes()
{
    auto found = m_mapPhysNodes.find(m_nCurMapId);
    if (found != m_mapPhysNodes.end()) {
        // The record holds its own reference, so a node that was already detached is still valid
        // here and merely has no parent.
        for (ref_ptr<zeph::CNode>& node : found->second)
            if (zeph::CNode* parent = node->GetParent()) parent->RemoveChild(node.get());
    }
    m_mapPhysNodes.clear();
}

CNodeResCallback* GetNodeResCallback()
{
    if (!s_pNodeResCallback) s_pNodeResCallback = new CNodeResCallback();
    return s_pNodeResCallback;
}

CNodeResCallback* PeekNodeResCallback() { return s_pNodeResCallback; }

void DestroyNodeResCallback()
{
    if (!s_pNodeResCallback) return;
    // Detaching must come before the delete, or a load still pending would notify a freed object.
    zeph::DetachResourceCallback(s_pNodeResCallback);
    delete s_pNodeResCallback;
    s_pNodeResCallback = nullptr;
}
