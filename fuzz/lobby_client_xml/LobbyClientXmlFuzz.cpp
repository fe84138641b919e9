// The lobby's Client.xml: the input is the lobby library's configuration file, read when the
// lobby starts; the lobby session then logs in and asks for the role, so that the role and the
// battle server it configures reach the module through the library's answers.
// Oracle (besides the harness's): a configured battle server has a port of 1 to 65535.
#include <cstdint>
#include <string>

#include "FuzzHarness.h"
#include "FuzzWorld.h"
#include "lobby/LobbyState.h"
#include "qlob_test.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartHarness();
    fuzz::StartScriptWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    fuzz::WriteWorkFile("QlobData/Config/Client.xml", std::string_view(reinterpret_cast<const char*>(data), size));
    CLobbyState& lobby = CLobbyState::Instance();
    lobby.Init();
    const qlob::test::ScriptedLobby& configured = qlob::test::GetScriptedLobby();
    if (configured.enabled)
        fuzz::Check(configured.battlePort >= 1, "a configured battle server has a port of 1 to 65535");
    if (lobby.LoginLobby(1, "127.0.0.1", 8000, 0) == 1) {
        lobby.PumpResults();
        lobby.GetRoleState();
        lobby.QuerySelfInfo();
        lobby.PumpResults();
    }
    CLobbyState::Destroy();
    qlob::test::Reset();
    return 0;
}
