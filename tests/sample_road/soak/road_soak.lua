-- The soak's battle: the room's owner starts the game, the module connects to the battle server
-- the lobby names, and the start message asks the server for its stream. Every numbered message
-- must come once and in order; the closing one says how many were sent.
local soak = nil

local function Number(m)
    return m.accountid.nNum > 0 and m.accountid[1] or -1
end

function OnSoakMessage(m)
    if not soak or soak.told then return end
    if m.INFO.nNum > 0 and m.INFO[1] == "end" then
        soak.told = Number(m)
        print(string.format("soak: messages received %d, out of order %d, last %d, the server sent %d",
            soak.received, soak.outOfOrder, soak.last, soak.told))
        RoadDone("stream end")
        return
    end
    local number = Number(m)
    soak.received = soak.received + 1
    if number ~= soak.last + 1 then soak.outOfOrder = soak.outOfOrder + 1 end
    soak.last = number
end
RegisterSystemEvent(5003, 9999, "OnSoakMessage")

local function StartWhenReady()
    if soak and not soak.asked and RoadKnown("ready") then
        soak.asked = true
        PlayerStartGame()
    end
end

function OnSoakReady() StartWhenReady() end
RegisterSystemEvent(20021, "OnSoakReady")

function OnSoakStart(result)
    if not soak then return end
    if result ~= 0 then
        RoadStop("the battle did not start: " .. tostring(result))
        return
    end
    SetMsgProcess(true)
    SendProtoBufMsg({idUser = RoadLobby.roleId or 0, progress = 100}, 4056)
    RoadFact("soak start")
end
RegisterSystemEvent(20034, "OnSoakStart")

RoadAddStage("soak", {}, function()
    soak = {received = 0, outOfOrder = 0, last = 0}
    if not RoadKnown("ready") then
        RoadWait("ready")
        PlayerSetGameReady(1)
    end
    RoadWaitFact("soak start")
    RoadWait("stream end")
    StartWhenReady()
end, function()
    RoadNote("received", soak.received)
    RoadNote("out of order", soak.outOfOrder)
    RoadNote("sent", soak.told)
end)
