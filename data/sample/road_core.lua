-- The road of the sample: its stages one after the other, and the summary. Each stage counts
-- what it met by events and by lock-step frames, never by time: a stage ends only when every
-- thing it waits for has happened (an action's end, a timer, a server frame), so the counts are
-- the same on every run and every machine however fast the frames come. A stage prints one line
-- when it ends; after the last one the totals follow, and the game closes its window.

RoadStages = {}       -- in order: {name = ..., start = function() ... end}
RoadLines = {}        -- the line of each stage that has ended, by its name
local stageIndex = 0
local stage = nil     -- the running stage: {name, keys (in order), counts, notes, waits}
local totals = {}
local totalKeys = {}
local finished = false

local function Say(text) print("road: " .. text) end
RoadSay = Say

-- Adds a stage; keys names its counts in the order its line shows them (a count of 0 is shown).
-- start begins it; finish, when given, runs once nothing is left to wait for, and may wait for
-- more before the stage ends.
function RoadAddStage(name, keys, start, finish)
    RoadStages[#RoadStages + 1] = {name = name, keys = keys or {}, start = start, finish = finish}
end

-- The running stage's name, or nil between stages.
function RoadStageName() return stage and stage.name end

function RoadCount(key, n)
    if not stage then return end
    n = n or 1
    if stage.counts[key] == nil then
        stage.counts[key] = 0
        local known = false
        for _, k in ipairs(stage.keys) do if k == key then known = true end end
        if not known then stage.extra[#stage.extra + 1] = key end
    end
    stage.counts[key] = stage.counts[key] + n
    if totals[key] == nil then
        totals[key] = 0
        totalKeys[#totalKeys + 1] = key
    end
    totals[key] = totals[key] + n
end

-- A value the stage's line shows as it is (text or number).
function RoadNote(key, value)
    if not stage then return end
    if stage.notes[key] == nil then stage.noteKeys[#stage.noteKeys + 1] = key end
    stage.notes[key] = tostring(value)
end

local function StageLine(s)
    local parts = {}
    for _, key in ipairs(s.keys) do parts[#parts + 1] = key .. " " .. tostring(s.counts[key] or 0) end
    table.sort(s.extra)
    for _, key in ipairs(s.extra) do parts[#parts + 1] = key .. " " .. tostring(s.counts[key]) end
    for _, key in ipairs(s.noteKeys) do parts[#parts + 1] = key .. " " .. s.notes[key] end
    return string.format("road stage %d %s: %s", s.index, s.name, #parts > 0 and table.concat(parts, ", ") or "-")
end

local function Finish(reason)
    if finished then return end
    finished = true
    table.sort(totalKeys)
    -- A road that stopped did not finish the stage it stopped in.
    local parts = {string.format("stages %d of %d", stageIndex - 1, #RoadStages)}
    for _, key in ipairs(totalKeys) do parts[#parts + 1] = key .. " " .. tostring(totals[key]) end
    print("road totals: " .. table.concat(parts, ", "))
    if reason then
        print("road stopped: " .. reason)
    else
        print("road summary: the whole road played")
    end
    -- The road is over: the game closes its window, and the host ends its run.
    LudrackClose()
end

local function NextStage()
    stageIndex = stageIndex + 1
    local next = RoadStages[stageIndex]
    if not next then
        stage = nil
        Finish(nil)
        return
    end
    stage = {name = next.name, index = stageIndex, keys = next.keys, finish = next.finish, extra = {}, counts = {},
             notes = {}, noteKeys = {}, waits = {}, open = 0, started = false}
    Say("stage " .. next.name)
    next.start()
    stage.started = true
    RoadCheckStage()
end

-- Things the stage waits for, by name: each Wait needs its Done before the stage may end.
function RoadWait(name)
    if not stage then return end
    stage.waits[name] = (stage.waits[name] or 0) + 1
    stage.open = stage.open + 1
end

function RoadDone(name)
    if not stage or not stage.waits[name] or stage.waits[name] == 0 then return false end
    stage.waits[name] = stage.waits[name] - 1
    stage.open = stage.open - 1
    RoadCheckStage()
    return true
end

-- Facts: things that happen once (a login, a room joined), perhaps before the stage that needs
-- them has begun. A stage that waits for a fact already known does not wait.
local facts = {}

function RoadFact(name)
    facts[name] = true
    RoadDone(name)
end

function RoadForget(name) facts[name] = nil end

function RoadKnown(name) return facts[name] == true end

function RoadWaitFact(name)
    if not facts[name] then RoadWait(name) end
end

function RoadWaiting(name) return stage ~= nil and (stage.waits[name] or 0) > 0 end

-- Once nothing is open the stage settles from a timer of its own, outside the handler that
-- closed the last wait (which may be a unit's own action callback): its finish runs, and when
-- that waits for nothing more the stage's line is printed and the next stage starts.
function RoadCheckStage()
    if not stage or not stage.started or stage.open > 0 or stage.settling then return end
    stage.settling = true
    RegisterTimeoutEvent(0, 0, "RoadSettleStage")
end

function RoadSettleStage()
    if not stage then return end
    stage.settling = false
    if stage.open > 0 then return end
    if stage.finish then
        local finish = stage.finish
        stage.finish = nil
        finish()
        if stage.open > 0 then return end
    end
    RoadLines[stage.name] = StageLine(stage)
    print(RoadLines[stage.name])
    NextStage()
end

-- The road cannot go on (a server missing, a refusal): the summary says where it stopped.
function RoadStop(reason)
    if finished then return end
    if stage then print(StageLine(stage)) end
    stage = nil
    Finish(reason)
end

function RoadStart()
    stageIndex = 0
    NextStage()
end
