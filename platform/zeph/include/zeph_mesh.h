#pragma once
// A model's mesh as the material code sees it: levels of detail, each a list of sub-meshes, each
// with a material that names the GPU program it is drawn with. A mesh loaded from a mesh XML
// file (see zeph_model_file.h) is a resource named by that file: the system's resource callback
// reads its XML when it loads and is told again when the mesh is released.
#include <string>
#include <vector>

#include "types/Referenced.h"
#include "zeph_resource.h"

namespace zeph {

class CGpuProgram : public CReferenced {
public:
    explicit CGpuProgram(const std::string& url) : m_strURL(url) {}
    const std::string& GetURL() const { return m_strURL; }

protected:
    ~CGpuProgram() override = default;

private:
    std::string m_strURL;
};

// A program by file name; the same name gives the same program while the system runs. Null for
// a null or empty name.
ref_ptr<CGpuProgram> CreateGpuProgram(const char* url);
// Forgets the programs made so far (system_uninit).
void ClearGpuPrograms();

class CMaterial : public CReferenced {
public:
    CGpuProgram* GetGpuProgram() const { return m_pProgram.get(); }
    void SetGpuProgram(CGpuProgram* program) { m_pProgram = program; }

protected:
    ~CMaterial() override = default;

private:
    ref_ptr<CGpuProgram> m_pProgram;
};

struct CSubMesh {
    ref_ptr<CMaterial> material;
};

class CMesh : public CReferenced, public CResource {
public:
    CMesh() = default;
    explicit CMesh(const std::string& file) { m_strURL = file; }

    int GetLodCount() const { return static_cast<int>(m_vLods.size()); }
    // The sub-meshes of a level; an empty list outside 0 .. GetLodCount() - 1.
    std::vector<CSubMesh>& GetSubMeshes(int lod);
    // Appends a level and returns its index.
    int AddLod() { m_vLods.emplace_back(); return GetLodCount() - 1; }

    // Parses the mesh XML file named by the URL and hands its top element to the system's
    // resource callback. False (a log line) when the file is missing or malformed.
    bool loadXml();

protected:
    ~CMesh() override;

private:
    // The callback that read the XML hears of the release, even when the system has gone.
    IResourceCallback* m_pXmlCallback = nullptr;
    std::vector<std::vector<CSubMesh>> m_vLods;
    std::vector<CSubMesh> m_vNone;
};

}  // namespace zeph
