#include "lobby/LobbyState.h"

namespace {
CLobbyState* s_pLobbyState = nullptr;
}

CLobbyState& CLobbyState::Instance()
{
    if (!s_pLobbyState) s_pLobbyState = new CLobbyState();
    return *s_pLobbyState;
}

bool CLobbyState::Exists() { return s_pLobbyState != nullptr; }

void CLobbyState::Destroy()
{
    // The handler, the social object's release and the library's shutdown join here with the
    // lobby library.
    delete s_pLobbyState;
    s_pLobbyState = nullptr;
}
