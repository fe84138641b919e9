/*
 * Builds an entity from the [model] section of its file, with optional box, renderables and mesh.
 * Parsing happens at once, and ok carries the first failure past the remaining steps. A failure
 * finishes inside load, while a success is queued by startLoad and finished later in completeLoad.
 */
#include "zeph_entity.h"

#include <sstream>

#include "zeph_log.h"
#include "zeph_model_file.h"

namespace zeph {

bool CEntity::load(IResCallback* callback)
{
    setCallBack(callback);
    CModelFile file;
    bool ok = file.Load(m_strURL);
    const CModelFile::Section* head = ok ? file.FindSection("model") : nullptr;
    if (ok && !head) {
        EngineLog("engine file refused: %s has no [model] section", m_strURL.c_str());
        ok = false;
    }
    if (ok) {
        if (const CModelFile::Entry* box = head->find("box")) {
            AxisAlignedBox b;
            ok = ParseModelBox(file, *box, b);
            if (ok) SetBoundingBox(b);
        }
    }
    if (ok) {
        // The value is a list split at white space: "body head" makes two renderables, in file
        // order.
        if (const CModelFile::Entry* parts = head->find("renderables")) {
            std::istringstream in(parts->value);
            std::string name;
            while (in >> name) m_vRenderables.emplace_back(new CRenderable(name));
        }
    }
    if (ok) {
        if (const CModelFile::Entry* mesh = head->find("mesh")) {
            ref_ptr<CMesh> loaded(new CMesh(EngineFileName(mesh->value)));
            ok = loaded->loadXml();
            // Assigned only after loadXml succeeds, so m_pMesh never holds a mesh that failed
            // here.
            if (ok) m_pMesh = loaded;
        }
    }
    if (!ok) {
        finish(RES_STATE_FAILED);
        return false;
    }
    // The callback hears of the model in the next engine update, after its creator has placed it.
    startLoad(this, callback);
    return true;
}

// The second half of a successful load; until it runs, the entity has its parts but not the loaded
// state.
void CEntity::completeLoad() { finish(RES_STATE_LOADED); }

ref_ptr<CEntity> CreateEntity(const char* file, int, IResCallback* callback)
{
    ref_ptr<CEntity> entity(new CEntity(file ? file : ""));
    if (!entity->load(callback)) return nullptr;
    return entity;
}

}  // namespace zeph
