// The request operations of battle records, tasks and rankings: each records its arguments in order.
#include "QlobObjects.h"

namespace qlob {

// Each method passes its name and arguments to Record and returns Record's result.
// ScriptRecordsAnswer recognises these names by exact text, so both sides must be changed
// together.
bool ZorvUserImpl::QueryBattleProfile(uint32_t roleId) { return Record("QueryBattleProfile", {N(roleId)}); }
bool ZorvUserImpl::QueryZorvHistory(uint32_t a) { return Record("QueryZorvHistory", {N(a)}); }
// The spelling of the name is part of the match in ScriptRecordsAnswer, which reads the second
// argument, b, and passes it back in the answer.
bool ZorvUserImpl::FrequecyHero(uint32_t a, uint32_t b) { return Record("FrequecyHero", {N(a), N(b)}); }
bool ZorvUserImpl::QueryZorvScore(uint32_t a) { return Record("QueryZorvScore", {N(a)}); }
bool ZorvUserImpl::QueryRoleTask() { return Record("QueryRoleTask", {}); }
bool ZorvUserImpl::AcceptTask(uint32_t a) { return Record("AcceptTask", {N(a)}); }
bool ZorvUserImpl::CommitTask(uint32_t a) { return Record("CommitTask", {N(a)}); }
bool ZorvUserImpl::QueryLadderTops(uint32_t a) { return Record("QueryLadderTops", {N(a)}); }
bool ZorvUserImpl::QueryMVPTops(uint32_t a) { return Record("QueryMVPTops", {N(a)}); }
bool ZorvUserImpl::QueryWinTops(uint32_t a) { return Record("QueryWinTops", {N(a)}); }
bool ZorvUserImpl::QueryTotalGamesTops(uint32_t a) { return Record("QueryTotalGamesTops", {N(a)}); }
bool ZorvUserImpl::RiseRank() { return Record("RiseRank", {}); }

}  // namespace qlob
