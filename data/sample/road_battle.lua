-- The battles: the room's owner starts the game, the lobby names the battle server and the
-- module connects to it; the sample loads the battle map and tells the server it is ready. From
-- then on the server's frames drive everything: its units appear, walk, strike, take damage,
-- change state and die; the sample answers with orders, both the module's own move order and
-- messages of the wire schema built from Lua tables. After the last frame the sample leaves the
-- first battle and returns to the lobby, where it lists the replays before the second battle.
--
-- Everything here is counted by the frames and messages the server sent, and every stage waits
-- for the end of what it started (an action, a death, a ping), so its line is the same on every run.
local HERO_CONFIG, CREEP_CONFIG = 5001, 6001
local IDLE, ATTACK, DIE, HURT, SKILL = 100, 101, 102, 103, 110
local SIMPLE_KIND, SIMPLE_LOOK = 2, 110
local FRAME_MS = 50

local battle = nil  -- the running battle: {number, hero, units, orders, last}

local function Unit(id)
    return battle and battle.units[id]
end

-- Units from the server's frames: the local player's hero and the others from 1014, the
-- creeps, towers and simple units from 10001.
local function MakeUnit(id, config, x, y, camp, life, maxLife, name)
    local unit = GetPlayerMgr():CreatePlayerByConfig(id, config)
    if not unit then return nil end
    battle.life[id] = life
    unit:SetLook(1)
    unit:SetPos(x, y, 0)
    unit:SetInfo(1044, camp)
    unit:SetInfo(2006, maxLife)
    unit:SetInfo(2007, life)
    unit:SetStringInfo(1408, name)
    battle.units[id] = unit
    RoadCount("units made")
    return unit
end

function OnBattlePlayer(m)
    if not battle then return end
    RoadCount("players")
    local unit = MakeUnit(m.iduser, HERO_CONFIG, m.PosX, m.PosY, m.usCamp, m.Life, m.MaxLife, m.name)
    if unit and m.iduser == battle.hero then
        SetHeroIDTo(battle.hero)
        SetControlPlayerIDTo(battle.hero)
        -- The camera looks down on the hero from a little behind it, and follows it.
        GetCameraEyeNode():SetPos(m.PosX, m.PosY + 4, 30)
        GetCameraAtNode():SetPos(m.PosX, m.PosY, 0)
        LimitCameraMove()
        SetCameraFollowNode(unit)
        -- The overhead display shows the blood numbers of type 2.
        GetGameObj():SetShowBloodIntValue(0, 2)
    end
end

function OnBattleMonster(m)
    if not battle then return end
    RoadCount("monsters")
    local unit = MakeUnit(m.idmonster, CREEP_CONFIG, m.x, m.y, m.camp, m.health, m.maxhealth, m.name)
    if not unit then return end
    unit:SetInfo(2101, m.monstertype)
    if m.look ~= 0 then unit:SetLook(m.look) end
    unit:SetFaceTo(m.orientation)
end

-- A unit whose life reached 0 plays its death, then leaves the map once the server has said so
-- too (whichever comes last).
local function Die(id)
    local unit = Unit(id)
    if not unit or battle.dying[id] then return end
    battle.dying[id] = true
    RoadWait("death")
    RoadPlay(unit, id, DIE, "die" .. battle.number, function()
        RoadCount("deaths played")
        battle.dead[id] = true
        if battle.removed[id] then
            GetPlayerMgr():DelPlayer(id)
            battle.units[id] = nil
        end
        RoadDone("death")
    end)
end

function OnBattleDamage(m)
    if not battle then return end
    RoadCount("damage")
    for i = 1, m.targetinfo.nNum do
        local hit = m.targetinfo[i]
        local unit = Unit(hit.idtarget)
        if unit then
            unit:SetInfo(2007, hit.curlife)
            battle.life[hit.idtarget] = hit.curlife
            AddImageStringInPlayer(1, "-" .. hit.power, hit.idtarget)
            RoadCount("floating numbers")
            if hit.curlife <= 0 then
                Die(hit.idtarget)
            else
                RoadAct(unit, HURT)
            end
        end
    end
end

function OnBattleState(m)
    if not battle then return end
    RoadCount("states")
    local unit = Unit(m.PlayerID)
    for i = 1, m.statecontent.nNum do
        local state = m.statecontent[i]
        if unit and state.action == 1 then
            unit:AddEffect("Hit_Flash", "v_head")
            unit:SetInfo(2300 + state.idstate, state.power)
        elseif unit then
            unit:DelEffect("Hit_Flash", "v_head")
        end
    end
end

function OnBattleDelPlayer(m)
    if not battle then return end
    RoadCount("removals")
    battle.removed[m.idplayer] = true
    if battle.dead[m.idplayer] or not battle.dying[m.idplayer] then
        GetPlayerMgr():DelPlayer(m.idplayer)
        battle.units[m.idplayer] = nil
    end
end

-- Strikes and skills of units the scripts present (a simple unit's are the module's own).
function OnBattleMasterAction(m)
    if not battle then return end
    RoadCount("strikes")
    local unit = Unit(m.PlayerID)
    if not unit then return end
    local target = m.targetinfo.nNum > 0 and m.targetinfo[1].idtarget or 0
    SetPlayerRotateByPos(m.PlayerID, m.mousrx, m.mousry, 0)
    if m.action == SKILL then
        RoadCount("skills cast")
        DrawSkillRangeCircle(10, 1, m.PlayerID, 0)
        local flash = unit:AddEffect("Hit_Flash", "v_weapon")
        local beam = CreateEffect2("Hit_Flash", 1)
        if beam then SetEffectScaleY(beam, m.mousrx - 20, m.mousry - 20, 0, 10) end
        AddContinueEffect(target, 2, 2, 200, 1)
        StopDrawSkillRangeCircle()
        RoadNote("skill effect", tostring(flash ~= nil))
    end
    RoadAct(unit, m.action == SKILL and SKILL or ATTACK)
end

function OnBattleAction(m)
    if not battle then return end
    RoadCount("unit actions")
end

function OnBattlePingReply(m)
    if not battle then return end
    RoadCount("ping replies")
    RoadDone("ping")
end

function OnBattleLoopback(m)
    if not battle then return end
    RoadCount("loopback messages")
    RoadNote("loopback", string.format("%d ids, %d texts, %s", m.accountid.nNum, m.INFO.nNum,
        m.wqx.nNum > 0 and m.wqx[1].pelbo or "-"))
end

-- The battle's end: the frame after this message is its last.
function OnBattleInfo(m)
    if not battle then return end
    RoadCount("battle results")
    battle.endsNext = true
    RoadNote("kills", m.KillSoldiersAmount)
end

-- Moves and stops the navigation map reports for the scripted move types.
function OnBattleStep(id, moveType) if battle then RoadCount("scripted steps") end end
function OnBattleStop(id) if battle then RoadCount("scripted stops") end end
function OnBattleNotice(value)
    if not battle then return end
    RoadCount("notices")
    RoadNote("notice", value)
end

-- Every lock-step frame played: the battle's orders for that frame, and its end.
function OnBattleFrame(clock)
    if not battle or not battle.playing then return end
    local frame = math.floor(clock / FRAME_MS)
    RoadCount("frames played")
    local order = battle.orders[frame]
    if order then order() end
    if battle.endsNext then
        battle.playing = false
        battle.lastFrame = frame
        RoadDone("last frame")
    end
end

-- Every message the server sent that reached the scripts, whatever its kind.
function OnBattleMessage(m)
    if battle then RoadCount("battle messages") end
end

RegisterSystemEvent(5003, "OnBattleMessage")
RegisterSystemEvent(5003, 1014, "OnBattlePlayer")
RegisterSystemEvent(5003, 10001, "OnBattleMonster")
RegisterSystemEvent(5003, 10008, "OnBattleDamage")
RegisterSystemEvent(5003, 10009, "OnBattleState")
RegisterSystemEvent(5003, 10002, "OnBattleDelPlayer")
RegisterSystemEvent(5003, 10012, "OnBattleMasterAction")
RegisterSystemEvent(5003, 1010, "OnBattleAction")
RegisterSystemEvent(5003, 1038, "OnBattlePingReply")
RegisterSystemEvent(5003, 4045, "OnBattleInfo")
RegisterSystemEvent(5003, 9999, "OnBattleLoopback")
RegisterSystemEvent(10051, "OnBattleFrame")
RegisterSystemEvent(10010, "OnBattleStep")
for _, id in ipairs({10007, 10008, 10009}) do RegisterSystemEvent(id, "OnBattleStop") end
RegisterSystemEvent(10052, "OnBattleNotice")

-- Orders: the module's own move order, and wire messages built from Lua tables.
local function Seek(x, y)
    SeekToPointToLudrack(x, y, 0, battle.hero)
    RoadCount("move orders")
end

local function Send(id, table)
    if SendProtoBufMsg(table, id) then RoadCount("messages sent") end
end

-- The ping asks the battle server through the world object; its answer closes the wait. The
-- round trip it measures depends on the machine, so the summary does not show it.
local function Ping()
    GetGameObj():GetGamePing()
    RoadCount("pings sent")
    RoadWait("ping")
end

local ORDERS = {
    -- The first battle: walk, attack a creep, a skill, a ping, hold, a word to everyone, and
    -- a message to the scripts themselves.
    {
        [1] = function()
            Seek(30, 20)
            Send(10019, {idUser = battle.hero, idTarget = 2})
            SendTick()
            RoadCount("ticks sent")
        end,
        [2] = function()
            Send(9999, {accountid = {7, 8}, phone = {1.5}, INFO = {"sample", "road"}, etype = {{time = 3}},
                wqx = {{pelbo = "first"}}})
        end,
        [3] = function()
            Send(4052, {idAttack = battle.hero, idBeAttack = 5, SecondaryAttackInfo = {{idSecondaryAttack = {4, 2}}},
                isNormalKill = 1})
            Send(4051, {evaluateinfo = {{idUser = battle.hero, evaluate = 5}, {idUser = 4, evaluate = 1}}})
        end,
        [5] = Ping,
        [6] = function()
            Send(10024, {idUser = battle.hero, idskill = 10, bswitch = true})
            Send(10023, {idUser = battle.hero, idTarget = 2})
            SetServerTick(40)
        end,
        [10] = function() Send(10021, {idUser = battle.hero, idTarget = 3, idskill = 10, dx = 48, dy = 26, dz = 0}) end,
        [12] = function()
            Send(4049, {usAction = 1, roomIP = "127.0.0.1", roomPort = -1, roomID = "sample", nTick = 3})
            -- A message field given as a number is no table: the script call fails, and says so.
            local ok = pcall(SendProtoBufMsg, {SecondaryAttackInfo = 5}, 4052)
            RoadNote("a number for a message field", ok and "sent" or "refused")
            ok = pcall(SendProtoBufMsg, {SecondaryAttackInfo = {5}}, 4052)
            RoadNote("a number for a message", ok and "sent" or "refused")
        end,
        -- The player lifts the fog for a look over the whole map and lays it again; the next
        -- vision update hides again what the fog hides.
        [14] = function()
            EnableFog(false)
            EnableFog(true)
        end,
        [16] = function()
            Send(10017, {idUser = battle.hero})
            -- The chat line is checked for full-width characters before it goes out.
            RoadNote("chat line full-width", tostring(GetGameObj():CheckFullCorner("well played")))
            Send(4048, {speaker = "SampleHero", hearer = "all", words = "well played", color = 1})
            Seek(24, 30)
        end,
    },
    -- The second battle: a walk and an attack.
    {
        [1] = function()
            Seek(26, 20)
            Send(10020, {idUser = battle.hero, dx = 40, dy = 26, dz = 0})
        end,
        [3] = Ping,
    },
}

-- The room is ready (at once for the first battle, after asking again for the next): the owner
-- starts the game.
local function StartWhenReady()
    if battle and not battle.asked and RoadKnown("ready") then
        battle.asked = true
        RoadForget("ready")
        PlayerStartGame()
    end
end

function OnRoadBattleReady() StartWhenReady() end
RegisterSystemEvent(20021, "OnRoadBattleReady")

local function StartBattle(number)
    RoadForget("battle start")
    RoadForget("battle map")
    battle = {number = number, hero = 0, units = {}, life = {}, dying = {}, dead = {}, removed = {},
              orders = ORDERS[number] or {}, playing = false}
    if not RoadKnown("ready") then
        RoadWait("ready")
        PlayerSetGameReady(1)
    end
    RoadWaitFact("battle start")
    RoadWaitFact("battle map")
    StartWhenReady()
end

-- The lobby's answer to the start: the battle server is up and the module connected to it.
function OnRoadBattleStart(result)
    if not battle then return end
    RoadNote("start result", result)
    if result ~= 0 then
        RoadStop("the battle did not start: " .. tostring(result))
        return
    end
    RoadNote("link alive", tostring(IsNetAlive()))
    RoadFact("battle start")
    RoadLoadMap(function()
        ClearGameTime()
        SetHaveStartedGameTime(0)
        SetUmpireFlag(0)
        SetGameFightingFlag(1)
        SetMsgProcess(true)
        PlayerLoadMapComplete(100)
        RoadFact("battle map")
    end)
end
RegisterSystemEvent(20034, "OnRoadBattleStart")

local function Play()
    battle.hero = RoadLobby.roleId or 0
    battle.playing = true
    RoadWait("last frame")
    -- The server's frames begin once it hears that this client has loaded the map.
    Send(4056, {idUser = battle.hero, progress = 100})
end

local function Result()
    RoadNote("hero found by id", tostring(GetPlayer(battle.hero) ~= nil))
    RoadNote("units by count", GetPlayerAmount())
    RoadNote("hero path points", #(GetHeroCurPath() or {}))
    RoadNote("lock-step frame", GetRTSFrame())
    RoadNote("battle clock", GetGameTime())
    RoadNote("units standing", GetPlayerMgr():GetPlayerAmount())
    RoadNote("far corner in fog", tostring(not CheckPosIsInWarfog(120, 120)))
    RoadNote("hero life", tostring(battle.life[battle.hero]))
end

-- Leaving: the fight's data goes, the units and the map, and the battle link.
local function Leave()
    -- The foe's barracks goes from the world first, through its own script value.
    local barracks = GetPlayer(8)
    if barracks then barracks:Delete() end
    RoadNote("barracks gone", tostring(GetPlayer(8) == nil))
    GameEndAndClearData()
    SetGameFightingFlag(0)
    BackToPlatformClearData()
    SetCameraFollowNode(nil)
    GetPlayerMgr():DelAllPlayers()
    RoadLeaveMap()
    DestroySocket()
    RoadNote("link alive after leaving", tostring(IsNetAlive()))
    battle = nil
end

-- Back in the lobby: the replays are listed.
function OnRoadReplay(name, created, total)
    RoadCount("replays listed")
end
RegisterSystemEvent(10020, "OnRoadReplay")

-- A message for the player: the lobby's (caption, text), or the replay folder's error (text).
function OnRoadMessage(caption, text)
    RoadCount("messages shown")
    if text or caption then RoadNote("message", tostring(text or caption)) end
end
RegisterSystemEvent(10018, "OnRoadMessage")

local function Lobby()
    GetGameVideoInfo()
    RoadNote("replay time", GetReplayTime())
    RoadNote("replay elapsed", GetReplayEspTime())
    RoadNote("game mode", GetGameMode())
    SetReplaySpeed(1)
    RoadNote("replay speed", GetReplaySpeed())
end

-- Between the battles the player changes rooms: it leaves the first, follows its friend (who
-- invites it into the friend's room, password and all) and leaves that room too, then opens a room of its own, takes the other side and
-- invites the friend, who comes in ready. Each step is the answer to the one before.
local FRIEND = 10002
local moving = nil  -- while the stage runs: how far the change has come

function OnRoadRoomLeft(result)
    if not moving then return end
    RoadCount("rooms left")
    if not moving.followed then
        moving.followed = true
        GetGameObj():PlayerPurseToEnter(FRIEND)
    else
        PlayerCreateRoom("SampleHero's room", "", 1, 0, 0, 0, 0, 0, 0)
    end
end

function OnRoadFriendsRoom(text)
    if not moving then return end
    RoadNote("followed into", tostring(text))
end

-- The friend's invitation carries the room's password: entering takes it from there.
function OnRoadInvitedToRoom(value)
    if not moving then return end
    RoadCount("room invitations")
    GetGameObj():PlayerEnterInviteRoom()
end

function OnRoadRoomFollowed(entered)
    if not moving or moving.entered or entered ~= 1 then return end
    moving.entered = true
    RoadCount("rooms followed")
    PlayerLeaveQlobRoom()
end

function OnRoadRoomCreated(result)
    if not moving then return end
    RoadCount("rooms created")
    RoadNote("create result", result)
    PlayerSelectCamp(2)
    GetGameObj():PlayerInviteToEnter(FRIEND)
end

function OnRoadRoomInvitation(result)
    if not moving then return end
    RoadCount("invitations")
    RoadNote("invitation result", result)
    -- The friend is in: the player says it is ready too.
    PlayerSetGameReady(1)
    moving = nil
    RoadDone("new room")
end

RegisterSystemEvent(20024, "OnRoadRoomLeft")
RegisterSystemEvent(20149, "OnRoadFriendsRoom")
RegisterSystemEvent(20147, "OnRoadInvitedToRoom")
RegisterSystemEvent(20023, "OnRoadRoomFollowed")
RegisterSystemEvent(20018, "OnRoadRoomCreated")
RegisterSystemEvent(20146, "OnRoadRoomInvitation")

local function NewRoom()
    moving = {}
    RoadWait("new room")
    PlayerLeaveQlobRoom()
end

local function InNewRoom()
    RoadNote("room owner", IsCurrentPlayerRoomOwner())
    local id, nick, camp = GetRoomPlayerInfoByIndex(1)
    RoadNote("first in the room", string.format("%s %s camp %s", tostring(id), tostring(nick), tostring(camp)))
    local id2, nick2 = GetRoomPlayerInfoByIndex(2)
    RoadNote("second in the room", string.format("%s %s", tostring(id2), tostring(nick2)))
end

for number = 1, 2 do
    RoadAddStage("battle " .. number .. " start", {}, function() StartBattle(number) end)
    RoadAddStage("battle " .. number, {"frames played", "battle messages", "players", "monsters", "units made", "move orders",
        "messages sent", "scripted steps", "scripted stops", "strikes", "skills cast", "damage", "floating numbers",
        "states", "deaths played", "removals", "notices", "ping replies", "actions played"}, Play, Result)
    -- The first battle is left for the lobby; the road ends in the second, whose last frame
    -- stays on the screen for the host's pictures when the game closes.
    if number == 1 then
        RoadAddStage("battle " .. number .. " leave", {"replays listed"}, function()
            Leave()
            Lobby()
        end)
        RoadAddStage("new room", {"rooms left", "room invitations", "rooms followed", "rooms created", "invitations"}, NewRoom, InNewRoom)
    end
end
