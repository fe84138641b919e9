-- The game's interface around the battles, on the training ground before any server is asked: the
-- script events and files, the clock, the screen settings, the shell, the replay header, a
-- second unit registry, the parts of a unit the scripts reach, the debug views switched on for a
-- few frames and off again, and the script messages that need no battle server.
local HERO_ID = 1

function OnInterfaceEvent(number, text)
    RoadCount("script events")
    RoadNote("event arguments", tostring(number) .. " " .. tostring(text))
    RoadDone("event")
end
RegisterSystemEvent(30100, "OnInterfaceEvent")

function OnInterfaceLoopback(m)
    if RoadStageName() ~= "interface" then return end
    RoadCount("loopback messages")
end
RegisterSystemEvent(5003, 9999, "OnInterfaceLoopback")

local function EventsAndFiles()
    RoadWait("event")
    CallEvent(1, 30100, 5, "five", true)
    local ini = LoadIniFile_cpp("ini/system.ini")
    RoadNote("camera mode from the settings", ini and ini.Camera and ini.Camera.Mode or "-")
    RegisterSystemEvent(30003, "OnInterfaceEvent")
    UnRegisterSystemEvent(30003)
    CallEvent(1, 30003, 1)
end

local function Clock()
    SetServerTick(1000)
    SetGameTimePause(0)
    SetGameTimePause(1)
    ClearGameTime()
    SetHaveStartedGameTime(0)
    RoadNote("clock", GetGameTime())
    RoadNote("lock-step frame", GetRTSFrame())
    TimeGet()
    GetFPS()
end

local function Screen()
    SetVerticalSynchro(1)
    SetFSAA(0)
    SetFullScreen(0)
    SetTTF(1, 1)
    SetUmpireFlag(2)
    SetGameTitleShow(0)
    SetGameTitleShow(1)
    -- The interface loads its scripts again, as it does when a panel set is reloaded.
    LoadUI({"mainUI.lua"}, {})
    -- The report of the engine's live objects per class, one log line each.
    SysDetailLog()
end

local function Shell()
    OpenURL("")
    OpenURL("https://example.invalid/sample-news")
    MinOtherWin()
    SetFocus()
    RoadNote("work folder given", tostring(GetWorkDir() ~= ""))
end

local function Replays()
    SaveReplays("sample", "SampleHero", "Sample room", "sample map", 1, 2, "107", 3, 4, 5, 6, 7)
    SaveReplays("too few")
    RoadNote("replay speed", GetReplaySpeed())
end

-- A registry of the scripts' own beside the module's, and the parts of a unit the scripts reach.
local function Registries()
    local registry = GetPlayerMgr()
    local own = CPlayerMgr:New()
    local unit = own:CreatePlayerByConfig(40, 6001)
    own:AddPlayer(41, CPlayer:New())
    RoadNote("own registry", own:GetPlayerAmount())
    own:DelAllPlayers()
    own:Delete()
    local hero = registry:GetPlayerById(HERO_ID)
    local made = registry:CreatePlayer(42, 201)
    RoadNote("made from a role", tostring(made ~= nil))
    RoadNote("all units", #registry:GetAllPlayerMgr())
    registry:IsIdExist(43)
    registry:ChangePlayerEffectLevel(1, "Choose_Circle01")
    registry:ChangePlayerEffectLevel(0, "")
    RoadNote("teleport targets", #registry:GetPlayerMgrTeleportScroll(1, true))
    registry:GetInScreenPlayerByRectMouse(0, 0, 1024, 768)
    registry:GetPlayerMgrByCampAndVisible(1, true)
    if hero then
        local data = CRoleComponentData:new("role/hero01.role")
        local double = CPlayer:New(data)
        RoadNote("unit from component data", tostring(double ~= nil))
        hero:SetVisibleChild(NodeType:new(16), true)
        hero:BindPlayerToSocket(6001, "v_weapon")
        hero:StopCurFrame(true)
        hero:StopCurFrame(false)
        if unit then hero:AddChild(unit) end
        RoadNote("hero's actions queued", hero:GetActionAmount())
        -- Wrong calls raise script errors, which an interface script catches.
        local refused = 0
        if not pcall(hero.GetCurAction, 5) then refused = refused + 1 end
        if not pcall(hero.SetLook, hero, "tall") then refused = refused + 1 end
        if not pcall(own.GetPlayerAmount, 5) then refused = refused + 1 end
        RoadNote("wrong calls refused", refused)
        -- A timer that carries the hero along.
        RoadWait("carried")
        RegisterTimeoutEvent(50, 0, "OnInterfaceCarried", hero, 7, "seven")
        hero:SetID(HERO_ID)
        SetPlayerRotateByPos(HERO_ID, 20, 10, 0)
    end
    registry:DelPlayer(42)
    SetControlPlayerIDTo(0)
end

function OnInterfaceCarried(node, number, text)
    RoadNote("timer carried", string.format("%s %s %s", type(node), tostring(number), tostring(text)))
    RoadDone("carried")
end

-- Debug views for a few frames: hit boxes, physics shapes, the pointer's place and unit ids.
function OnInterfaceViewsOff()
    DrawHittedBoxSetValue(0)
    EnablePhysRender(false)
    ShowMousePos(false)
    SetIDShow(0)
    RoadDone("views")
end

local function DebugViews()
    RoadWait("views")
    DrawHittedBoxSetValue(1)
    EnablePhysRender(true)
    ShowMousePos(true)
    SetIDShow(1)
    RegisterTimeoutEvent(100, 0, "OnInterfaceViewsOff")
    Profile()
    outputString("the sample's interface")
    DebugMsg("the sample's interface")
    LogMsg("the sample's interface")
    DebugInfo()
    ShowCursorIcon()
    HideCursorIcon()
    ExportNodeXML("log/scene.xml")
end

-- Script messages that need no battle server: one to the scripts themselves, and the refusals.
local function Messages()
    SendProtoBufMsg({accountid = {1}, INFO = {"interface"}, wqx = {{pelbo = "one"}, {pelbo = "two"}}}, 9999)
    RoadNote("a text for a table", tostring(SendProtoBufMsg("text", 1010)))
    RoadNote("net alive", tostring(IsNetAlive()))
    SetMsgProcess(false)
    SetMsgProcess()
    ShowDelayMsgInfo()
    ExecuteMsg()
    SendTick()
end

RoadAddStage("interface", {"script events", "loopback messages"}, function()
    EventsAndFiles()
    Clock()
    Screen()
    Shell()
    Replays()
    Registries()
    DebugViews()
    Messages()
end, function()
    GetPlayerMgr():DelAllPlayers()
    RoadLeaveMap()
end)
