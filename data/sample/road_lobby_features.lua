-- The lobby's features on the road, between joining the room and starting the battle: the
-- sample asks for its storage, heroes and spirits (searching an area and selling a spirit), tasks,
-- the ladder ranking, its battle records and
-- history and the channels, lists its friends and talks to the first; that friend's answer
-- brings a team invitation, which it accepts, and the team then joins a match. The stage waits
-- for every answer; the lobby delivers them in its pump, one frame's results after the other,
-- so the counts are the same on every run.
local PARTS = {"storage", "heroes", "spirits", "spirit searches", "spirit sales", "tasks", "ranking", "war records",
    "history", "channels", "friends", "talk", "team", "match"}
local features = nil  -- while the stage runs: what each part brought

local function Got(part, count)
    if not features then return end
    RoadCount(part, count or 1)
    if features[part] then return end
    features[part] = true
    RoadDone(part)
end

function OnLobbyStorageItem(a, b, d, c) Got("storage") end
function OnLobbyHeroes(count, ...) Got("heroes", count) end
-- The role's spirits are listed; an area is searched and the first spirit sold.
function OnLobbySpirits()
    if not features then return end
    local spirits = GetGameObj():GetOnQueryRoleSpirit()
    if not features.spiritSold and #spirits > 0 then
        features.spiritSold = true
        GetGameObj():SellSpirit(spirits[1].id)
    end
    Got("spirits", #spirits)
end
function OnLobbySpiritSearch() Got("spirit searches") end
function OnLobbySpiritSale() Got("spirit sales") end
function OnLobbyTasks() Got("tasks", #GetOnQueryRoleTask()) end
function OnLobbyLadder(result, value, count) Got("ranking", #GetQueryLadderTops()) end
function OnLobbyWarRecords(result, roleId, count)
    if not features then return end
    local record = GetPlayerWarRecord(roleId, 1)
    RoadNote("mode 1 games won", string.format("%s of %s", tostring(record.nWinGame), tostring(record.nTotalizeGame)))
    Got("war records", count)
end
function OnLobbyHistory(result, roleId, count) Got("history", #PlayerGetHistoryBattleInfo()) end
function OnLobbyChannels(result, count, value) Got("channels", #GetGameObj():QLOBGetQueryChannelList()) end

-- The friends come first, one event each; the first of them is talked to, and its answer comes
-- after the whole list.
function OnLobbyFriend(roleId, name, status, value)
    if not features then return end
    RoadCount("friends listed")
    if features.friendTalked then return end
    features.friendTalked = true
    PlayerTalkToFriends(roleId, "hello from the sample")
    Got("friends")
end
function OnLobbyFriendStatus(roleId, name, status) if features then RoadCount("friend statuses") end end
function OnLobbyTalk(roleId, name, text)
    if not features then return end
    RoadNote("answer from", name)
    Got("talk")
end
function OnLobbyTeamInvitation(from, team, value)
    if not features then return end
    RoadCount("team invitations")
    GetGameObj():PlayerAcceptJoinTeam(team)
end
function OnLobbyTeam(result, leader, value, count)
    if not features then return end
    local members = GetGameObj():GetAcceptJoinTeamAck()
    if not features.matchAsked then
        features.matchAsked = true
        PlayerJionMatch(1)
    end
    Got("team", #members)
end
function OnLobbyMatch(code)
    if not features then return end
    RoadNote("match code", code)
    Got("match")
end

for id, handler in pairs({[20056] = "OnLobbyStorageItem", [20083] = "OnLobbyHeroes", [20098] = "OnLobbyTasks",
    [20185] = "OnLobbyLadder", [20031] = "OnLobbyWarRecords", [20183] = "OnLobbyHistory", [20160] = "OnLobbyChannels",
    [20027] = "OnLobbyFriend", [20035] = "OnLobbyFriendStatus", [20029] = "OnLobbyTalk",
    [20168] = "OnLobbyTeamInvitation", [20169] = "OnLobbyTeam", [20052] = "OnLobbyMatch", [20106] = "OnLobbySpirits",
    [20107] = "OnLobbySpiritSearch", [20109] = "OnLobbySpiritSale"}) do
    RegisterSystemEvent(id, handler)
end

RoadAddStage("lobby features", PARTS, function()
    features = {}
    for _, part in ipairs(PARTS) do RoadWait(part) end
    local world = GetGameObj()
    local roleId = RoadLobby.roleId or 0
    PlayerQueryStorage()
    world:PlayerQueryRoleHero()
    world:QueryRoleSpirit()
    world:SearchSpiritArea(1)
    QueryRoleTask()
    PlayerQueryLadderTops(1)
    PlayerQueryBattleInfo(roleId)
    PlayerQueryZorvHistory(roleId)
    world:QLOBQueryChannelList(1, "", 0, 10)
    PlayerEnumarateFriends()
end, function()
    features = nil
end)
