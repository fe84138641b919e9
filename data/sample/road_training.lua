-- The training ground: before any server is asked, the sample plays on the map by itself. It
-- makes a hero and three enemy units through the unit registry, plays actions whose end
-- callbacks report back, runs timers, lets the hero try its skills (sweep, hook, rush, piercing
-- and homing projectiles, a lasting effect and a chain), shows the overhead texts, walks a unit
-- over the navigation map in a game without a server, and looks around with the camera.
local HERO_ID, HERO_CONFIG, CREEP_CONFIG = 1, 5001, 6001
local SIMPLE_ID, SIMPLE_KIND, SIMPLE_LOOK = 4, 2, 110
local WALKER_ID = 5
local ATTACK, SKILL, IDLE, RUN = 101, 110, 100, 105
local ACTION_ENDED = 4
local units = {}

-- A callback's arguments are kept per function name, so each unit and action gets its own.
function RoadActionCallback(unitId, what, done)
    local name = "OnActionEnd" .. unitId .. what
    _G[name] = function(code)
        if code ~= ACTION_ENDED then return end
        RoadCount("actions finished")
        if done then done() end
        RoadDone("action")
    end
    return name
end

-- The action once, then the idle loop; without a callback where the module may cut it short
-- (a unit the battle server walks runs as soon as it takes its next step).
function RoadAct(unit, action)
    unit:DoAction(2, {{action, 1, -1, 1}, {IDLE, 0, -1, 1}})
    RoadCount("actions played")
end

-- The action once, its end reported, then the idle loop.
function RoadPlay(unit, unitId, action, what, done)
    RoadWait("action")
    unit:DoAction(2, {{action, 1, -1, 1, RoadActionCallback(unitId, what, done), what}, {IDLE, 0, -1, 1}})
end

local function MakeUnits()
    local registry = GetPlayerMgr()
    local hero = registry:CreatePlayerByConfig(HERO_ID, HERO_CONFIG)
    hero:SetLook(1)
    hero:SetStringInfo(1408, "SampleHero")
    hero:SetPos(20, 20, 0)
    hero:SetInfo(2007, 100)
    SetHeroIDTo(HERO_ID)
    SetControlPlayerIDTo(HERO_ID)
    units[#units + 1] = {id = HERO_ID, unit = hero}
    for id = 2, 3 do
        local creep = registry:CreatePlayerByConfig(id, CREEP_CONFIG)
        creep:SetLook(1)
        creep:SetInfo(1044, 2)
        creep:SetPos(8 + 8 * id, 26, 0)
        creep:SetStringInfo(1408, "Creep " .. id)
        units[#units + 1] = {id = id, unit = creep}
    end
    -- Its skills are the module's, not the scripts'.
    local simple = registry:CreatePlayerByConfig(SIMPLE_ID, CREEP_CONFIG)
    simple:SetLook(SIMPLE_LOOK)
    simple:SetInfo(2101, SIMPLE_KIND)
    simple:SetInfo(1044, 2)
    simple:SetInfo(2007, 100)
    simple:SetPos(26, 16, 0)
    local walker = registry:CreatePlayerByConfig(WALKER_ID, CREEP_CONFIG)
    walker:SetPos(12, 12, 0)
    RoadCount("units made", registry:GetPlayerAmount())
    RoadNote("creeps by kind", #registry:GetPlayerMgrByRoleType(2))
    RoadNote("units of look 110", #registry:GetPlayerMgrByLook(SIMPLE_LOOK))
    RoadNote("units in the hero's fan", #registry:GetPlayerListInFan(20, 20, 0, 90, 90, 0))
    RoadNote("unit at 16,26", registry:GetPlayerAtWorldPoint(16, 26, 0))
    return hero
end

-- The unit's own look and presentation values, set and read back.
local function DressHero(hero)
    hero:SetFaceTo(90)
    hero:SetAlpha(1)
    hero:SetFloatInfo(1500, 2.5)
    hero:SetHitBox(40, 40, 60, 60)
    hero:SetHitBoxSocket("v_hit")
    hero:SetOpenCircleFog(true)
    hero:SetEdgeEffect(true)
    hero:SetEdgeEffectIndex(1)
    hero:SetSkillStoneEnabled(false)
    hero:SetChildNodeVisible(true)
    hero:SetAnimType(0)
    hero:AddRoleImage(10, 0.1, 1)
    hero:RemoveRoleImage()
    hero:SetChgColor(200, 1, 1, 1, 1)
    hero:SetChgScale(200, 1, 1, 1)
    local mark = hero:AddEffect("Choose_Circle01", "v_mark")
    hero:DelEffect("Choose_Circle01", "v_mark")
    local x, y, z = hero:GetSocketPosInWorld("v_head")
    RoadNote("hero", string.format("look %d, face %d, alpha %g, float %g, text %s, id %d, mark %s, head at %.1f,%.1f",
        hero:GetLook(), hero:GetFaceTo(), hero:GetAlpha(), hero:GetFloatInfo(1500), hero:GetStringInfo(1408),
        hero:GetID(), tostring(mark ~= nil), x or 0, y or 0))
    SetPlayerRotateByPos(HERO_ID, 30, 20, 0)
    SetChgColor()
    SetChgScale(HERO_ID, 200, 1, 1, 1)
    SetHeroEdgeSwitch(1)
    SetHeroEdgeSwitch(0)
    RoadNote("hero height", string.format("%.2f", GetPlayerBoundBox(HERO_ID)))
    RoadNote("model progress", GetInGameLoadModelProgress())
    ClearGameLoadModelProgress()
end

-- The overhead display: the bars' layout, a floating number and a text over units, a screen
-- line, unit ids, a rectangle and a selection box.
local function ShowOverhead()
    SetBloodParam(200, 24, 8, 4, 15, 10, 0, 0, 0, 0, 0)
    ShowBlood(1, 1)
    AddImageStringInPlayer(1, "-35", 2)
    AddImageStringInPlayer(2, "+20", HERO_ID)
    AddImageString(1, "Training", 400, 300, 1000, 0)
    AddImageString(2, "Careful", 400, 330, 1000, 0)
    -- Text blocks with a colour, a blinking run and an image inside.
    AddImageString(3, "Round </#0xFF00FF00>one</%300> begins</%> now</$NewBlood/1> go", 512, 200, 1500, 1)
    AddImageString(4, "</#0xFFFFFF00>Fight</%0>!", 512, 240, 1500, 0)
    SetIDShow(1)
    SetIDShow(0)
    DrawRect(10, 10, 100, 20, 1, 0, 0, 0.5, 1)
    RectDrawSetTopPos(300, 300, 500, 500)
    RectDrawSetBottomPos(500, 500, 1)
    GetMouseRectPlayerID({2, 3}, 2)
    RectDrawSetBottomPos(500, 500, 0)
    SetGameTitleShow(1)
end

-- The hero's skills, once: it aims a point skill, sweeps the ground toward the creeps, throws a
-- hook, rushes, fires a piercing projectile and a projectile with a hit box, marks a creep with a
-- repeating effect and chains three units. The hits they find reach the scripts as events.
local SKILL_EVENTS = {[10005] = "rush hits", [10014] = "sweep hits", [10030] = "piercing hits", [10031] = "hook reaches"}
for id, name in pairs(SKILL_EVENTS) do
    _G["OnSkillEvent" .. id] = function() RoadCount(name) end
    RegisterSystemEvent(id, "OnSkillEvent" .. id)
end

local function UseSkills()
    SetSkillRangeCircleParam(1, 1, 1, 1, 1, 1, 1)
    DrawSkillRangeCircle(12, 1, HERO_ID, 0)
    StartSkill(1, 10, 0, 0, 0)
    SetMouseClickRangeSkillEffectDisPlay(1)
    SetSkillCursorParam(0)
    GetInSkillPlayer({2, 3}, 2)
    EndSkillRangeShow()
    StopDrawSkillRangeCircle()
    local tx, ty = GetTargetPosByFaceToLength(10, HERO_ID)
    local px, py = GetTargetPosByTwoPointAndDegreeAndLength(20, 20, 30, 20, 45, 10)
    RoadNote("aim", string.format("ahead %.1f,%.1f, turned %.1f,%.1f, heading %g", tx or 0, ty or 0, px or 0, py or 0,
        GetWorldRotateByPoint(20, 20, 30, 30)))
    GetTwoPointPosRotation(20, 20, 0, 30, 30, 0)
    GetTwoPointPosRotationByX(20, 20, 0, 30, 30, 0)
    GetTwoPointPosRotationByZ(20, 20, 0, 30, 30, 0)
    WorldRotate2RoleRotate(90)
    RoadNote("bit 3 of 5", BitTest(5, 3))
    local sweep = EffectHittedSetValue("Hit_Flash", 3, 20, 20, 0, 24, 26, 0, HERO_ID, 6, 10, 1, 0, 0, 0)
    local hook = CatchEffectTest("Hit_Flash", 0, 24, 26, 0, 20, 20, 0, HERO_ID, 8, 12, 8)
    trainingLink = CatchEffect("Hit_Flash", 4, 20, 20, 1, 24, 26, 1)
    RushHittedSkillSetValue(HERO_ID, 6, 0, 2, 0, 0)
    PunctureEffectHittedSetValue(HERO_ID, 1, 2, "Hit_Flash", 1, 6, 32, 26, 0)
    local bullet = CreateEffect2("Hit_Flash")
    if bullet then
        BulletEffectHittedSetValue(HERO_ID, bullet, 1, 0, 2, 0, 0, 0)
        BulletOpenFogSetValue(bullet, 1, 500, 20, 20, 0, 0, 0)
        EffectOpenFogSetValue(bullet, 1, 500, 6)
        SetEffectScaleY(bullet, 0, 4, 0, 4)
    end
    AddZTXCSill01EffectZoom("Hit_Flash", 20, 20, 0, 24, 24, 0)
    AddContinueEffect(2, 2, 3, 500, 1)
    DeadlyConnectEffect("Hit_Flash", 10, {HERO_ID, 2, 3}, 3)
    DrawHittedBoxSetValue(0)
    -- The ground the hero stands on opens for good; the aim is checked against a five-point area.
    SetMapOpenFogPoint(20, 20, 1)
    RoadNote("aim inside", PtInPolygonARC(10, 10, 30, 10, 30, 30, 20, 40, 10, 30, 20, 20))
    RoadNote("sweep", tostring(sweep))
    RoadNote("hook", tostring(hook))
end

-- The skills that do not end on their own are dropped once the timers are through.
local function DropSkills()
    CatchEffectSetGoBack(HERO_ID)
    CatchEffectStop(HERO_ID, 0, 2)
    if trainingLink then DeleteCatchEffect(trainingLink) end
    DelBulletEffect(HERO_ID)
    PunctureEffectHittedRemove(HERO_ID)
    DelMoveNode(HERO_ID)
    SetMapOpenFogPoint(20, 20, 0)
end

-- Timers: three one-shot ones in a chain, and a repeating one that the second of them cancels
-- after its second run.
local repeatId = nil
local repeatRuns = 0

function OnTrainingRepeat()
    repeatRuns = repeatRuns + 1
    RoadCount("repeating timer runs")
    if repeatRuns == 2 then
        CancelTimeoutEvent(repeatId)
        RoadDone("repeating timer")
    end
end

function OnTrainingTimer(step, text)
    RoadCount("timers fired")
    local pick = units[(step - 1) % #units + 1]
    if step == 1 then
        SetCameraFollowNode(pick.unit)
        UseSkills()
    elseif step == 2 then
        SetCameraFollowNode(nil)
        RoadNote("timer text", text)
    end
    RoadPlay(pick.unit, pick.id, ATTACK, "attack" .. step)
    if step < 3 then
        RegisterTimeoutEvent(400, 0, "OnTrainingTimer", step + 1, "step " .. (step + 1))
    else
        DropSkills()
    end
    RoadDone("timer")
end

-- The player's input (the host plays a player's first seconds into the game): mouse and key
-- events the interface did not take; a right click picks the ground under the pointer.
function OnTrainingMouse(message, wParam, x, y)
    if RoadStageName() ~= "training" then return end
    RoadCount("mouse events")
    if message == 0x0204 then
        local gx, gy = MouseScreenToGroundPos(x, y)
        RoadNote("right click on the ground at", string.format("%.1f,%.1f", gx, gy))
        RoadNote("mouse at", table.concat({GetMousePosition()}, ","))
    end
end

function OnTrainingKey(down, character, scan)
    if RoadStageName() ~= "training" then return end
    RoadCount(down == 1 and "keys pressed" or "keys released")
end
RegisterSystemEvent(1003, "OnTrainingMouse")
RegisterSystemEvent(1002, "OnTrainingKey")

-- The walker crosses the map on the navigation map alone (a game without a server): it runs
-- while it walks and stands idle once it has arrived.
local walking = false

function OnTrainingFrame()
    if not RoadWaiting("walk") then return end
    local action = GetPlayerCurCmdType(WALKER_ID)
    if action == RUN then
        walking = true
    elseif walking then
        walking = false
        RoadCount("walks arrived")
        RoadDone("walk")
    end
end
RegisterSystemEvent(10051, "OnTrainingFrame")

local function Walk()
    StartAIGame()
    AIAddRtsObj(WALKER_ID, 0, 12, 12, 0, 0, 0, 0, 0)
    RoadWait("walk")
    AISeekToPoint(WALKER_ID, 40, 12, 0, 16)
end

-- The camera over the field: placed by hand, limited to the map, then following the hero.
local function LookAround(hero)
    GetCameraEyeNode():SetPos(20, 24, 30)
    GetCameraAtNode():SetPos(20, 20, 0)
    LimitCameraMove()
    PluginCameraSetPause(0)
    RoadNote("hero in view", tostring(CheckPosIsInFrustum(20, 20, 0)))
    local camera = GetCamera()
    local id, mx, my = MouseScreenToPos(512, 384)
    RoadNote("under the screen's middle", string.format("unit %d at %.1f,%.1f", id or 0, mx or 0, my or 0))
    local w, h = GetSystemMetrics()
    RoadNote("window", string.format("%dx%d", w, h))
    RoadNote("shift down", IsModifierDown(1))
    RoadNote("left button down", GetMouseClickButton(1))
    SetInputMethod(1)
    SetCursorNew("data/cursor/Skill.ani", 0)
    ResizeCursor()
    SetSkinLodIndex(1)
    RoadNote("skin level", GetSkinLodIndex())
    SetEntityLevel(1)
    SetEffectLod(1)
    SetTextureTrilinearFilterSwitch(1)
    SetTTF(1, 1)
    FreeTick(1)
    RoadNote("graphics detail", GetGraphicDetail())
    RoadNote("display modes", #GetSystemDisplaySettings())
    SetSimpleSkillVolume(0.5)
    SetSimpleSkillSoundOpen(1)
    return camera
end

local function Train()
    local hero = MakeUnits()
    DressHero(hero)
    LookAround(hero)
    ShowOverhead()
    AddPlayerJump(3, 8, 600)
    Walk()
    -- Once the hero's skill has ended, the timers send the units into their next attacks, one
    -- unit each, so no action cuts another short.
    RoadWait("timer")
    RoadWait("timer")
    RoadWait("timer")
    RoadPlay(hero, HERO_ID, SKILL, "skill", function()
        RegisterTimeoutEvent(300, 0, "OnTrainingTimer", 1, "step 1")
    end)
    for i = 2, #units do RoadPlay(units[i].unit, units[i].id, ATTACK, "attack") end
    RoadWait("repeating timer")
    repeatId = RegisterTimeoutEvent(250, 1, "OnTrainingRepeat")
end

local function LeaveTraining()
    StopAIGame()
    AIDelRtsObj(WALKER_ID)
    local registry = GetPlayerMgr()
    RoadNote("units left", registry:GetPlayerAmount())
    registry:ChangePlayerID(3, 30)
    RoadNote("unit 30 exists", tostring(registry:GetPlayerById(30) ~= nil))
    registry:DelPlayer(30)
    units = {}
end

RoadAddStage("training", {"units made", "actions finished", "timers fired", "repeating timer runs", "walks arrived",
    "sweep hits", "hook reaches", "rush hits", "piercing hits"}, function()
    RoadWait("training")
    RoadLoadMap(function()
        Train()
        RoadDone("training")
    end)
end, LeaveTraining)
