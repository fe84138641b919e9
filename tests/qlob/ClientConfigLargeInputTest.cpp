// The lobby library's configuration file at 10 MB in its worst shapes. It is read by element
// and attribute name, not as a tree, so nesting costs nothing; a port no number holds is refused
// and leaves the scripted lobby off; the first battle server of many is the one configured.
#include <gtest/gtest.h>

#include <string>

#include "qlob.h"
#include "qlob_test.h"
#include "support/LargeInput.h"
#include "support/TestFiles.h"

namespace {

using gctest::kLargeInputBytes;
using gctest::Repeated;

TEST(ClientConfigLargeInput, WorstShapesOfTenMegabytesConfigureTheFirstServerOrNone)
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR "/qlob_work");
    const std::string server = "<BattleServer address=\"10.0.0.1\" port=\"4500\"/>";
    const struct {
        const char* name;
        std::string text;
        uint16_t port;  // 0: the scripted lobby stays off
    } cases[] = {
        {"the server under deep nesting", "<QlobClient>" + Repeated("<a>") + server, 4500},
        {"the server after a comment of 10 MB", "<!--" + std::string(kLargeInputBytes, '-') + "-->" + server, 4500},
        {"many servers, the first one kept", "<QlobClient>" + Repeated(server) + "<BattleServer port=\"9\"/>", 4500},
        {"a port of 10 MB of digits", "<BattleServer port=\"" + std::string(kLargeInputBytes, '9') + "\"/>", 0},
        {"an element never closed", "<BattleServer address=\"10.0.0.1\"" + Repeated(" x=\"1\""), 0},
        {"a role name of 10 MB before the server", "<Role id=\"7\" name=\"" + std::string(kLargeInputBytes, 'r') + "\"/>" + server,
         4500},
    };
    const std::string file = folder + "Client.xml";
    const std::u16string path(file.begin(), file.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qlob::test::Reset();
        gctest::WriteFile(file, c.text);
        qlob::InitQuorl(path.c_str(), nullptr, 0);
        const qlob::test::ScriptedLobby& lobby = qlob::test::GetScriptedLobby();
        EXPECT_EQ(lobby.enabled, c.port != 0);
        EXPECT_EQ(lobby.battlePort, c.port);
        if (c.port) {
            EXPECT_EQ(lobby.battleAddress, "10.0.0.1");
        }
    }
    qlob::test::Reset();
}

}  // namespace
