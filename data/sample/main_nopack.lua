-- Start script of the sample work folder (loose files): says that it ran and listens for
-- script event 10004, which the module fires once the game is up (argument 0) and after a
-- successful account login (argument 1).
print("main_nopack.lua: start script ran")

GameUpCount = 0

function OnGameUp(stage)
    GameUpCount = GameUpCount + 1
    print("main_nopack.lua: script event 10004, stage " .. tostring(stage))
end

RegisterSystemEvent(10004, "OnGameUp")
