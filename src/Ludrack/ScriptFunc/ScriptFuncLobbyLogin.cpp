// Script globals of the account login, the lobby session and the lobby role. They test and
// convert their arguments and call the lobby state or the login thread; request results come
// back later as lobby events.
#include <cstdint>
#include <string>

#include "Ludrack/world/GameObj.h"
#include "script/ScriptBinding.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "Ludrack/ScriptFunc/ScriptSecretArg.h"
#include "lobby/LobbyState.h"
#include "lobby/LoginThread.h"

namespace {

// LoginServer(account, password, server, text, number) -> 1 with a server name.
static int LoginServer(lua_State* L)
{
    ScriptArgs args(L);
    std::string account, server, fourth;
    SecretText password;
    double ignored = 0.0;
    if (!args.Exactly(5) || !args.String(account) || !ReadSecretArg(args, password) || !args.String(server) ||
        !args.String(fourth) || !args.Number(ignored))
        return 0;
    CLobbyState::Instance().Init();
    if (server.empty()) return 0;
    SetupNormalLogin(account, password.View(), server);
    ScriptResults out(L);
    out.Integer(1);
    return out.Count();
}

// ReConnectServer(): drops the social object, then runs the account login again from the start.
static int ReConnectServer(lua_State* /*L*/)
{
    if (CLobbyState::Exists()) CLobbyState::Instance().ReleaseSocial();
    LoginThread& login = LoginThread::Instance();
    // Stop waits for a running login to end, so the start below never finds it still running.
    login.Stop();
    login.Start();
    return 0;
}

static int ReleaseQlobZorvUser(lua_State* /*L*/)
{
    if (CLobbyState::Exists()) CLobbyState::Instance().ReleaseSocial();
    return 0;
}

static int GetAccountID(lua_State* L)
{
    ScriptResults out(L);
    out.UInt32(CLobbyState::Instance().m_uUserId);
    return out.Count();
}

static int SetWebLogin(lua_State* L)
{
    ScriptArgs args(L);
    CGameObj::Instance()->m_bWebLogin = args.Count() < 1 || args.ReadBoolean(1, true);
    return 0;
}

static int IsWebLogin(lua_State* L)
{
    ScriptResults out(L);
    out.Boolean(CGameObj::Instance()->m_bWebLogin);
    return out.Count();
}

static int SetQLOBMessageHandle(lua_State* L)
{
    ScriptArgs args(L);
    double on = 0.0;
    if (!args.Exactly(1) || !args.Number(on)) return 0;
    CLobbyState& state = CLobbyState::Instance();
    if (state.m_pUser && state.m_pSocial) state.m_bPumpEnabled = ScriptToInt32(on) != 0;
    return 0;
}

static int GetSelfNickName(lua_State* L)
{
    const std::string& name = CLobbyState::Instance().m_localRole.m_strName;
    if (name.empty()) return 0;
    ScriptResults out(L);
    out.String(name);
    return out.Count();
}

// One non-empty string, then the request.
template <int (CLobbyState::*Request)(const std::string&)>
static int TextRequest(lua_State* L)
{
    ScriptArgs args(L);
    std::string text;
    if (!args.Exactly(1) || !args.String(text) || text.empty()) return 0;
    (CLobbyState::Instance().*Request)(text);
    return 0;
}

static int CreateQLOBRole(lua_State* L)
{
    ScriptArgs args(L);
    std::string name;
    int32_t a = 0, b = 0;
    if (!args.Exactly(3) || !args.String(name) || name.empty() || !args.Int32(a) || !args.Int32(b)) return 0;
    CLobbyState::Instance().CreateRole(name, a, b);
    return 0;
}

static int ChangeQLOBRoleTitle(lua_State* L)
{
    ScriptArgs args(L);
    uint32_t title = 0;
    if (!args.Exactly(1) || !args.UInt32(title) || title == 0) return 0;
    CLobbyState::Instance().ChangeTitle(title);
    return 0;
}

// A request without arguments; its result is dropped.
template <int (CLobbyState::*Request)()>
static int PlainRequest(lua_State* /*L*/)
{
    (CLobbyState::Instance().*Request)();
    return 0;
}

static int ChangeQLOBRole(lua_State* L)
{
    ScriptArgs args(L);
    double ignored = 0.0;
    if (!args.Exactly(1) || !args.Number(ignored)) return 0;
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(LoginServer),
    SCRIPT_ENTRY(ReConnectServer),
    SCRIPT_ENTRY(ReleaseQlobZorvUser),
    SCRIPT_ENTRY(GetAccountID),
    SCRIPT_ENTRY(SetWebLogin),
    SCRIPT_ENTRY(IsWebLogin),
    SCRIPT_ENTRY(SetQLOBMessageHandle),
    SCRIPT_ENTRY(GetSelfNickName),
    {"ChangeSelfQLOBNickName", TextRequest<&CLobbyState::ChangeSelfNickName>},
    SCRIPT_ENTRY(CreateQLOBRole),
    {"ChangeQLOBRoleUnderwrite", TextRequest<&CLobbyState::ChangeUnderwrite>},
    SCRIPT_ENTRY(ChangeQLOBRoleTitle),
    {"CheckQLOBRoleNickName", TextRequest<&CLobbyState::CheckNickName>},
    {"QueryQLOBGameApp", PlainRequest<&CLobbyState::QueryValidGames>},
    {"PlayerQuerySelfInfo", PlainRequest<&CLobbyState::QuerySelfInfo>},
    {"PlayerQueryRoleQlobState", PlainRequest<&CLobbyState::QueryRoleQlobState>},
    SCRIPT_ENTRY(ChangeQLOBRole),
};

}  // namespace

ScriptFuncTable ScriptFuncLobbyLoginEntries() { return kEntries; }
