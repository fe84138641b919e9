#include "network/NetworkLock.h"

namespace {

// Made when the module is loaded, before any thread can reach it, and deleted at unload.
class NetworkLockHolder {
public:
    NetworkLockHolder() { InitializeCriticalSection(&m_cs); }
    ~NetworkLockHolder() { DeleteCriticalSection(&m_cs); }
    NetworkLockHolder(const NetworkLockHolder&) = delete;
    NetworkLockHolder& operator=(const NetworkLockHolder&) = delete;
    CRITICAL_SECTION m_cs;
};

NetworkLockHolder g_networkLock;

}  // namespace

CRITICAL_SECTION* GetNetworkLock() { return &g_networkLock.m_cs; }
