#include "zeph_mesh.h"

#include <map>

namespace zeph {

namespace {
std::map<std::string, ref_ptr<CGpuProgram>>& Programs()
{
    static std::map<std::string, ref_ptr<CGpuProgram>> programs;
    return programs;
}
}  // namespace

ref_ptr<CGpuProgram> CreateGpuProgram(const char* url)
{
    if (!url || !*url) return nullptr;
    ref_ptr<CGpuProgram>& slot = Programs()[url];
    if (!slot) slot = new CGpuProgram(url);
    return slot;
}

void ClearGpuPrograms() { Programs().clear(); }

std::vector<CSubMesh>& CMesh::GetSubMeshes(int lod)
{
    if (lod < 0 || lod >= GetLodCount()) {
        m_vNone.clear();
        return m_vNone;
    }
    return m_vLods[static_cast<size_t>(lod)];
}

}  // namespace zeph
