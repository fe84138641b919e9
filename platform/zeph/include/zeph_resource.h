#pragma once
// Engine resources. Loading is synchronous in this layer: a resource is loaded or failed when
// its load call returns, and its callback hears about it from inside that call.
#include <string>
#include <vector>

#include "core/types/EngineString.h"
#include "core/types/Referenced.h"
#include "core/types/Stream.h"

namespace rapidxml {
template <class Ch>
class xml_node;
}

namespace zeph {

class CResource;

enum ResourceState { RES_STATE_NONE = 0, RES_STATE_LOADED = 4, RES_STATE_FAILED = 5 };

// Told when one resource finished loading (RES_STATE_LOADED) or failed (RES_STATE_FAILED).
class IResCallback {
public:
    virtual void OnResourceNotify(CResource* resource, int state) = 0;

protected:
    ~IResCallback() = default;
};

// The engine-wide resource callback (CSystem::SetResourceCallback): the layer calls it for
// resources that carry an XML description, and when such a resource is released.
class IResourceCallback {
public:
    virtual void OnResourceXml(CResource* resource, rapidxml::xml_node<char>* root) = 0;
    virtual void OnResourceRelease(CResource* resource) = 0;
    virtual void OnResourceOther(CResource* resource) = 0;

protected:
    ~IResourceCallback() = default;
};

class CResource {
public:
    CResource() = default;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;
    virtual ~CResource() = default;

    const std::string& getURL() const { return m_strURL; }
    int getState() const { return m_nState; }
    bool isReady() const { return m_nState == RES_STATE_LOADED; }
    bool isFailed() const { return m_nState == RES_STATE_FAILED; }
    void setCallBack(IResCallback* callback) { m_pCallback = callback; }
    IResCallback* getCallBack() const { return m_pCallback; }

protected:
    // Sets the state and tells the callback.
    void finish(int state);
    std::string m_strURL;

private:
    int m_nState = RES_STATE_NONE;
    IResCallback* m_pCallback = nullptr;
};

// A file loaded whole: from a pack when its name ends in ".q7p" (the pack is opened and kept,
// so its members can then be read by name), else from disk under the work folder.
class FileRes : public CReferenced, public CResource {
public:
    FileRes(const std::string& name, int priority) : m_nPriority(priority) { m_strURL = name; }

    int getPriority() const { return m_nPriority; }
    // The file's bytes; null for a pack or a failed load.
    const ref_ptr<FileMemStream>& getData() const { return m_pData; }
    bool isPack() const { return m_bPack; }

    void load(IResCallback* callback);

private:
    int m_nPriority;
    bool m_bPack = false;
    ref_ptr<FileMemStream> m_pData;
};

// Loads a file resource now; the result is never null, check isReady().
ref_ptr<FileRes> loadResFile(const String& name, int priority, IResCallback* callback = nullptr);
ref_ptr<FileRes> loadResFile(const char* name, int priority, IResCallback* callback = nullptr);

// The latest file loads asked for since the last ClearResourceRequests (a bounded record),
// oldest first.
struct ResourceRequest {
    std::string name;
    int priority;
    bool loaded;
};
std::vector<ResourceRequest> GetResourceRequests();
void ClearResourceRequests();

}  // namespace zeph
