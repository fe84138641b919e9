/*
 * Loads files for the scripts in the background and reports each outcome back as a script event.
 * LoadServerResource builds an entry, whose Load starts the file and leaves the script's values
 * with the shared callback, keyed by the resource, until a final state arrives. Entries wait in
 * one list: PollServerResources deletes the ready ones, and DestroyServerResList clears whatever
 * is left at shutdown.
 */
#include "Ludrack/map/ServerRes.h"

#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"

namespace {

constexpr int kServerResEvent = 100005;
constexpr int kServerResPriority = 2;

CResouseCallback* s_pResouseCallback = nullptr;
std::list<CServerRes*>* s_pServerResList = nullptr;

}  // namespace

CServerRes::CServerRes() : m_pGroup(new zeph::FileRes("", kServerResPriority)) {}

CServerRes::~CServerRes()
{
    m_vNames.clear();
    m_pGroup->clearChile();
}

void CServerResCallback::Load(const String& file)
{
    ref_ptr<zeph::FileRes> res(new zeph::FileRes(file.c_str(), kServerResPriority));
    CResouseCallback* callback = GetResouseCallback();
    res->load(callback);
    callback->Register(res.get(), m_nValue1, m_nValue2, m_strScriptName);
    m_vNames.push_back(file);
    m_pGroup->addRes(res.get());
}

void CResouseCallback::Register(zeph::CResource* resource, int value1, int value2, const std::string& scriptName)
{
    // This order, two ints and then the string, is the order in which OnResourceNotify reads them
    // back; the two must change together.
    m_mapArgs[resource] = {zeph::Any(value1), zeph::Any(value2), zeph::Any(scriptName)};
}

void CResouseCallback::OnResourceNotify(zeph::CResource* resource, int state)
{
    if (state != zeph::RES_STATE_LOADED && state != zeph::RES_STATE_FAILED) return;
    auto found = m_mapArgs.find(resource);
    if (found == m_mapArgs.end()) return;
    auto arg = found->second.begin();
    const int value1 = arg->getInt();
    const int value2 = (++arg)->getInt();
    const std::string scriptName = (++arg)->getString();
    // The values are copied out first, because the erase destroys the list they sit in. With the
    // entry gone, a second notice for the same resource finds nothing and fires no second event.
    m_mapArgs.erase(found);

    SystemEventMgr* events = SystemEventMgr::Instance();
    events->PushArgInt(state);
    events->PushArgInt(value1);
    events->PushArgInt(value2);
    events->PushArgString(scriptName);
    events->PushArgString(resource->getUrl());
    events->FireEvent(kScriptCategory, kServerResEvent, kEverySubId);
}

CResouseCallback* GetResouseCallback()
{
    if (!s_pResouseCallback) s_pResouseCallback = new CResouseCallback();
    return s_pResouseCallback;
}

void DestroyResouseCallback()
{
    if (!s_pResouseCallback) return;
    zeph::DetachResourceCallback(s_pResouseCallback);
    delete s_pResouseCallback;
    s_pResouseCallback = nullptr;
}

std::list<CServerRes*>& GetServerResList()
{
    if (!s_pServerResList) s_pServerResList = new std::list<CServerRes*>();
    return *s_pServerResList;
}

void PollServerResources(std::list<CServerRes*>& list)
{
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->IsReady()) {
            delete *it;
            // erase returns the next position, so the loop does not step from a removed node.
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

void DestroyServerResList()
{
    if (!s_pServerResList) return;
    for (CServerRes* entry : *s_pServerResList) {
        zeph::FileRes* group = entry->GetGroup();
        for (int i = 0; i < group->getChildCount(); ++i) {
            zeph::FileRes* file = group->getChild(i);
            // Both links are cut while the entry still holds its files. The map's keys are plain
            // pointers, so a key left behind could match a later resource at the same address.
            file->setCallBack(nullptr);
            // The pointer is tested directly, since GetResouseCallback would create a callback
            // only to forget a file.
            if (s_pResouseCallback) s_pResouseCallback->Forget(file);
        }
        delete entry;
    }
    delete s_pServerResList;
    s_pServerResList = nullptr;
}

CServerResCallback* LoadServerResource(const String& file, int value1, int value2, const std::string& scriptName)
{
    auto* entry = new CServerResCallback();
    entry->m_nValue1 = value1;
    entry->m_nValue2 = value2;
    entry->SetScriptName(scriptName);
    entry->Load(file);
    GetServerResList().push_back(entry);
    return entry;
}
