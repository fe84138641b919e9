-- Start script of the soak's work folder (the packed sample with this script in place of its
-- own): the road's account login and lobby, then a battle whose server sends a steady stream of
-- numbered messages; road_soak.lua counts them and checks their order.
print("main_nopack.lua: soak start script ran")

for _, file in ipairs({"road_core.lua", "road_lobby.lua", "road_soak.lua"}) do
    ExecuteScriptPack(file)
end

function OnGameUp(stage)
    if stage ~= 0 then return end
    RoadStart()
end
RegisterSystemEvent(10004, "OnGameUp")
