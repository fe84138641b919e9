-- The way into the lobby: the account login at the server named in data/game/ini/server.ini, the
-- lobby login it leads to, the role, the room list and a room joined. The lobby's results come
-- as script events, some before the stage that waits for them has begun, so each is kept as a
-- fact the stage finds.
local ACCOUNT, PASSWORD, ACCOUNT_SERVER = "sample", "sample-pass", "Sample"
local MISTYPED = "sample-pas"
RoadLobby = {}

function OnRoadLoginStage(stage)
    if stage == 1 then RoadFact("account login") end
end

-- The player mistypes the password first; the server refuses it and the second try goes in.
-- A second refusal ends the road.
function OnRoadLoginFailed(message, text)
    if RoadStageName() == "login" and not RoadLobby.retried and RoadLobby.mistyped then
        RoadLobby.retried = true
        RoadCount("logins refused")
        RoadNote("refused because", tostring(text))
        RegisterTimeoutEvent(0, 0, "RoadLoginAgain")
        return
    end
    RoadStop("the account login failed: " .. tostring(text))
end

function RoadLoginAgain()
    if LoginServer(ACCOUNT, PASSWORD, ACCOUNT_SERVER, "", 0) == 1 then ReConnectServer() end
end

function OnRoadLobbyLogin(result)
    RoadCount("lobby logins")
    if result ~= 0 then
        RoadStop("the lobby login failed with " .. tostring(result))
        return
    end
    RoadFact("lobby login")
end

function OnRoadRoleState(state)
    RoadLobby.roleState = state
    RoadFact("role state")
end

-- The local role's information lists the rooms the first time.
function OnRoadRoleInfo(roleId, name, ...)
    if select(32, ...) ~= 1 then return end
    RoadCount("role answers")
    if RoadLobby.role then return end
    RoadLobby.role = name
    RoadLobby.roleId = roleId
    RoadFact("role")
    PlayerEnumRooms(1, 10)
end

-- The first listed room is joined.
function OnRoadRoomList(value, count)
    RoadCount("room lists")
    RoadLobby.rooms = count
    if count > 0 and not RoadLobby.joining then
        RoadLobby.joining = true
        PlayerJionRoom(PlayerGetRoomGuidString(1), "")
    end
end

function OnRoadEnterRoom(entered, key)
    if entered ~= 1 then
        RoadStop("entering the room failed")
        return
    end
    RoadLobby.room = PlayerGetRoomName(1)
    RoadFact("room")
end

-- Everyone in the room is ready: the battle may start.
function OnRoadRoomReady()
    RoadCount("ready rooms")
    RoadFact("ready")
end

RegisterSystemEvent(10004, "OnRoadLoginStage")
RegisterSystemEvent(10027, "OnRoadLoginFailed")
RegisterSystemEvent(20017, "OnRoadLobbyLogin")
RegisterSystemEvent(20043, "OnRoadRoleState")
RegisterSystemEvent(20032, "OnRoadRoleInfo")
RegisterSystemEvent(20019, "OnRoadRoomList")
RegisterSystemEvent(20023, "OnRoadEnterRoom")
RegisterSystemEvent(20021, "OnRoadRoomReady")

RoadAddStage("login", {"logins refused", "lobby logins"}, function()
    RoadWaitFact("account login")
    RoadWaitFact("lobby login")
    RoadNote("web login", tostring(IsWebLogin()))
    RoadLobby.mistyped = true
    if LoginServer(ACCOUNT, MISTYPED, ACCOUNT_SERVER, "", 0) ~= 1 then
        RoadStop("the account login could not be set up")
        return
    end
    -- The world object's script class chooses the account server and starts the login thread.
    local world = GetGameObj()
    world:Login_ChangeServer(ACCOUNT_SERVER)
    RoadNote("login server", world:GetLoginServer())
    world:Login_RunThread()
end, function()
    RoadNote("account", GetAccountID())
end)

RoadAddStage("lobby", {"role answers", "room lists", "ready rooms"}, function()
    RoadWaitFact("role state")
    RoadWaitFact("role")
    RoadWaitFact("room")
    RoadWaitFact("ready")
end, function()
    RoadNote("role", RoadLobby.role)
    RoadNote("nick name", GetSelfNickName())
    RoadNote("rooms listed", RoadLobby.rooms)
    RoadNote("room", RoadLobby.room)
    RoadNote("room owner", IsCurrentPlayerRoomOwner())
    RoadNote("owner id", GetCurRoomOwnerID())
    local id, nick, camp = GetRoomPlayerInfoByIndex(1)
    RoadNote("first in the room", string.format("%s %s camp %s", tostring(id), tostring(nick), tostring(camp)))
    -- The room as its list showed it, and what its owner settles before the start.
    local shown = {}
    for _, field in ipairs({"CurrentUsers", "MaxUsers", "PswdState", "OwnerName", "OwnerID", "OwnerLookface",
        "GameState", "HeroMode", "Map", "DenyState", "ReqLev", "ReqEscRetio", "JudgesCount"}) do
        shown[#shown + 1] = tostring(_G["PlayerGetRoom" .. field](1))
    end
    RoadNote("room fields", table.concat(shown, " "))
    RoadNote("room id", type(PlayerGetRoomID(1)))
    RoadNote("judge flag", PlayerGetRoomJudgeFlag(1))
    PlayerSetJudgeOption(false)
    PlayerSelectCamp(1)
    PlayerSendRoomTalkMsg("good luck, have fun")
    PlayerAddRobot(1)
    PlayerKickRoomUsers(20001)
    -- How quickly the account server answers a connection (the time itself is the machine's).
    local servers = LoadIniFile_cpp("ini/server.ini")
    local server = servers and servers[ACCOUNT_SERVER]
    if server then
        local probe = GetGameObj():GameServerPing(server.Address, tonumber(server.LocalPort), 2)
        RoadNote("account server answers a probe", tostring(probe ~= nil))
    end
    SetQLOBMessageHandle(1)
    ChangeQLOBRoleTitle(2)
    ChangeQLOBRole(1)
    SetWebLogin(false)
end)
