-- Start script of the sample work folder. Once the game is up (script event 10004, stage 0) it
-- loads the sample map, checks it and leaves it, then loads it again for the battle; on that
-- map it makes a hero and two creeps, plays actions on them whose end callbacks report back, and
-- runs a repeating timer that sends a unit into its next attack every 1.2 seconds. It also places
-- a simple unit (kind 2, look 110) whose attacks the module presents itself from
-- ini/SimpleSkill.ini when the battle server sends them.
print("main_nopack.lua: start script ran")

GameUpCount = 0
ActionsEnded = 0
TimerRuns = 0

local HERO_ID, HERO_CONFIG = 1, 5001
local CREEP_CONFIG = 6001
local SIMPLE_ID, SIMPLE_KIND, SIMPLE_LOOK = 4, 2, 110
local ATTACK, SKILL, IDLE = 101, 110, 100
local units = {}

-- Action events: (event code, 1, then the arguments named with the action). Code 4 is the end
-- of the action; the others (start, key point, loop) are not counted. A callback's arguments are
-- kept per function name, so every unit gets a function of its own.
local ACTION_ENDED = 4
local function EndCallbackOf(unitId)
    local name = "OnActionEnd" .. unitId
    _G[name] = function(code, flag, actionName)
        if code ~= ACTION_ENDED then return end
        ActionsEnded = ActionsEnded + 1
        print(string.format("main_nopack.lua: unit %d finished its %s", unitId, actionName))
    end
    return name
end

-- The action once, its end reported, then the idle loop.
local function Play(unit, unitId, action, actionName)
    unit:DoAction(2, {{action, 1, -1, 1, EndCallbackOf(unitId), actionName}, {IDLE, 0, -1, 1}})
end

-- The hero's skills, once: it aims a point skill, sweeps the ground toward the creeps, throws a
-- hook, rushes, fires a piercing projectile and a projectile with a hit box, and marks a creep
-- with a repeating effect. The hits they report reach the scripts as events.
SkillEvents = {}
for _, id in ipairs({10005, 10014, 10030, 10031}) do
    _G["OnSkillEvent" .. id] = function(...)
        SkillEvents[id] = (SkillEvents[id] or 0) + 1
    end
    RegisterSystemEvent(id, "OnSkillEvent" .. id)
end

function UseSkills()
    if not EffectHittedSetValue then return end
    StartSkill(1, 10, 0, 0, 0)
    EndSkillRangeShow()
    local sweep = EffectHittedSetValue("Hit_Flash", 3, 20, 20, 0, 20, 32, 0, HERO_ID, 6, 10, 1, 0, 0, 0)
    local hook = CatchEffectTest("Hit_Flash", 0, 16, 28, 0, 20, 20, 0, HERO_ID, 8, 12, 8)
    RushHittedSkillSetValue(HERO_ID, 6, 0, 2, 0, 0)
    PunctureEffectHittedSetValue(HERO_ID, 1, 2, "Hit_Flash", 1, 6, 20, 20, 0)
    local bullet = CreateEffect2("Hit_Flash")
    if bullet then BulletEffectHittedSetValue(HERO_ID, bullet, 1, 0, 2, 0, 0, 0) end
    AddContinueEffect(2, 2, 3, 500, 1)
    DeadlyConnectEffect("Hit_Flash", 10, {HERO_ID, 2, 3}, 3)
    -- The ground the hero stands on opens for good; the aim is checked against a five-point area.
    SetMapOpenFogPoint(20, 20, 1)
    local inside = PtInPolygonARC(10, 10, 30, 10, 30, 30, 20, 40, 10, 30, 20, 20)
    print(string.format("main_nopack.lua: the hero's skills: sweep %s, hook %s, aim inside %s", tostring(sweep),
        tostring(hook), tostring(inside)))
end

function OnTimer()
    TimerRuns = TimerRuns + 1
    if FollowHero and TimerRuns == 1 then
        GetCameraEyeNode():SetPos(20, 24, 30)
        GetCameraAtNode():SetPos(20, 20, 0)
    elseif FollowHero then
        SetCameraFollowNode(FollowHero)
        FollowHero = nil
    end
    if TimerRuns == 2 then UseSkills() end
    if Road.pinged and not Road.roundTrip then
        Road.roundTrip = GetGameObj():GetGamePing()
        print(string.format("main_nopack.lua: battle round trip %d ms", Road.roundTrip))
    end
    local pick = units[(TimerRuns - 1) % #units + 1]
    print(string.format("main_nopack.lua: timer %d sends unit %d to attack", TimerRuns, pick.id))
    Play(pick.unit, pick.id, ATTACK, "attack")
end

-- The sample map: a map pack whose members are also found in the folder data/maps/sample/ when
-- the files are loose. Its load reports 100002 to 100004 at once and 100001 once the terrain
-- is ready.
local MAP_ID = 1
local MAP_PACK = "data/maps/sample.q7p"
local MAP_EVENTS = {[100001] = "terrain", [100002] = "map objects", [100003] = "water", [100004] = "effects"}
MapEvents = {}
MapChecks = {}
MapLoads = 0

local function MapSay(text) print("main_nopack.lua: map: " .. text) end

for id in pairs(MAP_EVENTS) do
    _G["OnMapEvent" .. id] = function(mapId)
        MapEvents[#MapEvents + 1] = id
        MapSay(string.format("%s of map %d ready (%d)", MAP_EVENTS[id], mapId, id))
        if id == 100001 then OnMapReady() end
    end
    RegisterSystemEvent(id, "OnMapEvent" .. id)
end

function OnServerResource(status, a, b, name, url)
    print(string.format("main_nopack.lua: resource %s arrived (status %d)", tostring(url), status))
end
RegisterSystemEvent(100005, "OnServerResource")

local function LoadSampleMap()
    MapLoads = MapLoads + 1
    LoadMapQ7P(MAP_PACK, MAP_ID)
    CreateMap(MAP_PACK .. "/terrain.map", MAP_PACK .. "/objects.xml", MAP_PACK .. "/water.xml", MAP_PACK .. "/effects.xml",
        "lighting.ini", MAP_ID,
        "data/maps/sample/navgrid.mask", MAP_PACK, 0.12, 0.4, 1.0, 0.0235, 0.1059, 0.1373, 500, 256, 256)
    RtsMapInit()
end

-- The first load checks the map from the scripts' side and leaves it; the second one stays for
-- the battle.
local function CheckSampleMap()
    local w, h = GetMapGetWorldSize()
    MapChecks.size = string.format("%gx%g", w, h)
    MapChecks.high = GetMapHeight(100, 100)
    MapChecks.water = GetWaterFlag(82, 20)
    local path = GetPathNodePoint(30, 10, 0, 30, 100, 0)
    MapChecks.path = #path
    MapChecks.valid = IsValidPlace(10, 10, 0)
    MapSay(string.format("world %s, height at (100, 100) %g, water at (82, 20) %s, path around the wall %d nodes",
        MapChecks.size, MapChecks.high, tostring(MapChecks.water), MapChecks.path))
    if LimitCameraMove then LimitCameraMove(0, 0, w, h) else MapSay("camera bounds wait for LimitCameraMove") end
    -- The map's sound is played here once the sound globals exist (CreateBackgroundSound).
    if CreateBackgroundSound then CreateBackgroundSound("sound/sample_wind.wav", true) end
    -- A table effect as the skill scripts make theirs, on the map's camp 1.
    MapChecks.effect = CreateEffect2("Hit_Flash", 1) ~= nil
    MapSay("table effect Hit_Flash made: " .. tostring(MapChecks.effect))
    if MouseScreenToGroundPos then MapChecks.ground = MouseScreenToGroundPos(512, 384) end
    if CheckPosIsInWarfog then MapChecks.fog = CheckPosIsInWarfog(100, 100, 0) end
    LoadResource(MAP_PACK .. "/lighting.ini", 3, 0, "lighting")
    MakeSmallMap()
    LeaveMap()
    RtsMapDestroy()
    MapSay("left the map")
end

function OnMapReady()
    if MapLoads == 1 then
        CheckSampleMap()
        LoadSampleMap()
    elseif MapLoads == 2 and not MapPlaying then
        MapPlaying = true
        MakeSmallMap()
        MakeUnits()
    end
end

function OnGameUp(stage)
    GameUpCount = GameUpCount + 1
    print("main_nopack.lua: script event 10004, stage " .. tostring(stage))
    if stage ~= 0 then return end
    LoadSampleMap()
end

function MakeUnits()
    local registry = GetPlayerMgr()
    local hero = registry:CreatePlayerByConfig(HERO_ID, HERO_CONFIG)
    if not hero then
        print("main_nopack.lua: the hero could not be made")
        return
    end
    hero:SetLook(1)
    hero:SetStringInfo(1408, "SampleHero")
    SetHeroIDTo(HERO_ID)
    -- The camera looks down on the hero from above, a little behind it; the engine takes the
    -- placed nodes at its next update, and from the first timer on the camera follows the hero.
    hero:SetPos(20, 20, 0)
    FollowHero = hero
    units[#units + 1] = {id = HERO_ID, unit = hero}
    for id = 2, 3 do
        local creep = registry:CreatePlayerByConfig(id, CREEP_CONFIG)
        if creep then
            creep:SetLook(1)
            creep:SetPos(8 + 8 * id, 26, 0)
            creep:SetStringInfo(1408, "Creep " .. id)
            units[#units + 1] = {id = id, unit = creep}
        end
    end
    hero:SetInfo(2007, 100)
    -- Not in the timer's list: its skills are the module's, not the scripts'.
    local simple = registry:CreatePlayerByConfig(SIMPLE_ID, CREEP_CONFIG)
    if simple then
        simple:SetLook(SIMPLE_LOOK)
        simple:SetInfo(2101, SIMPLE_KIND)
        simple:SetInfo(2007, 100)
        simple:SetPos(26, 16, 0)
    end
    print(string.format("main_nopack.lua: %d units on the map, unit %d is the hero", registry:GetPlayerAmount(), HERO_ID))

    Play(hero, HERO_ID, SKILL, "skill")
    for i = 2, #units do Play(units[i].unit, units[i].id, ATTACK, "attack") end
    RegisterTimeoutEvent(1200, 1, "OnTimer")
end

RegisterSystemEvent(10004, "OnGameUp")

-- The road to a battle: once the game is up the sample logs in at the account server named in
-- data/game/ini/server.ini, enters the lobby, takes its role, joins the first listed room, gets
-- ready, starts the battle and, once the battle link is connected, sends a move order and a
-- tick. The battle server's game frames come back as battle messages.
local ACCOUNT, PASSWORD, ACCOUNT_SERVER = "sample", "sample-pass", "Sample"
local BATTLE_ACTION = 1010
Road = {login = false, lobby = false, role = nil, room = nil, battle = false, sent = 0, received = 0, started = false}

local function Say(text) print("main_nopack.lua: " .. text) end

local function Summary()
    Say(string.format("road summary: login %s, lobby %s (role %s, room %s), battle %s, frames sent %d, received %d",
        Road.login and "ok" or "no", Road.lobby and "ok" or "no", tostring(Road.role), tostring(Road.room),
        Road.battle and "connected" or "no", Road.sent, Road.received))
end

-- The world object's script class chooses the account server and starts the login thread.
function OnRoadStart()
    if LoginServer(ACCOUNT, PASSWORD, ACCOUNT_SERVER, "", 0) == 1 then
        local world = GetGameObj()
        world:Login_ChangeServer(ACCOUNT_SERVER)
        Say("account login set up at server " .. world:GetLoginServer() .. ", starting it")
        world:Login_RunThread()
    end
end

function OnLoginFailed(message, text) Say("login failed: " .. tostring(text)) end
function OnLobbyLogin(result)
    Road.lobby = result == 0
    Say("lobby login result " .. tostring(result))
end
function OnRoleState(state) Say("role state " .. tostring(state)) end
function OnRoleInfo(roleId, name, ...)
    local isLocal = select(32, ...)
    if isLocal ~= 1 or Road.role then return end
    Road.role = name
    Say(string.format("role %s (%d) taken, listing rooms", name, roleId))
    PlayerEnumRooms(1, 10)
    LobbyTour(roleId)
end
function OnRoomList(value, count)
    Say("rooms listed: " .. tostring(count))
    if count > 0 and not Road.room then PlayerJionRoom(PlayerGetRoomGuidString(1), "") end
end
function OnEnterRoom(entered, key)
    if entered ~= 1 then Say("entering the room failed") return end
    Road.room = PlayerGetRoomName(1)
    Say("joined room " .. tostring(Road.room))
end
function OnRoomReady()
    if Road.started or not Road.room then return end
    Road.started = true
    Say("everyone is ready, starting the battle")
    PlayerStartGame()
end
function OnBattleStart(result)
    Road.battle = result == 0
    Say("battle start result " .. tostring(result))
    if not Road.battle then return end
    SeekToPointToLudrack(10, 0, 20, HERO_ID)
    SendTick()
    Road.sent = Road.sent + 2
end
function OnBattleFrame(msg)
    Road.received = Road.received + 1
    Say("battle server frame " .. Road.received .. " reached the scripts")
    if Road.received == Road.sent then
        Summary()
        -- The overhead display shows the blood numbers of type 2; the ping asks the battle
        -- server again, and its answer is read on the next timer.
        local world = GetGameObj()
        world:SetShowBloodIntValue(0, 2)
        Say(string.format("blood numbers of type 2 shown, battle ping %d ms so far", world:GetGamePing()))
        Road.pinged = true
    end
end

local gameUp = OnGameUp
function OnGameUp(stage)
    gameUp(stage)
    if stage == 0 then OnRoadStart() end
    if stage == 1 then Road.login = true Say("account login done, lobby login started") end
end

RegisterSystemEvent(10027, "OnLoginFailed")
RegisterSystemEvent(20017, "OnLobbyLogin")
RegisterSystemEvent(20043, "OnRoleState")
RegisterSystemEvent(20032, "OnRoleInfo")
RegisterSystemEvent(20019, "OnRoomList")
RegisterSystemEvent(20023, "OnEnterRoom")
RegisterSystemEvent(20021, "OnRoomReady")
RegisterSystemEvent(20034, "OnBattleStart")
RegisterSystemEvent(5003, BATTLE_ACTION, "OnBattleFrame")

-- The lobby tour, once the role is taken: the sample asks for its storage, heroes, tasks, the
-- ladder ranking, its battle records and the channels, lists its friends and talks to the first;
-- that friend's answer brings a team invitation, which it accepts, and the team then joins a
-- match. Each answer is logged as it comes, and once all have come one summary line.
Lobby = {friendIds = {}}
local LOBBY_PARTS = {"friends", "talk", "team", "match", "ranking", "war records", "history", "tasks", "storage",
    "heroes", "channels"}
local function LobbySay(text) Say("lobby: " .. text) end
local function LobbyGot(part, value)
    Lobby[part] = value
    if Lobby.summary then return end
    local parts = {}
    for _, name in ipairs(LOBBY_PARTS) do
        if Lobby[name] == nil then return end
        parts[#parts + 1] = name .. " " .. tostring(Lobby[name])
    end
    Lobby.summary = table.concat(parts, ", ")
    Say("lobby summary: " .. Lobby.summary)
end

function LobbyTour(roleId)
    local world = GetGameObj()
    PlayerQueryStorage()
    world:PlayerQueryRoleHero()
    QueryRoleTask()
    PlayerQueryLadderTops(1)
    PlayerQueryBattleInfo(roleId)
    PlayerQueryZorvHistory(roleId)
    world:QLOBQueryChannelList(1, "", 0, 10)
    PlayerEnumarateFriends()
end

function OnLobbyStorageItem(a, b, d, c)
    LobbySay(string.format("storage item %d: %d, %d, %d", a, b, c, d))
    LobbyGot("storage", (Lobby.storage or 0) + 1)
end
function OnLobbyHeroes(count, ...)
    LobbySay(string.format("%d heroes", count))
    LobbyGot("heroes", count)
end
function OnLobbyTasks()
    local tasks = GetOnQueryRoleTask()
    for _, task in ipairs(tasks) do
        LobbySay(string.format("task %d, flag %d, value %d", task.task, task.taskflag, task.taskValue))
    end
    LobbyGot("tasks", #tasks)
end
function OnLobbyLadder(result, value, count)
    local tops = GetQueryLadderTops()
    for _, top in ipairs(tops) do
        LobbySay(string.format("ladder place %d: %s (%d), score %d", top.place, top.roleName, top.roleId, top.score))
    end
    LobbyGot("ranking", #tops)
end
function OnLobbyWarRecords(result, roleId, count)
    local record = GetPlayerWarRecord(roleId, 1)
    LobbySay(string.format("war records of %d: %d modes, mode 1 %s games, %s won", roleId, count,
        tostring(record.nTotalizeGame), tostring(record.nWinGame)))
    LobbyGot("war records", count)
end
function OnLobbyHistory(result, roleId, count)
    local history = PlayerGetHistoryBattleInfo()
    for _, battle in ipairs(history) do
        LobbySay(string.format("battle: result %d, %d exp, %d gold, %d heroes killed", battle.nGameResult, battle.nExp,
            battle.nGold, battle.nKillHeroAmount))
    end
    LobbyGot("history", #history)
end
function OnLobbyChannels(result, count, value)
    local channels = GetGameObj():QLOBGetQueryChannelList()
    for _, channel in ipairs(channels) do
        LobbySay(string.format("channel %d %s of %s: %d of %d", channel.chanId, channel.chanName, channel.ownerName,
            channel.userCount, channel.userLimit))
    end
    LobbyGot("channels", #channels)
end
function OnLobbyFriend(roleId, name, status, value)
    Lobby.friendIds[#Lobby.friendIds + 1] = roleId
    LobbySay(string.format("friend %s (%d), status %d", name, roleId, status))
    if #Lobby.friendIds == 1 then PlayerTalkToFriends(roleId, "hello from the sample") end
end
function OnLobbyFriendStatus(roleId, name, status) LobbySay(string.format("friend %s is at status %d", name, status)) end
function OnLobbyTalk(roleId, name, text)
    LobbySay(string.format("%s (%d) says %s", name, roleId, text))
    -- Every friend of the list has come by now: the list fires before any answer to the talk.
    LobbyGot("friends", #Lobby.friendIds)
    LobbyGot("talk", name)
end
function OnLobbyTeamInvitation(from, team, value)
    LobbySay(string.format("team invitation from %d, team %s", from, team))
    GetGameObj():PlayerAcceptJoinTeam(team)
end
function OnLobbyTeam(result, leader, value, count)
    local members = GetGameObj():GetAcceptJoinTeamAck()
    for _, member in ipairs(members) do
        LobbySay(string.format("team member %s (%d), level %d, ready %s", member.pszName, member.roleId, member.level,
            tostring(member.ready)))
    end
    LobbyGot("team", #members)
    if not Lobby.matchAsked then
        Lobby.matchAsked = true
        PlayerJionMatch(1)
    end
end
function OnLobbyMatch(code)
    LobbySay("match joined with code " .. code)
    LobbyGot("match", code)
end

for id, handler in pairs({[20056] = "OnLobbyStorageItem", [20083] = "OnLobbyHeroes", [20098] = "OnLobbyTasks",
    [20185] = "OnLobbyLadder", [20031] = "OnLobbyWarRecords", [20183] = "OnLobbyHistory", [20160] = "OnLobbyChannels",
    [20027] = "OnLobbyFriend", [20035] = "OnLobbyFriendStatus", [20029] = "OnLobbyTalk",
    [20168] = "OnLobbyTeamInvitation", [20169] = "OnLobbyTeam", [20052] = "OnLobbyMatch"}) do
    RegisterSystemEvent(id, handler)
end
