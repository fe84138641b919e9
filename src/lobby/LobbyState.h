#pragma once
// The module's side of the lobby platform: the two platform objects, the pump flag and the
// user id the shell touches. The lobby library, the result handler and the request families
// join this class with the lobby. Main thread only.
#include <cstdint>

namespace qlob {
class CZorvUser;
class IZorvSocial;
}

class CLobbyState {
public:
    // Created on first use.
    static CLobbyState& Instance();
    // Whether the state exists, without creating it.
    static bool Exists();
    // Run by the world's destructor: destroys the state and forgets it.
    static void Destroy();

    CLobbyState(const CLobbyState&) = delete;
    CLobbyState& operator=(const CLobbyState&) = delete;

    // The per-frame delivery may run: pump enabled and both platform objects present.
    bool CanPump() const { return m_bPumpEnabled && m_pUser != nullptr && m_pSocial != nullptr; }

    qlob::CZorvUser* m_pUser = nullptr;     // not owned; null until the lobby login
    qlob::IZorvSocial* m_pSocial = nullptr;  // not owned; null until the lobby login
    bool m_bPumpEnabled = true;              // switched by the scripts
    uint32_t m_uUserId = 0;

private:
    CLobbyState() = default;
    ~CLobbyState() = default;
};
