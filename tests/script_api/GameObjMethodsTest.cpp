// The game-side methods of "CGameObj" from real Lua, through the value GetGameObj() gives: what
// each changes or returns, and the counts that make them do nothing.
#include <unistd.h>

#include <string>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "Ludrack/ScriptFunc/GameObjClass.h"
#include "ScriptApiFixture.h"
#include "lobby/LoginThread.h"
#include "network/NetworkManager.h"
#include "support/LoopbackSockets.h"
#include "zeph.h"

namespace {

class GameObjMethods : public ScriptApiFixture {
protected:
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        RegisterCGameObjClass(L);
        // Each test calls its methods on this global. A failure here is fatal in SetUp, so the
        // test body does not run with g missing.
        ASSERT_TRUE(Run("g = GetGameObj()")) << m_strError;
    }
    void TearDown() override
    {
        // These objects are shared by the whole process, so they are destroyed after each test to
        // keep one test's settings out of the next. The base comes last because it closes the Lua
        // state.
        CHeadTopMgr::DestroyInstance();
        CGameObj::Destroy();
        DestroyNetworkManager();
        ScriptApiFixture::TearDown();
    }
};

TEST_F(GameObjMethods, BloodNumberModeChangesOnlyForKindZeroWithTwoValues)
{
    CHeadTopMgr* hud = CHeadTopMgr::GetInstance();
    hud->SetShowBloodType(1);
    struct Case {
        const char* call;
        int mode;
    };
    // The mode carries over from case to case, so the order matters. The first three calls are
    // refused and leave the 1 set above, the fourth stores 3, and the last truncates 0.9 to kind 0
    // and 2.7 to mode 2.
    const Case cases[] = {{"g:SetShowBloodIntValue(1, 3)", 1},
                          {"g:SetShowBloodIntValue(0)", 1},
                          {"g:SetShowBloodIntValue(0, 3, 4)", 1},
                          {"g:SetShowBloodIntValue(0, 3)", 3},
                          {"g:SetShowBloodIntValue(0.9, 2.7)", 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(c.call), "n=0") << c.call;
        EXPECT_EQ(hud->m_nShowBloodType, c.mode) << c.call;
    }
}

TEST_F(GameObjMethods, FullWidthCheckAndTheOtherGameSideValues)
{
    struct Case {
        const char* call;
        const char* shown;
    };
    g_dGraphicsScore = 4321.5;
    // The cases run in order on one object. Only the one-argument Login_ChangeServer takes effect,
    // so the last case still reads Alpha after the refused 'Beta' call. The doubled backslash
    // hands Lua the decimal escape for byte 161.
    const Case cases[] = {
        {"g:CheckFullCorner('')", "n=1:false"},
        {"g:CheckFullCorner('plain ascii')", "n=1:false"},
        {"g:CheckFullCorner('a\\161\\161b')", "n=1:true"},
        {"g:CheckFullCorner()", "n=0"},
        {"g:CheckFullCorner('a', 'b')", "n=0"},
        {"g:GetGraphicPerformanceAvgFPS()", "n=1:4321.5"},
        {"g:SetDecal(1.5)", "n=0"},
        {"g:SetDecal(1.5, -2)", "n=0"},
        {"g:Login_ChangeServer()", "n=0"},
        {"g:Login_ChangeServer('Alpha')", "n=0"},
        {"g:Login_ChangeServer('Beta', 1)", "n=0"},
        {"g:GetLoginServer()", "n=1:Alpha"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.shown) << c.call;
    // The pair must come from the two-number SetDecal call.
    const auto decal = zeph::GetSceneManager(0)->GetDecalValues();
    EXPECT_EQ(decal.first, 1.5f);
    EXPECT_EQ(decal.second, -2.0f);

    EXPECT_TRUE(Run("g:SetHitBoxRender(true)")) << m_strError;
    EXPECT_TRUE(CGameObj::Instance()->m_bHitBoxRender);
    // With no argument the switch reads as false, so the call turns off what the line before
    // turned on.
    EXPECT_TRUE(Run("g:SetHitBoxRender()")) << m_strError;
    EXPECT_FALSE(CGameObj::Instance()->m_bHitBoxRender);
}

TEST_F(GameObjMethods, GameServerPingAnswersWithTheMeanOrNothing)
{
    gctest::LoopbackSocket listener(SOCK_STREAM);
    const std::string port = std::to_string(listener.Port());
    // The measured time varies from run to run, so only its type is compared. If the method gave
    // no value, type() would raise an error.
    EXPECT_EQ(Eval("type(g:GameServerPing('127.0.0.1', " + port + ", 2))"), "n=1:number");
    EXPECT_EQ(Eval("g:GameServerPing('', 0, 3)"), "n=0");
    // The count is read as 0 when absent.
    EXPECT_EQ(Eval("g:GameServerPing('127.0.0.1:" + port + "')"), "n=0");
    // Takes each connection the pings left waiting and closes its descriptor, until Accept gives a
    // negative result.
    for (int fd; (fd = listener.Accept(50)) >= 0;) close(fd);
}

TEST_F(GameObjMethods, GamePingIsTheBattleLinksRoundTrip)
{
    // The expected number is read from the manager itself, so the test depends on no fixed round
    // trip.
    EXPECT_EQ(Eval("g:GetGamePing()"), "n=1:" + std::to_string(GetNetworkManager()->LastRoundTrip()));
}

}  // namespace
