#pragma once
// The load callback of the models a scene-object file creates: a loaded model whose mesh carries
// a rigid body gets a physics node, remembered per map so that leaving the map detaches it.
#include <map>
#include <string>
#include <vector>

#include "types/Referenced.h"
#include "zeph_entity.h"
#include "zeph_resource.h"

class CNodeResCallback final : public zeph::IResCallback {
public:
    void OnResourceNotify(zeph::CResource* resource, int state) override;
    // Detaches from its parent every physics node recorded for the current map, then forgets
    // the records of all maps.
    void ReleasePhysNodes();

    ref_ptr<zeph::CEntity> m_pLastEntity;
    int m_nCurMapId = 0;  // set by the map load
    std::map<int, std::vector<ref_ptr<zeph::CNode>>> m_mapPhysNodes;
};

// Made on first use.
CNodeResCallback* GetNodeResCallback();
// The callback, or null when none was made; creates nothing.
CNodeResCallback* PeekNodeResCallback();
// "DestoryMap": detaches the loads still pending on the callback, then deletes it.
void DestroyNodeResCallback();

// The running number of a mesh file, shared by all maps: the first name seen gets 1, a new name
// the table's size + 1.
int GetMeshRunningNumber(const std::string& meshFile);
