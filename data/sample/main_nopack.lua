-- Start script of the sample work folder. It runs the road's scripts, each of which adds its
-- stages, and starts the road once the game is up (script event 10004, stage 0): the sample map
-- checked, a training ground played without any server, the account login and the lobby, then two
-- battles with the battle server, each left for the lobby again. road_core.lua prints one line
-- per stage and the totals, and closes the game at the end.
print("main_nopack.lua: start script ran")

for _, file in ipairs({"road_core.lua", "road_map.lua", "road_training.lua", "road_interface.lua",
    "road_lobby.lua",
    "road_lobby_features.lua", "road_battle.lua"}) do
    ExecuteScriptPack(file)
end

function OnGameUp(stage)
    if stage ~= 0 then return end
    print("main_nopack.lua: the game is up, the road begins")
    RoadStart()
end
RegisterSystemEvent(10004, "OnGameUp")
