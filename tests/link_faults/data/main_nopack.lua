-- Start script of a link fault row: logs in at the account server of server.ini and, for a
-- battle row, goes through the lobby to the battle start and counts what the battle link brings
-- to the scripts. Everything it sees is printed as one line "fault: ..."; it closes the game
-- once nothing has happened for a while (FaultRow.idle frames) or the row is played out.
-- fault_row.lua (written by the test) sets FaultRow = {battles = n, fresh = true|false,
-- flood = true|false, idle = frames}; battles = 0 is an account row.
ExecuteScriptPack("fault_row.lua")
local row = FaultRow or {}
row.battles = row.battles or 0
-- Long enough for a hang-up to reach the scripts on a machine busy with sanitizer builds.
row.idle = row.idle or 400

local frame = 0
local lastNews = 0
local ended = false
local battle = nil      -- the running battle: {number, started, messages, order, alive}
local battlesDone = 0
local readyForStart = false

local function Say(text)
    print("fault: " .. text)
    lastNews = frame
end

local function End()
    if ended then return end
    ended = true
    Say("end")
    LudrackClose()
end

local function StartBattle()
    battle = {number = battlesDone + 1, started = false, messages = 0, order = true, alive = true, quiet = 0}
    if readyForStart then
        readyForStart = false
        battle.asked = true
        PlayerStartGame()
    else
        PlayerSetGameReady(1)
    end
end

local function EndBattle()
    Say(string.format("battle %d messages %d %s", battle.number, battle.messages,
        battle.order and "in order" or "out of order"))
    if battle.started then Say(string.format("battle %d %s", battle.number, battle.alive and "alive" or "link lost")) end
    battlesDone = battlesDone + 1
    battle = nil
    if battlesDone >= row.battles then
        End()
        return
    end
    if row.fresh then DestroySocket() end
    StartBattle()
end

function OnFaultStage(stage)
    if stage == 0 then
        local world = GetGameObj()
        if LoginServer("sample", "sample-pass", "Sample", "", 0) ~= 1 then
            Say("account login not set up")
            End()
            return
        end
        world:Login_ChangeServer("Sample")
        world:Login_RunThread()
    elseif stage == 1 then
        Say("account login ok")
        if row.battles == 0 then End() end
    end
end

function OnFaultLoginFailed(code, text) Say("account login failed: " .. tostring(text)) end

function OnFaultRoleInfo(roleId, name, ...)
    if select(32, ...) ~= 1 or row.rooms then return end
    row.rooms = true
    PlayerEnumRooms(1, 10)
end

function OnFaultRoomList(value, count)
    if count > 0 and not row.joining then
        row.joining = true
        PlayerJionRoom(PlayerGetRoomGuidString(1), "")
    end
end

-- The room is ready: the first time at once on entering it, later after asking again.
function OnFaultRoomReady()
    if battle and not battle.asked then
        battle.asked = true
        PlayerStartGame()
    elseif not battle then
        readyForStart = true
        if row.battles > 0 and battlesDone == 0 then StartBattle() end
    end
end

function OnFaultBattleStart(result)
    if not battle then return end
    battle.started = true
    battle.alive = IsNetAlive()
    SetMsgProcess(true)
    Say(string.format("battle %d start %d", battle.number, result))
end

-- The test frames carry their place in the server's sequence, from 1, as their first id.
function OnFaultMessage(m)
    if not battle then return end
    battle.messages = battle.messages + 1
    local place = m.accountid.nNum > 0 and m.accountid[1] or -1
    if place ~= battle.messages then battle.order = false end
    lastNews = frame
end

local LONG_WORDS = string.rep("flood ", 150)

function OnFaultFrame()
    frame = frame + 1
    if ended then return end
    if battle and battle.started then
        if battle.alive and not IsNetAlive() then
            battle.alive = false
            lastNews = frame
        end
        -- A player who talks on and on: the link has to take it or give up.
        if row.flood and battle.alive then
            for _ = 1, 8 do SendProtoBufMsg({speaker = "SampleHero", hearer = "all", words = LONG_WORDS, color = 1}, 4048) end
        end
        if not battle.alive then
            battle.quiet = battle.quiet + 1
            if battle.quiet > 20 then EndBattle() end
            return
        end
    end
    if frame - lastNews > row.idle then
        if battle then EndBattle() else End() end
    end
end

RegisterSystemEvent(10004, "OnFaultStage")
RegisterSystemEvent(10027, "OnFaultLoginFailed")
RegisterSystemEvent(20032, "OnFaultRoleInfo")
RegisterSystemEvent(20019, "OnFaultRoomList")
RegisterSystemEvent(20021, "OnFaultRoomReady")
RegisterSystemEvent(20034, "OnFaultBattleStart")
RegisterSystemEvent(5003, 9999, "OnFaultMessage")
RegisterSystemEvent(30002, "OnFaultFrame")
