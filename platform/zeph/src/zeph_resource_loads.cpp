#include "zeph_resource.h"

#include <vector>

#include "zeph_log.h"

// The pending-load queue: loads started with CResource::startLoad finish in the engine update.
namespace zeph {
namespace {

struct PendingLoad {
    ref_ptr<CReferenced> owner;
    CResource* resource;
};

std::vector<PendingLoad>& PendingLoads()
{
    static std::vector<PendingLoad> loads;
    return loads;
}

// The loads finishing in the current ProcessResourceLoads. A callback may detach another
// callback (a script handler leaving the map) while later loads of this run still wait here.
std::vector<PendingLoad>& DueLoads()
{
    static std::vector<PendingLoad> loads;
    return loads;
}

void Detach(std::vector<PendingLoad>& loads, IResCallback* callback)
{
    for (PendingLoad& load : loads)
        if (load.resource->getCallBack() == callback) load.resource->setCallBack(nullptr);
}

}  // namespace

void CResource::startLoad(CReferenced* self, IResCallback* callback)
{
    setCallBack(callback);
    PendingLoads().push_back({ref_ptr<CReferenced>(self), this});
}

bool CResource::load(const char* path, int, IResCallback* callback, bool)
{
    auto* self = dynamic_cast<CReferenced*>(this);
    if (!path || !*path || !self) {
        EngineLog("resource load refused: %s", path && *path ? path : "empty name");
        return false;
    }
    m_strURL = path;
    startLoad(self, callback);
    return true;
}

void CResource::completeLoad()
{
    m_pResData = ReadResourceFile(m_strURL);
    if (!m_pResData) {
        finish(RES_STATE_FAILED);
        return;
    }
    initRes();
    finish(RES_STATE_LOADED);
}

void ProcessResourceLoads()
{
    std::vector<PendingLoad>& due = DueLoads();
    if (!due.empty()) return;  // entered again from a callback: the outer run goes on
    due.swap(PendingLoads());
    for (size_t i = 0; i < due.size(); ++i) due[i].resource->completeLoad();
    // Swapped out first: an owner's destructor may start or detach loads.
    std::vector<PendingLoad> done;
    done.swap(due);
}

int GetPendingResourceLoadCount() { return static_cast<int>(PendingLoads().size()); }

void DetachResourceCallback(IResCallback* callback)
{
    if (!callback) return;
    Detach(PendingLoads(), callback);
    Detach(DueLoads(), callback);
}

void ClearResourceLoads()
{
    // Swapped out first: an owner's destructor may start or detach loads.
    std::vector<PendingLoad> dropped;
    dropped.swap(PendingLoads());
}

}  // namespace zeph
