-- Start script of the sample work folder. Once the game is up (script event 10004, stage 0) it
-- makes a hero and two creeps, plays actions on them whose end callbacks report back, and runs
-- a repeating timer that sends a unit into its next attack every 1.2 seconds.
print("main_nopack.lua: start script ran")

GameUpCount = 0
ActionsEnded = 0
TimerRuns = 0

local HERO_ID, HERO_CONFIG = 1, 5001
local CREEP_CONFIG = 6001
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

function OnTimer()
    TimerRuns = TimerRuns + 1
    local pick = units[(TimerRuns - 1) % #units + 1]
    print(string.format("main_nopack.lua: timer %d sends unit %d to attack", TimerRuns, pick.id))
    Play(pick.unit, pick.id, ATTACK, "attack")
end

function OnGameUp(stage)
    GameUpCount = GameUpCount + 1
    print("main_nopack.lua: script event 10004, stage " .. tostring(stage))
    if stage ~= 0 then return end

    local registry = GetPlayerMgr()
    local hero = registry:CreatePlayerByConfig(HERO_ID, HERO_CONFIG)
    if not hero then
        print("main_nopack.lua: the hero could not be made")
        return
    end
    hero:SetLook(1)
    SetHeroIDTo(HERO_ID)
    units[#units + 1] = {id = HERO_ID, unit = hero}
    for id = 2, 3 do
        local creep = registry:CreatePlayerByConfig(id, CREEP_CONFIG)
        if creep then
            creep:SetLook(1)
            units[#units + 1] = {id = id, unit = creep}
        end
    end
    print(string.format("main_nopack.lua: %d units on the map, unit %d is the hero", registry:GetPlayerAmount(), HERO_ID))

    Play(hero, HERO_ID, SKILL, "skill")
    for i = 2, #units do Play(units[i].unit, units[i].id, ATTACK, "attack") end
    RegisterTimeoutEvent(1200, 1, "OnTimer")
end

RegisterSystemEvent(10004, "OnGameUp")
