/*
 * Turns role model files into component data, builds skins and roles from that data, and keeps the
 * table of role configurations. A configuration list is parsed into role entries, which name a
 * model file, and config entries, which refer to a role by id and carry numeric values. A role
 * entry loads its model file only when its component data is first asked for. Parsing is strict:
 * an unknown key or section is logged and rejects the whole file. The configuration tables are
 * shared by the whole process and are replaced together.
 */
#include "zeph_role.h"

#include <sstream>

#include "zeph_log.h"
#include "zeph_model_file.h"

namespace zeph {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Splits on whitespace; runs of blanks give no empty words, and an empty text gives an empty list.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Always returns false, so a caller can log and fail in a single expression.
bool Refuse(const CModelFile& file, const char* what)
{
    EngineLog("engine file refused: %s: %s", file.GetFileName().c_str(), what);
    return false;
}

// One record shared by all roles, so that a lookup which finds nothing can still return a valid
// pointer.
const DATA_STRU& EmptyRecord()
{
    static const DATA_STRU empty;
    return empty;
}
}  // namespace

// ---- role model files -----------------------------------------------------------------------

ref_ptr<CRoleComponentData> CRoleComponentData::Load(const std::string& file)
{
    CModelFile model;
    if (!model.Load(file)) return nullptr;
    ref_ptr<CRoleComponentData> data(new CRoleComponentData());
    data->m_strFile = file;
    // Refuse runs only when the section is missing; its false then stops the loop below before the
    // first section.
    bool ok = model.FindSection("role") != nullptr || Refuse(model, "no [role] section");
    for (const CModelFile::Section& s : model.GetSections()) {
        if (!ok) break;
        if (s.name == "role") {
            for (const CModelFile::Entry& e : s.entries) {
                if (e.key == "skeleton")
                    data->m_strSkeleton = e.value;
                else if (e.key == "box")
                    ok = ParseModelBox(model, e, data->m_Box);
                else if (e.key == "renderables")
                    data->m_vRenderables[0] = Words(e.value);
                else if (e.key == "renderables2")
                    data->m_vRenderables[1] = Words(e.value);
                else
                    ok = Refuse(model, ("unknown key " + e.key + " in [role]").c_str());
                if (!ok) break;
            }
        } else if (s.name.compare(0, 7, "socket ") == 0) {
            SocketDesc socket;
            // Drops the seven characters of "socket ", so "[socket hand]" gives a socket called
            // "hand".
            socket.name = s.name.substr(7);
            for (const CModelFile::Entry& e : s.entries) {
                if (e.key == "bone") {
                    socket.bone = e.value;
                } else if (e.key == "offset") {
                    ok = ParseModelVector(model, e, socket.offset);
                } else if (e.key == "rotate") {
                    ok = ParseModelVector(model, e, socket.rotation);
                    // Files give angles in degrees while the socket keeps radians: 90 becomes
                    // about 1.5708.
                    socket.rotation = socket.rotation * kDegToRad;
                } else {
                    ok = Refuse(model, ("unknown key " + e.key + " in a socket").c_str());
                }
                if (!ok) break;
            }
            // A socket whose parsing failed is added as well, but that does no harm because the
            // whole data object is dropped at the end.
            data->m_vSockets.push_back(socket);
        } else if (s.name == "animations") {
            for (const CModelFile::Entry& e : s.entries) {
                if (e.value.empty()) {
                    ok = Refuse(model, ("animation " + e.key + " names no file").c_str());
                    break;
                }
                // A repeated animation key overwrites the earlier file name.
                data->m_mapAnimations[e.key] = e.value;
            }
        } else if (s.name.compare(0, 9, "material ") == 0) {
            // The section names the renderable and each entry is one parameter: "gloss" with value
            // "1" under "[material body]" becomes {body, gloss, 1}. Values stay text, and the keys
            // are not checked here.
            for (const CModelFile::Entry& e : s.entries) data->m_vMaterials.push_back({s.name.substr(9), e.key, e.value});
        } else {
            ok = Refuse(model, ("unknown section [" + s.name + "]").c_str());
        }
    }
    // No partly filled data gets out: after any refusal the caller receives null.
    return ok ? data : nullptr;
}

// ---- components and roles -------------------------------------------------------------------

CRoleComponent::CRoleComponent(CRoleComponentData* data)
{
    if (data) initRoleComponentTree(data);
}

// Applies the data in steps whose order matters: materials look for renderables by name, so those
// must exist first, and resourcesLoaded comes last because it reports the skin as loaded. Calling
// this twice on one component would add its renderables a second time, while sockets of the same
// name are updated in place.
bool CRoleComponent::initRoleComponentTree(CRoleComponentData* data)
{
    if (!data) {
        EngineLog("role component refused: no component data");
        return false;
    }
    m_pData = data;
    m_strURL = data->m_strFile;
    // A file without a usable box leaves the node's present bounding box alone.
    if (data->m_Box.isFinite()) SetBoundingBox(data->m_Box);
    if (!data->m_strSkeleton.empty())
        setAnimSke(CreateAnimatedSkeleton(GetSkeletonManager()->getResByUrl(data->m_strSkeleton.c_str())));
    for (const CRoleComponentData::SocketDesc& s : data->m_vSockets)
        addSocket(s.name.c_str(), s.offset, s.rotation, s.bone.c_str());
    for (int g = 0; g < kRenderableGroups; ++g)
        for (const std::string& name : data->m_vRenderables[g]) addRenderable(g, name.c_str());
    for (const CRoleComponentData::MaterialDesc& m : data->m_vMaterials) {
        // The parameter goes to each renderable of that name in all groups; a name that matches
        // none is passed over silently.
        for (int g = 0; g < kRenderableGroups; ++g)
            for (ref_ptr<CRenderable>& r : getRenderables(g))
                if (r->getName() == m.renderable) r->setMaterialParam(m.param.c_str(), Any(m.value));
    }
    setAnimationSet(data->m_mapAnimations);
    resourcesLoaded();
    return true;
}

// The four setters share one record per key, and type tells a reader which field was written last.
// An integer is written to both nValue and llValue, so it can be read at either width.
void CRole::SetInfo(int key, int value)
{
    DATA_STRU& r = m_mapInfo[key];
    r.type = DATA_TYPE_INT;
    r.nValue = value;
    r.llValue = value;
}

void CRole::SetInfo(int key, double value)
{
    DATA_STRU& r = m_mapInfo[key];
    r.type = DATA_TYPE_DOUBLE;
    r.dValue = value;
}

void CRole::SetInfo(int key, float value)
{
    DATA_STRU& r = m_mapInfo[key];
    r.type = DATA_TYPE_FLOAT;
    r.fValue = value;
}

void CRole::SetInfo(int key, const char* text)
{
    // The role keeps its own copy of the text because the record holds only a pointer. That
    // pointer is good until text is set again for the same key; a null text is stored as an empty
    // one.
    std::string& stored = m_mapInfoText[key];
    stored = text ? text : "";
    DATA_STRU& r = m_mapInfo[key];
    r.type = DATA_TYPE_STRING;
    r.pText = stored.c_str();
}

// An unknown key gives the shared empty record, never null.
const DATA_STRU* CRole::GetInfo(int key) const
{
    auto it = m_mapInfo.find(key);
    return it == m_mapInfo.end() ? &EmptyRecord() : &it->second;
}

// An unset key reads as 0 and cannot be told apart from a stored 0.
int CRole::GetVarInfo(int key) const
{
    auto it = m_mapVars.find(key);
    return it == m_mapVars.end() ? 0 : it->second;
}

ref_ptr<CRole> CreateRole(CRoleComponentData* data) { return ref_ptr<CRole>(new CRole(data)); }

// ---- role configurations --------------------------------------------------------------------

std::map<int, RoleConfigItem> CRoleConfig::m_mapRoleConfig;

namespace {
std::map<int, ref_ptr<CRoleConfig>>& RoleConfigs()
{
    static std::map<int, ref_ptr<CRoleConfig>> configs;
    return configs;
}

// Wraps the text in a made-up entry so that ids get the same number parsing and error reports as
// ordinary values. On failure out is left unchanged.
bool ParseId(const CModelFile& file, const std::string& text, int& out)
{
    CModelFile::Entry e{"id", text, 0};
    long long v = 0;
    if (!ParseModelInt(file, e, INT32_MIN, INT32_MAX, v)) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

ref_ptr<CRoleComponentData> CRoleConfig::getMainComponentData()
{
    // The attempt is remembered as well as the result, so a model file that failed to load is not
    // read and logged again on each call.
    if (!m_bTried) {
        m_bTried = true;
        m_pMain = CRoleComponentData::Load(m_strMainFile);
    }
    return m_pMain;
}

ref_ptr<CRoleConfig> CRoleConfig::getRoleConfig(int id)
{
    auto it = RoleConfigs().find(id);
    return it == RoleConfigs().end() ? nullptr : it->second;
}

bool CRoleConfig::loadConfigList()
{
    // Cleared before the file is looked for, so a missing list leaves no old configurations
    // behind.
    clearConfigList();
    ref_ptr<FileMemStream> data = ReadEngineFile("roleconfig.ini");
    if (!data) {
        EngineLog("role configuration list not found: data/engine/roleconfig.ini");
        return false;
    }
    return loadConfigListFromText(std::string(data->Data(), static_cast<size_t>(data->Size())), "roleconfig.ini");
}

bool CRoleConfig::loadConfigListFromText(const std::string& text, const std::string& fileName)
{
    clearConfigList();
    CModelFile file;
    if (!file.Parse(text, fileName)) return false;
    // Both tables are built locally and moved into place only after the last section passes. Since
    // the shared ones were cleared on entry, a bad file leaves them empty, not half filled.
    std::map<int, ref_ptr<CRoleConfig>> roles;
    std::map<int, RoleConfigItem> items;
    for (const CModelFile::Section& s : file.GetSections()) {
        int id = 0;
        if (s.name.compare(0, 5, "role ") == 0) {
            const CModelFile::Entry* model = s.find("model");
            if (!ParseId(file, s.name.substr(5), id)) return false;
            if (!model || model->value.empty() || s.entries.size() != 1)
                return Refuse(file, ("[" + s.name + "] needs exactly one key: model").c_str());
            // A second section with the same id replaces the first.
            roles[id] = new CRoleConfig(id, model->value);
        } else if (s.name.compare(0, 7, "config ") == 0) {
            if (!ParseId(file, s.name.substr(7), id)) return false;
            RoleConfigItem item;
            bool haveRole = false;
            for (const CModelFile::Entry& e : s.entries) {
                long long v = 0;
                // The number is parsed before the key is looked at, so each value in a config
                // section must be an integer.
                if (!ParseModelInt(file, e, INT32_MIN, INT32_MAX, v)) return false;
                if (e.key == "role") {
                    item.nRoleConfigId = static_cast<int>(v);
                    haveRole = true;
                } else if (e.key.compare(0, 4, "var.") == 0) {
                    int key = 0;
                    if (!ParseId(file, e.key.substr(4), key)) return false;
                    // "var.3" with value 7 is stored as the pair (3, 7). Pairs keep file order,
                    // and repeated keys are all kept.
                    item.vVars.emplace_back(key, static_cast<int>(v));
                } else if (e.key.compare(0, 5, "info.") == 0) {
                    int key = 0;
                    if (!ParseId(file, e.key.substr(5), key)) return false;
                    item.vInfos.emplace_back(key, static_cast<int>(v));
                } else {
                    return Refuse(file, ("unknown key " + e.key + " in [" + s.name + "]").c_str());
                }
            }
            // Only the presence of the key is tested; the id is not looked up, so a config section
            // may stand before its role.
            if (!haveRole) return Refuse(file, ("[" + s.name + "] names no role").c_str());
            items[id] = item;
        } else {
            return Refuse(file, ("unknown section [" + s.name + "]").c_str());
        }
    }
    RoleConfigs() = std::move(roles);
    m_mapRoleConfig = std::move(items);
    return true;
}

void CRoleConfig::clearConfigList()
{
    RoleConfigs().clear();
    m_mapRoleConfig.clear();
}

}  // namespace zeph
