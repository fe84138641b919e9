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
    RoadNote("modes with records", #(GetPlayerAllModeWarRecord(roleId) or {}))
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

-- The rest of what a player does in the lobby before a battle: friends made and dropped, the
-- store and the storage, heroes, talents, nameplates, skins, spirits, tasks, the other rankings,
-- a channel and a team of its own. Their answers come on the way; the stage does not wait for them.
local function Errands(world, roleId)
    CheckQLOBRoleNickName("SampleHero")
    ChangeSelfQLOBNickName("SampleHero")
    ChangeQLOBRoleUnderwrite("see you on the road")
    PlayerMakeFriends(10004)
    PlayerMakeFriendsByName("Newcomer")
    PlayerAcceptFriendReq(10005)
    PlayerDenyFriendReq(10006)
    PlayerDeleteFriends(10004)
    PlayerQueryMatchRoles()
    PlayerQuerySpecialWares()
    PlayerQueryWarePrice(501, 1, 1)
    PlayerBuyWare(501, 1, 1, 0)
    PlayerUseStorageItem(601)
    world:PlayerDropStorageItem(602, 1)
    world:PlayerMergeStorageItem(603, 604)
    world:PlayerInstallItem(605, 1)
    world:PlayerUninstallItem(605, 1)
    world:PlayerChangeItemPosition(605, 2)
    world:PlayerQuerySoulItem()
    world:PlayerIncSoulExp()
    world:ExchgGold()
    world:PlayerExchgGoldBatch()
    world:CollectGift(1)
    PlayerQueryRoleAltar()
    PlayerQueryRoleAltarItem()
    PlayerComposeFragment(701)
    PlayerComposeGem(702)
    world:PlayerBuyHero(31, 1)
    PlayerUplevHero(31)
    PlayerQueryRoleTalent()
    PlayerRoleChangeTalent(1, 801)
    PlayerRoleBuyTalent(802, 1)
    PlayerRoleUplevTalent(802, 1)
    QueryRoleNameplate()
    RoleChangeNameplate(2)
    RoleBuyNameplate(3, true, 1)
    PlayerQueryRoleHeroSkinInfo()
    PlayerChangeRoleHeroSkin(1)
    PlayerBuyRoleHeroSkin(31, 2)
    world:SearchSpiritAreaOneKey()
    world:SellSpiritOneKey()
    world:PickupSpirit(7004)
    world:PickupSpiritOneKey()
    world:UnLockSpiritBagCell(1, 1)
    world:EquipSpirit(7002, 1, 1)
    world:UnEquipSpirit(7002, 1)
    world:DevourSpirit(7001, 7003, 1, 1)
    world:DevourSpiritOneKey()
    world:FuseSpirit(7001)
    AcceptTask(301)
    CommitTask(301)
    PlayerRiseRank()
    PlayerFrequecyHero(roleId, 1)
    PlayerQueryZorvScore(roleId)
    PlayerQueryMVPTops(1)
    PlayerQueryWinTops(1)
    PlayerQueryTotalGamesTops(1)
    world:PlayerLookUpUserByName("Friend")
    world:PlayerQueryRoleInfo(10002)
    world:PlayerWorldTalk("hello, everyone")
    world:PlayerReportPlayer(10003, 1, "unkind words")
    world:QLOBCreateChannel("sample channel")
    world:QLOBQueryChannelRole(1)
    world:QLOBChannelTalk(1, "hello, channel")
    world:QLOBChangeChannel(1, 2)
    world:QLOBLeaveChannel(2)
    world:QLOBBreakChannel()
    world:PlayerCreateTeam(1)
    world:PlayerInviteJoinTeam(10002)
    world:PlayerTeamTalk("ready?")
    world:PlayerSetTeamReady(true)
    world:PlayerBeginTeamMatch()
    world:PlayerCancelTeamMatch()
    world:PlayerKickRoleTeam(10003)
    world:PlayerRefuseJoinTeam(9)
    world:PlayerLoadTeamMap(1)
    world:PlayerLeaveTeam()
    PlayerLeaveMatch()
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
    Errands(world, roleId)
end, function()
    features = nil
    RoadNote("top of the wins", #GetQueryWinTops())
    RoadNote("top of the games", #GetQueryTotalGamesTops())
    RoadNote("top of the best players", #GetQueryMVPTops())
    RoadNote("score entries", #PlayerGetScoreInfo())
    RoadNote("heroes used", #PlayerGetFreqUseHero())
    RoadNote("channel members", #GetGameObj():QLOBGetQueryChannelRole())
end)
