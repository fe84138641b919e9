#pragma once
// Resource files the scripts ask for in the background ("LoadResource"): the pending entries the
// main tick polls each frame, and the callback that tells the scripts of each file (event
// 100005, with the values the scripts attached). Main thread only.
#include <list>
#include <map>
#include <string>
#include <vector>

#include "types/EngineString.h"
#include "zeph_any.h"
#include "zeph_resource.h"

class CServerRes {
public:
    CServerRes();
    CServerRes(const CServerRes&) = delete;
    CServerRes& operator=(const CServerRes&) = delete;
    // The group drops its files, then goes.
    virtual ~CServerRes();
    virtual bool IsReady() const { return false; }

    zeph::FileRes* GetGroup() const { return m_pGroup.get(); }
    const std::vector<String>& GetNames() const { return m_vNames; }

protected:
    ref_ptr<zeph::FileRes> m_pGroup;  // the entry's files as children
    std::vector<String> m_vNames;
};

class CServerResCallback : public CServerRes {
public:
    bool IsReady() const override { return m_pGroup->isReady(); }
    void SetScriptName(const std::string& name) { m_strScriptName = name; }
    // Starts loading the file, tells the resource callback what to report for it, and adds it to
    // the entry.
    void Load(const String& file);

    int m_nValue1 = 0;
    int m_nValue2 = 0;
    std::string m_strScriptName;
};

class CResouseCallback final : public zeph::IResCallback {
public:
    // Statuses 4 and 5 of a registered resource fire event 100005 (status, first value, second
    // value, script name, URL) and forget the resource; anything else is ignored.
    void OnResourceNotify(zeph::CResource* resource, int state) override;
    // Replaces any earlier argument list of the resource.
    void Register(zeph::CResource* resource, int value1, int value2, const std::string& scriptName);
    void Forget(zeph::CResource* resource) { m_mapArgs.erase(resource); }
    bool IsRegistered(zeph::CResource* resource) const { return m_mapArgs.count(resource) != 0; }

private:
    std::map<zeph::CResource*, std::list<zeph::Any>> m_mapArgs;
};

// Made on first use.
CResouseCallback* GetResouseCallback();
// "DestoryMap": the loads still pending on the callback are detached first, so that a load that
// finishes later reaches nothing; then the callback is deleted.
void DestroyResouseCallback();

std::list<CServerRes*>& GetServerResList();
// Destroys and removes every ready entry; the others keep their order.
void PollServerResources(std::list<CServerRes*>& list);
// Shutdown: every entry, pending or not, is detached from the callback and destroyed.
void DestroyServerResList();

// "LoadResource": a new entry with the two values and the script name, loading the file, at the
// end of the pending list.
CServerResCallback* LoadServerResource(const String& file, int value1, int value2, const std::string& scriptName);
