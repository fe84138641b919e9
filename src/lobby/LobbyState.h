#pragma once
// The module's side of the lobby platform: the two platform objects, the result handler, the
// caches the results fill and the script getters read, and the request members the script
// functions call. Requests refuse with 0 while an object they need is missing; otherwise they
// return 1 when the library accepted them. Results arrive only inside PumpResults. Main thread
// only.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DropBurstLog.h"
#include "core/Log.h"
#include "lobby/LobbyCacheRecords.h"
#include "lobby/LobbyLists.h"
#include "lobby/LobbyRecords.h"
#include "lobby/SecretText.h"
#include "qlob.h"

class CQlobCallBack;

class CLobbyState {
public:
    // Created on first use.
    static CLobbyState& Instance();
    // Whether the state exists, without creating it.
    static bool Exists();
    // Run by the world's destructor: destroys the state and forgets it.
    static void Destroy();

    CLobbyState(const CLobbyState&) = delete;
    CLobbyState& operator=(const CLobbyState&) = delete;

    // Opens the lobby library once per process and creates the handler.
    void Init();
    // 1 user object handed out, -1 the library refused the login, 0 arguments refused.
    int LoginLobby(uint32_t uin, const char* server, int32_t port, uint32_t data);
    // The per-frame delivery may run: pump enabled and both platform objects present.
    bool CanPump() const { return m_bPumpEnabled && m_pUser != nullptr && m_pSocial != nullptr; }
    // Delivers the library's pending results when CanPump (the frame code checks the game data).
    void PumpResults();
    // Ends the use of the social object; from inside the pump the release waits until it returns.
    void ReleaseSocial();
    bool InsidePump() const { return m_bInsidePump; }

    // Login, applications and role.
    int QueryValidGames();
    int LoginGameApp();
    int GetRoleState();
    int CreateRole(const std::string& name, int32_t a, int32_t b);
    int CheckNickName(const std::string& name);
    int ChangeSelfNickName(const std::string& name);
    int ChangeTitle(uint32_t title);
    int ChangeUnderwrite(const std::string& text);
    int EnumTitles();
    int QuerySelfInfo();
    int QueryRoleInfo(uint32_t roleId);
    int QueryRoleQlobState();
    // Rooms. Passwords come and go only as SecretText (lobby/SecretText.h): the request makes
    // the UTF-16 copy the library gets and wipes it when the call returns.
    int CreateRoom(const std::string& name, const SecretText& password, int32_t a, int32_t b, int32_t c, int32_t d,
                   int32_t e, int32_t f, float g, uint16_t h);
    int EnumRooms(int32_t first, int32_t last, uint16_t selector);
    // A null password enters without one (the library gets null).
    int EnterRoom(const qlob::SGuid& room, const SecretText* password);
    // Enters the room of the last invitation with its password, which stays for a retry until the
    // library accepts the entry.
    int EnterInviteRoom();
    int LeaveRoom();
    int EnumerateRoomUsers();
    int KickRoomUser(uint32_t userId);
    int InviteToEnter(uint32_t roleId);
    int PursueToEnter(uint32_t roleId);
    int SetReady(bool ready);
    int SendRoomTalk(const std::string& text);
    int SetJudgeOption(bool flag);
    int SelectCamp(int32_t camp);
    int AddRobot(const qlob::SGuid& room, int32_t value);
    // Battle start and restore.
    int StartGame();
    int LoadMapComplete(int32_t value);
    int OffLineRestore();
    int OffLineDenyRestore();
    // Friends, talk and reports.
    int MakeOrBreakFriend(uint32_t roleId, bool make);
    int MakeFriendByName(const std::string& name);
    int LookUpUserByName(const std::string& name);
    int AnswerFriendRequest(uint32_t roleId, bool accept);
    int EnumerateFriends();
    int TalkToFriend(uint32_t roleId, const std::string& text);
    int WorldTalk(const std::string& text);
    int GmForbidTalk(const std::string& text, uint32_t value);
    int ReportPlayer(uint32_t a, uint32_t b, const std::string& text);
    // Teams and matchmaking.
    int JoinMatch(uint32_t a);
    int LeaveMatch();
    int QueryMatchRoles();
    int InviteJoinTeam(uint32_t roleId);
    // Refused without a team GUID: the library is never asked to join no team.
    int AcceptJoinTeam(const qlob::SGuid* team);
    // With the kept invitation; 0 and no call before any invitation arrived.
    int AcceptJoinTeam();
    int RefuseJoinTeam(uint32_t a);
    int LeaveTeam();
    int CreateTeam(uint32_t a);
    int KickRoleTeam(uint32_t roleId);
    int BeginTeamMatch();
    int CancelTeamMatch();
    int TeamTalk(const std::string& text);
    int LoadTeamMap(uint32_t a);
    int SetTeamReady(bool ready);
    // The room of the last pursue answer, with its password; 0 and no call before any such answer.
    int EnterPursuedRoom(const SecretText& password);
    // The cached member list, as the script getter of that name reads it.
    const std::vector<SLobbyTeamMember>& GetAcceptJoinTeamAck() const { return m_teamMembers.Items(); }
    // Storage, store, items and gold.
    int QueryRoleStorage();
    int UseStorageItem(uint32_t item);
    int DropStorageItem(uint32_t a, uint32_t b);
    int MergeStorageItem(uint32_t a, uint32_t b);
    int QueryWares();
    int QueryWarePrice();  // sends nothing: always 0
    int BuyWare(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    int QueryRoleAltar();
    int QueryRoleAltarItem();
    int ComposeFragment(uint32_t a);
    int ComposeGem(uint32_t a);
    int UplevHero(uint32_t a, uint32_t b, uint32_t c);
    int ExchgGold();
    int ExchgGoldBatch();
    int CollectGift(uint32_t a);
    // Heroes, skins, talents and nameplates.
    int QueryRoleNameplate();
    int ChangeNameplate(uint32_t a);
    int BuyNameplate(uint32_t a, uint32_t days, bool flag);
    int QueryRoleHero();
    int BuyHero(uint32_t a, uint32_t b);
    int InstallItem(uint32_t a, uint32_t b);
    int UninstallItem(uint32_t a, uint32_t b);
    int ChangeItemPosition(uint32_t a, uint32_t b);
    int QuerySoulItem();
    int IncSoulExp();  // sends nothing: always 0
    int QueryRoleTalent();
    int ChangeTalent(uint32_t a, uint32_t position);
    int BuyTalent(uint32_t a, uint32_t b);
    int UplevTalent(uint32_t a, uint32_t b);
    int QueryHeroSkinInfo();
    int ChangeHeroSkin(uint32_t a);
    int BuyHeroSkin(uint32_t a, uint32_t b);
    // Spirits.
    int QueryRoleSpirit();
    int SearchSpiritArea(uint32_t a);
    int SearchSpiritAreaOneKey();
    int SellSpirit(uint32_t a);
    int SellSpiritOneKey();
    int PickupSpirit(uint32_t a);
    int PickupSpiritOneKey();
    int UnLockSpiritBagCell(uint32_t a, uint32_t b);
    int EquipSpirit(uint32_t a, uint32_t b, uint32_t c);
    int UnEquipSpirit(uint32_t a, uint32_t b);
    int DevourSpirit(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    int DevourSpiritOneKey();
    int FuseSpirit(uint32_t a);
    // The cached spirit list, as the script getter of that name reads it.
    const std::vector<SLobbySpirit>& GetOnQueryRoleSpirit() const { return m_spirits.Items(); }
    // Tasks, rankings and battle records.
    int QueryBattleProfile(uint32_t roleId);
    int QueryZorvHistory(uint32_t a);
    int FrequecyHero(uint32_t a, uint32_t b);
    int QueryZorvScore(uint32_t a);
    int QueryRoleTask();
    int AcceptTask(uint32_t a);
    int CommitTask(uint32_t a);
    int QueryLadderTops(uint32_t a);
    int QueryMVPTops(uint32_t a);
    int QueryWinTops(uint32_t a);
    int QueryTotalGamesTops(uint32_t a);
    int RiseRank();
    // The cached lists, as the script getters of the same names read them.
    const std::vector<qlob::STaskInfo>& GetOnQueryRoleTask() const { return m_tasks.Items(); }
    const std::vector<qlob::SHistoryRecord>& PlayerGetHistoryBattleInfo() const { return m_battleHistory.Items(); }
    // The first war record of the mode, when the kept records are the role's; else null.
    const qlob::SWarRecord* GetPlayerWarRecord(uint32_t roleId, int32_t gameMode) const;
    // Every kept war record when they are the role's; else an empty list.
    const std::vector<qlob::SWarRecord>& GetPlayerAllModeWarRecord(uint32_t roleId) const;
    const std::vector<qlob::SHeroUsage>& PlayerGetFreqUseHero() const { return m_freqHeroes.Items(); }
    const std::vector<qlob::SScoreRecord>& PlayerGetScoreInfo() const { return m_scores.Items(); }
    const std::vector<SLobbyTopEntry>& GetQueryLadderTops() const { return m_ladderTops.Items(); }
    const std::vector<SLobbyTopEntry>& GetQueryMVPTops() const { return m_mvpTops.Items(); }
    const std::vector<SLobbyTopEntry>& GetQueryWinTops() const { return m_winTops.Items(); }
    const std::vector<SLobbyTopEntry>& GetQueryTotalGamesTops() const { return m_totalGamesTops.Items(); }
    // Channels.
    int CreateChannel(const std::string& name);
    int BreakChannel();
    int ChangeChannel(uint32_t a, uint32_t b);
    int LeaveChannel(uint32_t a);
    int QueryChannelList(uint32_t a, const std::string& text, uint32_t c, uint32_t d);
    int QueryChannelRole(uint32_t a);
    int ChannelTalk(uint32_t a, const std::string& text);
    // The cached lists, as the script getters of the same names read them.
    const std::vector<SLobbyChannel>& QLOBGetQueryChannelList() const { return m_channels.Items(); }
    const std::vector<SLobbyChannelRole>& QLOBGetQueryChannelRole() const { return m_channelRoles.Items(); }

    // The first room user whose id is given, or null; by the id index, not a walk.
    _roomuserinfo* FindRoomUser(uint32_t userId);
    // Appends a room user. At the bound the oldest user goes first, with its camp count; a
    // burst of such drops is logged once.
    void AddRoomUser(const _roomuserinfo& user);
    // Removes the first room user with the id and takes one off the count of its camp (a count
    // at 0 stays there); false when no user has the id.
    bool RemoveRoomUser(uint32_t userId);
    void ClearRoomUsers();
    void RecountCamps();

    CQlobCallBack* m_pHandler = nullptr;     // owned
    qlob::CZorvUser* m_pUser = nullptr;      // not owned; null until the lobby login
    qlob::IZorvSocial* m_pSocial = nullptr;  // not owned; null until the lobby login
    bool m_bPumpEnabled = true;              // switched by the scripts
    uint32_t m_uUserId = 0;
    // Rooms.
    std::vector<SLobbyRoom> m_roomList;
    std::map<std::string, SLobbyRoom> m_roomMap;
    uint32_t m_uOwnerId = 0;
    std::optional<qlob::SGuid> m_currentRoom;
    uint32_t m_uJudgeOption = 0;
    std::array<uint32_t, 3> m_campCounts = {0, 0, 0};
    // Delivery order; changed only through AddRoomUser, RemoveRoomUser and ClearRoomUsers,
    // which keep the id index.
    std::vector<_roomuserinfo> m_roomUsers;
    size_t m_nMaxRoomUsers = kDefaultOutsideBound;  // a setting
    // Role.
    SLobbyRoleInfo m_localRole;
    uint32_t m_uLocalRoleId = 0;
    std::vector<SLobbyGameApp> m_gameApps;
    // Room request memory.
    std::optional<qlob::SGuid> m_pursuedRoom;  // absent until a pursue answer named a room
    int32_t m_nRequestedCamp = 0;
    std::string m_strEnteringRoomKey;
    uint8_t m_bRequestedReady = 0;
    uint8_t m_bJudgeOptionWanted = 0;
    qlob::SGuid m_inviteRoom{};
    SecretText m_invitePassword;  // the last invitation's; cleared once the library takes its entry
    uint32_t m_uCreatedJudgeOption = 0;
    // Role request memory.
    std::string m_strPendingNickName;
    uint32_t m_uKeptTitle = 0;
    std::string m_strKeptSignature;
    // A setting: the most entries any list the server fills may hold (the newest are kept).
    size_t m_nMaxListEntries = kDefaultOutsideBound;
    // Friends.
    LobbyBoundedList<SLobbyRoleInfo> m_friendList{"friend list"};
    // Storage: the keys of the keyed records, in arrival order.
    LobbyBoundedList<uint32_t> m_keyedRecords{"keyed record list"};
    // Teams.
    LobbyBoundedList<SLobbyTeamMember> m_teamMembers{"team member list"};
    std::optional<qlob::SGuid> m_teamInvitation;  // absent until an invitation arrived
    // Spirits.
    LobbyBoundedList<SLobbySpirit> m_spirits{"spirit list"};
    // Tasks, rankings and battle records.
    LobbyBoundedList<qlob::SWarRecord> m_warRecords{"war record list"};
    uint32_t m_uWarRecordRoleId = 0;  // whose the war records are
    LobbyBoundedList<qlob::SHistoryRecord> m_battleHistory{"battle history"};
    LobbyBoundedList<qlob::SHeroUsage> m_freqHeroes{"most-used hero list"};
    LobbyBoundedList<qlob::SScoreRecord> m_scores{"score list"};
    LobbyBoundedList<SLobbyTopEntry> m_ladderTops{"ladder ranking"};
    LobbyBoundedList<SLobbyTopEntry> m_mvpTops{"MVP ranking"};
    LobbyBoundedList<SLobbyTopEntry> m_winTops{"wins ranking"};
    LobbyBoundedList<SLobbyTopEntry> m_totalGamesTops{"games ranking"};
    LobbyBoundedList<qlob::STaskInfo> m_tasks{"task list"};
    // Channels.
    LobbyBoundedList<SLobbyChannel> m_channels{"channel list"};
    LobbyBoundedList<SLobbyChannelRole> m_channelRoles{"channel member list"};

private:
    CLobbyState() = default;
    ~CLobbyState();
    bool HasBoth() const { return m_pUser && m_pSocial; }
    // The request convention for requests that need both objects: the library's answer as 1 or 0.
    template <class Call>
    int UserRequest(Call call)
    {
        return HasBoth() && call(*m_pUser) ? 1 : 0;
    }
    template <class Call>
    int SocialRequest(Call call)
    {
        return HasBoth() && call(*m_pSocial) ? 1 : 0;
    }

    void IndexRoomUsers();

    bool m_bInsidePump = false;
    // User id -> position of the first room user with it.
    std::unordered_map<uint32_t, size_t> m_roomUserIndex;
    DropBurstLog m_roomUserDrops{LOG_MAIN, "room users", "the oldest users are dropped"};
    qlob::IZorvSocial* m_pReleaseAfterPump = nullptr;
};
