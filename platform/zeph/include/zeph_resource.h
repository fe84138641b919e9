#pragma once
// Engine resources. A load started with CResource::startLoad (FileRes::load, models, resource
// nodes) finishes inside the next CSystem::Process: its callback then hears
// RES_STATE_LOADED or RES_STATE_FAILED. loadResFile still loads at once, for callers that need
// the bytes before they go on. A callback that goes away before its loads finish detaches
// itself with DetachResourceCallback, and those loads then report to nobody.
#include <string>
#include <vector>

#include "types/EngineString.h"
#include "types/Referenced.h"
#include "types/Stream.h"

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

    const std::string& getUrl() const { return m_strURL; }
    int getState() const { return m_nState; }
    virtual bool isReady() const { return m_nState == RES_STATE_LOADED; }
    bool isFailed() const { return m_nState == RES_STATE_FAILED; }
    // 100 once the load has finished, loaded or failed; 0 before.
    int getLoadPercent() const { return m_nState == RES_STATE_NONE ? 0 : 100; }
    void setCallBack(IResCallback* callback) { m_pCallback = callback; }
    IResCallback* getCallBack() const { return m_pCallback; }

    // A value the engine-wide resource callback hangs on the resource; the engine never reads it.
    void setResUserData(void* data) { m_pUserData = data; }
    void* getResUserData() const { return m_pUserData; }

    // The file's bytes, kept from the load until releaseResData; null before and for a failed read.
    const ref_ptr<FileMemStream>& getResData() const { return m_pResData; }
    void releaseResData() { m_pResData = nullptr; }

    // Queues the load; self is the object that owns this resource, held until the load finished.
    void startLoad(CReferenced* self, IResCallback* callback);
    // Names the resource's file and queues its load (the owner is this object's counted base).
    // False, and nothing queued, for an empty name or a resource that is not counted. The
    // priority and the last argument are accepted and kept for nothing.
    bool load(const char* path, int priority, IResCallback* callback, bool reserved);
    // Run by the pending-load queue. This base reads the file named by the URL, hands its bytes
    // to initRes and reports loaded, or reports failed when the file cannot be read.
    virtual void completeLoad();

protected:
    // The bytes are in getResData(). The return value is the resource's own; the engine ignores it.
    virtual bool initRes() { return false; }
    // Sets the state and tells the callback.
    void finish(int state);
    void setResData(const ref_ptr<FileMemStream>& data) { m_pResData = data; }
    std::string m_strURL;

private:
    int m_nState = RES_STATE_NONE;
    IResCallback* m_pCallback = nullptr;
    void* m_pUserData = nullptr;
    ref_ptr<FileMemStream> m_pResData;
};

// The loads started since the last CSystem::Process, finished there in the order they were
// started. Loads started from a callback during that run wait for the next one.
void ProcessResourceLoads();
int GetPendingResourceLoadCount();
// Every pending load told to this callback now reports to nobody.
void DetachResourceCallback(IResCallback* callback);
// Drops the pending loads without finishing them (system_uninit).
void ClearResourceLoads();
// The bytes of a file named as resource URLs are: relative to the work folder, or
// "<pack>.q7p/<member>" for a member of a map pack; null when the name leaves the work folder
// (NameInsideWorkFolder), or the file or member is missing, not a regular file or too large.
ref_ptr<FileMemStream> ReadResourceFile(const std::string& url);

// A file loaded whole: from a pack when its name ends in ".q7p" (the pack is opened and kept,
// so its members can then be read by name), else from disk under the work folder.
// A file resource is also a group: the resources added with addRes are its children, and a
// group with children is ready once every child is ready (a failed child keeps it unready).
class FileRes : public CReferenced, public CResource {
public:
    FileRes(const std::string& name, int priority) : m_nPriority(priority) { m_strURL = name; }

    int getPriority() const { return m_nPriority; }
    // The file's bytes; null for a pack, a group or a load not finished or failed.
    const ref_ptr<FileMemStream>& getData() const { return getResData(); }
    bool isPack() const { return m_bPack; }

    using CResource::load;
    // Starts the load; it finishes in the next CSystem::Process.
    void load(IResCallback* callback);
    // Loads now; the callback hears the result before this returns.
    void loadNow(IResCallback* callback);
    void completeLoad() override;

    bool isReady() const override;
    void addRes(FileRes* child);
    // Drops every child.
    void clearChile() { m_vChildren.clear(); }
    int getChildCount() const { return static_cast<int>(m_vChildren.size()); }
    FileRes* getChild(int index) const { return m_vChildren[static_cast<size_t>(index)].get(); }

private:
    int m_nPriority;
    bool m_bPack = false;
    std::vector<ref_ptr<FileRes>> m_vChildren;
};

// Loads a file resource now (FileRes::loadNow); the result is never null, check isReady().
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
