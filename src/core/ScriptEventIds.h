#pragma once
// Every script event the module fires, with its category, so that each id is spelt once.
// Scripts register for (category, event id, sub id); a sub id of kEverySubId reaches every
// handler of the event.

inline constexpr int kScriptCategory = 1;
inline constexpr int kEverySubId = -1;

// Input and window.
inline constexpr int kKeyEvent = 1002;
inline constexpr int kMouseEvent = 1003;
inline constexpr int kLoginDoneEvent = 10004;
inline constexpr int kGameUpEvent = 10004;  // the same id: the game is up once the login is done
inline constexpr int kEditTimerEvent = 10006;
inline constexpr int kLoginFailedEvent = 10027;
inline constexpr int kFocusLostEvent = 10050;

// Battle link.
inline constexpr int kScriptEventBattleMessage = 5003;

// Units on the map.
inline constexpr int kScriptEventUnitMoveType = 10010;
inline constexpr int kHoverEvent = 10011;
inline constexpr int kLeaveEvent = 10012;
inline constexpr int kScriptEventUnitTurn = 10013;
inline constexpr int kEdgeScrollEvent = 10029;
inline constexpr int kScriptEventBattleFrame = 10051;
inline constexpr int kScriptEventNavigationNotice = 10052;

// The stops a unit's motion announces.
inline constexpr int kStopEvent15 = 10007;
inline constexpr int kStopEvent16 = 10008;
inline constexpr int kStopEvent17 = 10009;
inline constexpr int kStopEventPuncture = 10021;
inline constexpr int kStopEvent34 = 10023;
inline constexpr int kStopEvent35 = 10024;
inline constexpr int kStopEvent36 = 10025;

// Skill effect objects: their hits and the aimed point of point targeting.
inline constexpr int kSkillPointAimEvent = 2101;
inline constexpr int kPunctureHitEvent = 10030;

// Replays.
inline constexpr int kEventReplayFolderError = 10018;
inline constexpr int kEventReplayFile = 10020;

// A unit's resources finished loading (argument: the unit id); the per-frame hook.
inline constexpr int kUnitResReadyEvent = 30001;
inline constexpr int kFrameHookEvent = 30002;

// Resource loading stages.
inline constexpr int kEventTerrainReady = 100001;
inline constexpr int kEventMapObjDone = 100002;
inline constexpr int kEventWaterDone = 100003;
inline constexpr int kEventEffectsDone = 100004;
