#pragma once
// Roles: skins built from role model files, with variables (set from the role configuration)
// and an integer attribute store. The role-configuration list maps configuration ids to a role
// configuration and the variables a new role of that item gets.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "zeph_skin.h"

namespace zeph {

// One attribute record of the store (40 bytes). type says which value was written last.
enum DataType { DATA_TYPE_NONE = 0, DATA_TYPE_INT = 1, DATA_TYPE_DOUBLE = 2, DATA_TYPE_FLOAT = 3, DATA_TYPE_STRING = 4 };
struct DATA_STRU {
    int32_t type = DATA_TYPE_NONE;
    int32_t nValue = 0;
    double dValue = 0;
    float fValue = 0;
    int32_t reserved = 0;
    int64_t llValue = 0;
    const char* pText = nullptr;  // owned by the role; valid until the key is written again
};
static_assert(sizeof(DATA_STRU) == 40, "attribute records are 40 bytes");

// A parsed role model file (see zeph_model_file.h).
class CRoleComponentData : public CReferenced {
public:
    struct SocketDesc {
        std::string name;
        std::string bone;
        Vector3 offset{0, 0, 0};
        Vector3 rotation{0, 0, 0};  // radians
    };
    struct MaterialDesc {
        std::string renderable;
        std::string param;
        std::string value;
    };

    // Null (and a log line) when the file is missing or malformed.
    static ref_ptr<CRoleComponentData> Load(const std::string& file);

    std::string m_strFile;
    std::string m_strSkeleton;
    AxisAlignedBox m_Box;  // null when the file gives none
    std::vector<SocketDesc> m_vSockets;
    std::vector<std::string> m_vRenderables[CSkin::kRenderableGroups];
    std::vector<MaterialDesc> m_vMaterials;
    std::map<std::string, std::string> m_mapAnimations;
};

class CRoleComponent : public CSkin {
public:
    CRoleComponent() = default;
    // A component built from the data (initRoleComponentTree); null data gives an empty one.
    explicit CRoleComponent(CRoleComponentData* data);

    // Builds the component from the data: box, sockets, renderables with their material
    // parameters, the animation set and the skeleton the file names. False for null data.
    bool initRoleComponentTree(CRoleComponentData* data);
    CRoleComponentData* getComponentData() const { return m_pData.get(); }

    // How the animation is evaluated; kept for the caller.
    void setAnimEvaType(int type) { m_nAnimEvaType = type; }
    int getAnimEvaType() const { return m_nAnimEvaType; }

private:
    ref_ptr<CRoleComponentData> m_pData;
    int m_nAnimEvaType = 0;
};

class CRole : public CRoleComponent {
public:
    CRole() = default;
    explicit CRole(CRoleComponentData* data) : CRoleComponent(data) {}

    int GetClassType() const override { return NODE_CLASS_ROLE; }

    // The attribute store. GetInfo never returns null: a key never written gives a record of
    // type DATA_TYPE_NONE reading 0. A derived kind that overrides SetInfo(int, int) brings the
    // other forms back with "using CRole::SetInfo;".
    virtual void SetInfo(int key, int value);
    void SetInfo(int key, double value);
    void SetInfo(int key, float value);
    void SetInfo(int key, const char* text);  // null stores ""
    virtual const DATA_STRU* GetInfo(int key) const;

    // Role variables (set from the role configuration); 0 when never set.
    void SetVarInfo(int key, int value) { m_mapVars[key] = value; }
    int GetVarInfo(int key) const;
    const std::map<int, int>& GetVars() const { return m_mapVars; }

    void SetRoleConfig(int configId) { m_nRoleConfig = configId; }
    int GetRoleConfig() const { return m_nRoleConfig; }

private:
    std::map<int, DATA_STRU> m_mapInfo;
    std::map<int, std::string> m_mapInfoText;
    std::map<int, int> m_mapVars;
    int m_nRoleConfig = 0;
    LiveMark m_LiveMark{LIVE_ROLE};
};

// A role built from the data (a new role without parent).
ref_ptr<CRole> CreateRole(CRoleComponentData* data);

// One item of the role-configuration list.
struct RoleConfigItem {
    int nRoleConfigId = 0;
    std::vector<std::pair<int, int>> vVars;  // (variable key, value), in file order
    // (attribute key, value) of the lines "info.<key> = value", in file order: the attributes a
    // unit made from the configuration starts with.
    std::vector<std::pair<int, int>> vInfos;
};

// A role configuration: its id and its main component's role model file.
class CRoleConfig : public CReferenced {
public:
    CRoleConfig(int id, const std::string& mainFile) : m_nId(id), m_strMainFile(mainFile) {}

    int getId() const { return m_nId; }
    const std::string& getMainFile() const { return m_strMainFile; }
    // The main component, loaded on first use and kept; null when the file fails.
    ref_ptr<CRoleComponentData> getMainComponentData();

    // The configuration list: config id -> item.
    static std::map<int, RoleConfigItem> m_mapRoleConfig;
    // Null when the id is not listed.
    static ref_ptr<CRoleConfig> getRoleConfig(int id);

    // Replaces both lists from "roleconfig.ini" of the engine data (system_init calls it; a
    // missing file leaves them empty). A malformed file is refused whole (lists left empty).
    static bool loadConfigList();
    static bool loadConfigListFromText(const std::string& text, const std::string& fileName);
    static void clearConfigList();

private:
    int m_nId;
    std::string m_strMainFile;
    ref_ptr<CRoleComponentData> m_pMain;
    bool m_bTried = false;
};

}  // namespace zeph
