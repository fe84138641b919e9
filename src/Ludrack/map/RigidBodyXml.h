#pragma once
// The engine-wide resource callback: reads the rigid bodies a model mesh's XML carries and hangs
// them on the mesh resource, and frees them when the engine releases the mesh.
#include <rapidxml/rapidxml.hpp>

#include "physics/RigidBody.h"
#include "zeph_resource.h"

// Hung on a mesh resource (CResource user data): first from "RigidBodies", second from
// "RigidBodies1". An entry not built stays null.
struct RigidBodyRecord {
    RigidBodyEntry* m_pFirst = nullptr;
    RigidBodyEntry* m_pSecond = nullptr;
};

class CResourceCallback final : public zeph::IResourceCallback {
public:
    void OnResourceXml(zeph::CResource* resource, rapidxml::xml_node<char>* root) override;
    void OnResourceRelease(zeph::CResource* resource) override;
    void OnResourceOther(zeph::CResource*) override {}
};

// The one instance the deferred initialisation installs.
CResourceCallback* GetResourceCallbackInstance();

// The record hung on a mesh, or null.
const RigidBodyRecord* GetRigidBodyRecord(const zeph::CResource* mesh);

// The rigid bodies of a mesh XML's top element; null when neither entry could be built.
RigidBodyRecord* ReadRigidBodies(rapidxml::xml_node<char>* root);
void FreeRigidBodyRecord(RigidBodyRecord* record);
