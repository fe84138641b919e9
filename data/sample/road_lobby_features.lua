-- The lobby's features on the road, between joining the room and starting the battle: friends
-- and talk, rankings and battle records, tasks, storage, heroes, channels, team and match. Each
-- feature asks the lobby through its globals and waits for the result events (RoadWait and
-- RoadDone, or RoadWaitFact for a result that may come first), counting what came back, so the
-- stage's line stays the same on every run.
RoadAddStage("lobby features", {}, function()
    -- No feature of the lobby is on the road yet.
    RoadNote("features", "none yet")
end)
