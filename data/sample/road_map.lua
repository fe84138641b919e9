-- The sample map and the stage that checks it: a map pack whose members are also found in the
-- folder data/maps/sample/ when the files are loose. Its load reports 100002 to 100004 at once
-- and 100001 once the terrain is ready; every stage that plays on the map loads it this way and
-- leaves it again before the next one.
local MAP_ID = 1
local MAP_PACK = "data/maps/sample.q7p"
local MAP_EVENTS = {[100001] = "terrain", [100002] = "map objects", [100003] = "water", [100004] = "effects"}
local onReady = nil

for id in pairs(MAP_EVENTS) do
    _G["OnMapEvent" .. id] = function(mapId)
        RoadCount("map events")
        if id == 100001 and onReady then
            local ready = onReady
            onReady = nil
            ready()
        end
    end
    RegisterSystemEvent(id, "OnMapEvent" .. id)
end

-- Loads the map with its navigation mask; ready runs once its terrain is there.
function RoadLoadMap(ready)
    onReady = ready
    LoadMapQ7P(MAP_PACK, MAP_ID)
    RoadNote("load progress", GetLoadMapProgress())
    CreateMap(MAP_PACK .. "/terrain.map", MAP_PACK .. "/objects.xml", MAP_PACK .. "/water.xml", MAP_PACK .. "/effects.xml",
        "lighting.ini", MAP_ID,
        "data/maps/sample/navgrid.mask", MAP_PACK, 0.12, 0.4, 1.0, 0.0235, 0.1059, 0.1373, 500, 256, 256)
    RtsMapInit()
end

function RoadLeaveMap()
    LeaveMap()
    RtsMapDestroy()
end

-- The resource the map stage asks for in the background reports back as an event.
function OnServerResource(status, a, b, name, url)
    RoadCount("resources arrived")
    RoadDone("resource")
end
RegisterSystemEvent(100005, "OnServerResource")

local function Checks()
    local w, h = GetMapGetWorldSize()
    RoadNote("world", string.format("%gx%g", w, h))
    RoadNote("height at 100,100", GetMapHeight(100, 100))
    RoadNote("object height at 20,20", GetMapObjHeight(20, 20, false))
    RoadNote("water at 82,20", tostring(GetWaterFlag(82, 20)))
    RoadNote("path nodes around the wall", #GetPathNodePoint(30, 10, 0, 30, 100, 0))
    RoadNote("path nodes in one cell", #GetPathNodePoint(10, 10, 0, 11, 11, 0))
    RoadNote("path nodes off the map", #GetPathNodePoint(10, 10, 0, 200, 200, 0))
    RoadNote("path nodes into the wall", #GetPathNodePoint(10, 10, 0, 22, 66, 0))
    RoadNote("walkable in the wall", IsValidPlace(22, 66, 0))
    RoadNote("walkable at 10,10", IsValidPlace(10, 10, 0))
    local gx, gy, gz = MouseScreenToGroundPos(512, 384)
    RoadNote("ground under the screen's middle", string.format("%.1f,%.1f", gx, gy))
    RoadNote("fog at 100,100", tostring(CheckPosIsInWarfog(100, 100)))
    LimitCameraMoveSetParam(2, 2, 2, 2)
    LimitCameraMove()
    SmallMapPos2CameraPos_cpp()
    SetDefaultMapConvertPixValue(0.01)
    SetDayTimeFlag(1)
    InitialiszeRoleInfoIniData()
    CreateTGrid()
    DestroyTGrid()
    MakeSmallMap()
    -- The map's light, sound and look, as a map's script sets them once it stands.
    SetSkyLight(1, 0.6, 0.6, 0.7)
    SetDirLight(1, 0.9, 0.9, 0.8, -0.3, -0.4, -1)
    ChangeSkyLight(1, 0.5, 0.5, 0.6, 400)
    ChangeDirLight(1, 0.8, 0.8, 0.7, -0.3, -0.4, -1, 400)
    SetSceneColor(0.5, 0.8, 0.3)
    SetGlow(0.4)
    SetScreenGlow(0.5)
    SetWhiteoutAndGammaEnabled(1)
    SetWhiteoutAndGamma(0.2, 1.1)
    RoadNote("whiteout and gamma", tostring(GetWhiteoutAndGammaEnabled()))
    SetShadowEnabled(1)
    SetMLAAEnabled(1)
    SetGrassEnabled(1)
    SetPostEffEnabled(1)
    SetCloudSwitch(1)
    local wind = CreateBackgroundSound("sound/creep_attack2.wav", true, false, 1)
    local creek = CreateObjectSound("sound/creep_attack1.wav", false, 40, 2)
    RoadNote("sounds made", (wind and 1 or 0) + (creek and 1 or 0))
    SoundMgrSetAllVolumn(1, 0.5)
    SetSoundListenerPos(10)
    RoadNote("table effect made", tostring(CreateEffect2("Hit_Flash", 1) ~= nil))
    AddBKRes("data/maps/sample.q7p/lighting.ini")
    RoadWait("resource")
    LoadResource(MAP_PACK .. "/lighting.ini", 3, 0, "lighting")
end

RoadAddStage("map", {"map events", "resources arrived"}, function()
    RoadWait("checks")
    RoadLoadMap(function()
        Checks()
        RoadLeaveMap()
        RoadDone("checks")
    end)
end)
