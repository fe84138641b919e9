#pragma once
// A model entity: a scene node loaded from an entity model file (box and renderables).
#include <vector>

#include "zeph_mesh.h"
#include "zeph_node.h"
#include "zeph_resource.h"
#include "zeph_texture.h"

namespace zeph {

class CEntity : public CNode, public CResource {
public:
    explicit CEntity(const std::string& file) { m_strURL = file; }

    int GetClassType() const override { return NODE_CLASS_ENTITY; }
    const std::string& GetFile() const { return m_strURL; }
    const std::vector<ref_ptr<CRenderable>>& GetRenderables() const { return m_vRenderables; }
    void SetPerfLevel(int level) { m_nPerfLevel = level; }
    int GetPerfLevel() const { return m_nPerfLevel; }
    // The mesh with its levels of detail and materials; null until one is set.
    CMesh* GetMesh() const { return m_pMesh.get(); }
    void SetMesh(CMesh* mesh) { m_pMesh = mesh; }

    // Reads the model file now; false (the callback told of the failure) when it is missing or
    // malformed. A model read reports loaded to the callback in the next CSystem::Process.
    bool load(IResCallback* callback);
    void completeLoad() override;

private:
    std::vector<ref_ptr<CRenderable>> m_vRenderables;
    int m_nPerfLevel = 0;
    ref_ptr<CMesh> m_pMesh;
    LiveMark m_LiveMark{LIVE_ENTITY};
};

// Reads the entity model now; null (the callback told of the failure) when it is missing or
// malformed. The callback hears of a model read in the next CSystem::Process.
ref_ptr<CEntity> CreateEntity(const char* file, int priority, IResCallback* callback);

}  // namespace zeph
