/*
 * Plays queued frames at a fixed pace, walks units over a mask and reports the results through a
 * callback. PushFrame and LocalStep fill the queue, and Tick empties it as frames fall due; each
 * announce frame moves the walkers one step. Starting a walk queues a plan, whose route is
 * searched within a cell allowance per tick, and the unit stands until the route is ready.
 * Callbacks may call back into the map, so units are looked up afresh and a Release during Tick
 * waits for its end.
 */
#include "RtsMap.h"

#include "KqvLog.h"
#include "win32_time.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A local game that stalls longer than this resumes from the present instead of replaying
// every missed frame at once.
constexpr uint64_t kLocalCatchUpFrames = 20;

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

// Walks use the second mask; the first only has to be present. Returns null, after logging, if any
// of the three pointers is null.
IRtsMap* IRtsMap::CreateRtsMap(IMaskData* first, IMaskData* second, IRtsMapCallBack* callBack, KqvClock clock,
    KqvSettings settings)
{
    if (!first || !second || !callBack) {
        KqvLog("navigation map refused: a mask or the callback is missing");
        return nullptr;
    }
    // Every IMaskData comes from LoadMaskData, so it is ours.
    return new CRtsMap(static_cast<CMaskData*>(second), callBack, std::move(clock), settings);
}

CRtsMap::CRtsMap(CMaskData* walkMask, IRtsMapCallBack* callBack, KqvClock clock, KqvSettings settings)
    : m_walkMask(walkMask), m_callBack(callBack), m_clock(std::move(clock)), m_settings(settings)
{
    // Gives the first call of Now a reading to subtract, so it adds only the time since
    // construction.
    m_nLastClock = m_clock ? m_clock() : timeGetTime();
}

// Extends the 32-bit millisecond clock to 64 bits. The unsigned difference survives a wrap: from
// 0xFFFFFFF0 to 0x10 is 32 ms. Readings must be less than one full wrap apart, about 49.7 days.
uint64_t CRtsMap::Now()
{
    const uint32_t t = m_clock ? m_clock() : timeGetTime();
    m_nElapsed += static_cast<uint32_t>(t - m_nLastClock);
    m_nLastClock = t;
    return m_nElapsed;
}

// The same sum as Now without storing the reading, so that GetDelay can be const.
uint64_t CRtsMap::PeekNow() const
{
    const uint32_t t = m_clock ? m_clock() : timeGetTime();
    return m_nElapsed + static_cast<uint32_t>(t - m_nLastClock);
}

// Frames up to the anchor are due at the anchor time; frame 105 with anchor 100 is due 5 *
// kFrameMs later.
uint64_t CRtsMap::LocalDueTime(uint32_t frame) const
{
    if (frame <= m_nLocalAnchorFrame)
        return m_nLocalAnchorTime;
    return m_nLocalAnchorTime + static_cast<uint64_t>(frame - m_nLocalAnchorFrame) * kqv::kFrameMs;
}

// Milliseconds until the last buffered announce is due, or 0 if none waits or it is overdue. With
// three buffered and the next due in 10 ms, the delay is 10 + 2 * kFrameMs. Before pacing has
// begun, the first counts as due now.
unsigned CRtsMap::GetDelay() const
{
    if (m_nBufferedAnnounces == 0)
        return 0;
    const uint64_t now = PeekNow();
    const uint64_t last = (m_bPaced ? m_nNextDue : now) + static_cast<uint64_t>(m_nBufferedAnnounces - 1) * kqv::kFrameMs;
    return last > now ? static_cast<unsigned>(std::min<uint64_t>(last - now, 0xFFFFFFFFu)) : 0;
}

// Only announces are counted, as only they wait for a due time; other frames play as soon as they
// reach the front.
void CRtsMap::Buffer(const kqv::Frame& frame)
{
    if (const auto* a = std::get_if<kqv::FrameAnnounce>(&frame)) {
        m_bAnyPushed = true;
        m_nLastPushedFrame = a->frame;
        ++m_nBufferedAnnounces;
    }
    m_frames.push_back(frame);
}

bool CRtsMap::PushFrame(const unsigned char* frame, unsigned length)
{
    kqv::Frame parsed;
    const kqv::FrameError error = kqv::ParseFrame(frame, length, parsed);
    // Read for the log messages only, low byte first: 0x34 0x12 gives 0x1234. It is 0 when the
    // header is incomplete.
    const unsigned id = frame && length >= kqv::kFrameHeaderSize ? (frame[2] | (frame[3] << 8)) : 0;
    if (error != kqv::FrameError::None) {
        KqvLog("navigation frame refused: %s (id %u, %u bytes)", kqv::FrameErrorText(error), id, length);
        return false;
    }
    if (std::holds_alternative<kqv::ClockReply>(parsed)) {
        KqvLog("navigation frame refused: id %u goes from client to server", id);
        return false;
    }
    if (const auto* a = std::get_if<kqv::FrameAnnounce>(&parsed)) {
        // Numbers must rise but may skip, and the first announce may carry any number.
        if (m_bAnyPushed && a->frame <= m_nLastPushedFrame) {
            KqvLog("navigation frame refused: frame %u does not follow frame %u", a->frame, m_nLastPushedFrame);
            return false;
        }
    }
    Buffer(parsed);
    return true;
}

void CRtsMap::Tick()
{
    // A callback that calls Tick again gets no nested run.
    if (m_bInTick)
        return;
    m_bInTick = true;
    // One allowance covers both the plans left from earlier ticks, served first, and those started
    // by the frames played below.
    m_nTickCells = 0;
    RunPlans();
    const uint64_t now = Now();
    while (!m_frames.empty() && !m_bReleasePending) {
        if (std::holds_alternative<kqv::FrameAnnounce>(m_frames.front())) {
            if (!m_bPaced) {
                m_bPaced = true;
                m_nNextDue = now;
            }
            if (m_nNextDue > now)
                break;
            --m_nBufferedAnnounces;
            // Advances from the previous due time, not from now, so a late tick catches up: at 2 *
            // kFrameMs past the due time it plays three announces if they are buffered.
            m_nNextDue += kqv::kFrameMs;
        }
        // Taken off the queue before playing, since callbacks may push more frames meanwhile.
        const kqv::Frame frame = std::move(m_frames.front());
        m_frames.pop_front();
        Play(frame);
    }
    const bool waiting = !m_plans.empty();
    // Logged when the waiting begins, not again on each tick that it lasts.
    if (waiting && !m_bPlansWaiting)
        KqvLog("path searches of this tick spent (%u cells): %zu walks wait for their routes", m_nTickCells,
            m_plans.size());
    m_bPlansWaiting = waiting;
    m_bInTick = false;
    // Must stay the last statement, as no member may be touched afterwards.
    if (m_bReleasePending)
        delete this;
}

void CRtsMap::Release()
{
    // Inside a tick the object is still in use further up the call stack, so Tick deletes it once
    // its loops have stopped.
    if (m_bInTick)
        m_bReleasePending = true;
    else
        delete this;
}

void CRtsMap::Play(const kqv::Frame& frame)
{
    if (const auto* a = std::get_if<kqv::FrameAnnounce>(&frame)) {
        PlayAnnounce(a->frame);
    } else if (const auto* m = std::get_if<kqv::UnitMove>(&frame)) {
        StartWalk(m->unit, m->fromX, m->fromY, m->toX, m->toY, m->speed, m->moveType);
    } else if (const auto* s = std::get_if<kqv::UnitStop>(&frame)) {
        Unit& unit = m_units[s->unit];
        // Starting from a blank unit drops the old walk and any plan waiting for it.
        unit = Unit {};
        unit.x = s->x;
        unit.y = s->y;
        unit.direction = s->direction;
        m_callBack->OnUnitStop(static_cast<unsigned>(s->unit), s->x, s->y, s->direction, s->stopType);
    } else if (const auto* n = std::get_if<kqv::Notify>(&frame)) {
        m_callBack->OnNotify(n->value);
    } else if (const auto* q = std::get_if<kqv::ClockAsk>(&frame)) {
        const std::vector<uint8_t> reply
            = kqv::PackFrame(kqv::ClockReply { q->token, m_nPlayedFrame, m_nBufferedAnnounces });
        m_callBack->OnSend(reply.data(), static_cast<int>(reply.size()));
    }
}

// Walkers move first, so OnFrame sees the positions of this frame. It is skipped if one of their
// callbacks released the map.
void CRtsMap::PlayAnnounce(uint32_t frame)
{
    m_nPlayedFrame = frame;
    StepWalkers();
    if (!m_bReleasePending)
        m_callBack->OnFrame(static_cast<int>(frame));
}

// Adds the unit if it is unknown. A start off the mask leaves a walk in progress as it was.
void CRtsMap::StartWalk(uint64_t id, float fromX, float fromY, float toX, float toY, float speed, unsigned moveType)
{
    if (!m_walkMask->Contains(fromX, fromY)) {
        KqvLog("move of unit %llu refused: start (%g, %g) is off the mask", static_cast<unsigned long long>(id),
            fromX, fromY);
        return;
    }
    Unit& unit = m_units[id];
    unit.x = fromX;
    unit.y = fromY;
    unit.walking = true;
    unit.route.clear();
    unit.next = 0;
    unit.speed = speed;
    unit.moveType = moveType;
    unit.goalX = toX;
    unit.goalY = toY;
    // Plan 0 means that no route is awaited, so the counter skips it when it wraps.
    if (++m_nLastPlan == 0)
        m_nLastPlan = 1;
    unit.plan = m_nLastPlan;
    m_plans.push_back({ id, unit.plan });
    // During a tick the plan may be served at once from the remaining allowance; otherwise it
    // waits for the next Tick.
    if (m_bInTick)
        RunPlans();
}

// Serves plans in order, one at a time, because the mask holds a single route search. When the
// allowance is spent the front plan stays in place, and a later call resumes it.
void CRtsMap::RunPlans()
{
    while (!m_plans.empty()) {
        const PlanRequest request = m_plans.front();
        const auto it = m_units.find(request.id);
        // A unit that stopped, was placed, removed or given another walk meanwhile drops this one.
        if (it == m_units.end() || it->second.plan != request.plan) {
            // The dropped plan may have been in mid-search; clearing this makes the next plan
            // begin its own.
            m_bPlanStarted = false;
            m_plans.pop_front();
            continue;
        }
        Unit& unit = it->second;
        bool done = true;
        if (!m_bPlanStarted) {
            CMaskData::RouteEnd end = CMaskData::RouteEnd::Target;
            bool searching = false;
            m_walkMask->BeginRoute(unit.x, unit.y, unit.goalX, unit.goalY, unit.route, end, searching);
            if (end == CMaskData::RouteEnd::Nearest)
                KqvLog("move of unit %llu: (%g, %g) cannot be reached, it walks to the nearest reachable cell",
                    static_cast<unsigned long long>(request.id), unit.goalX, unit.goalY);
            m_bPlanStarted = searching;
            done = !searching;
        }
        if (m_bPlanStarted) {
            if (m_nTickCells >= m_settings.searchCellsPerTick)
                return;
            unsigned expanded = 0;
            // Passes on only what is left: with a limit of 1000 and 700 spent, this search may
            // expand 300 cells.
            done = m_walkMask->ContinueRoute(m_settings.searchCellsPerTick - m_nTickCells, expanded, unit.route);
            m_nTickCells += expanded;
            if (!done)
                return;
        }
        m_bPlanStarted = false;
        // Lets StepWalkers move the unit from now on.
        unit.plan = 0;
        unit.next = 0;
        m_plans.pop_front();
    }
}

void CRtsMap::StepWalkers()
{
    std::vector<uint64_t> walkers;
    for (const auto& [id, unit] : m_units)
        if (unit.walking)
            walkers.push_back(id);
    // Callbacks may add, move or remove units, so each one is looked up again.
    for (uint64_t id : walkers) {
        if (m_bReleasePending)
            return;
        auto it = m_units.find(id);
        if (it == m_units.end() || !it->second.walking)
            continue;
        Unit& u = it->second;
        if (u.plan)
            continue;  // stands until its route is found
        // The distance the unit may cover in this frame, with speed counted per second.
        float budget = u.speed * (static_cast<float>(kqv::kFrameMs) / 1000.0f);
        while (budget > 0.0f && u.next < u.route.size()) {
            const KqvPoint target = u.route[u.next];
            const float dx = target.x - u.x;
            const float dy = target.y - u.y;
            const float distance = std::hypot(dx, dy);
            // At zero distance the old direction is kept, since atan2(0, 0) would turn the unit to
            // 0.
            if (distance > 0.0f)
                u.direction = std::atan2(dy, dx);
            // Distance left over at a corner goes into the next leg: with 5 to spend and the
            // corner 2 away, 3 remain.
            if (distance <= budget) {
                u.x = target.x;
                u.y = target.y;
                budget -= distance;
                ++u.next;
            } else {
                u.x += dx / distance * budget;
                u.y += dy / distance * budget;
                budget = 0.0f;
            }
        }
        // Copied because the callback may delete the unit and leave u dangling.
        const float x = u.x, y = u.y, direction = u.direction;
        const unsigned type = u.moveType;
        // Also holds for an empty route, so such a walk stops where it stands. The unit is updated
        // before the callback, which may start a new walk.
        if (u.next >= u.route.size()) {
            u.walking = false;
            u.route.clear();
            m_callBack->OnUnitStop(static_cast<unsigned>(id), x, y, direction, type);
        } else {
            m_callBack->OnUnitMove(static_cast<int>(static_cast<uint32_t>(id)), x, y, direction, type);
        }
    }
}

// Replaces whatever the id held, ending its walk. Larger ids are refused because the callbacks
// pass ids as 32-bit values.
bool CRtsMap::AddObject(uint64_t id, int, float x, float y, float, int, int, float, float, float, bool, int)
{
    if (id > 0xFFFFFFFFull || !Finite(x, y)) {
        KqvLog("object %llu refused: id beyond 32 bits or point not finite", static_cast<unsigned long long>(id));
        return false;
    }
    Unit& unit = m_units[id];
    unit = Unit {};
    unit.x = x;
    unit.y = y;
    return true;
}

// An unknown id does nothing. A plan still queued for the unit is discarded by RunPlans.
void CRtsMap::DelObject(uint64_t id) { m_units.erase(id); }

bool CRtsMap::GetObjectPos(uint64_t id, float& x, float& y) const
{
    const auto it = m_units.find(id);
    if (it == m_units.end())
        return false;
    x = it->second.x;
    y = it->second.y;
    return true;
}

bool CRtsMap::SeekToPoint(uint64_t id, float x, float y, float, float speed, unsigned moveType)
{
    const auto it = m_units.find(id);
    if (it == m_units.end() || !Finite(x, y) || !std::isfinite(speed) || !(speed > 0.0f)) {
        KqvLog("seek of unit %llu refused: unknown unit, or point or speed unusable",
            static_cast<unsigned long long>(id));
        return false;
    }
    // StartWalk makes the same check but returns nothing, so it is made here to give the caller a
    // result.
    if (!m_walkMask->Contains(it->second.x, it->second.y)) {
        KqvLog("seek of unit %llu refused: it stands off the mask", static_cast<unsigned long long>(id));
        return false;
    }
    StartWalk(id, it->second.x, it->second.y, x, y, speed, moveType);
    return true;
}

// Buffers the announces that have fallen due on the local clock, numbered on from the last pushed
// frame. Tick then plays them like any others.
void CRtsMap::LocalStep()
{
    const uint64_t now = Now();
    uint32_t next = m_bAnyPushed ? m_nLastPushedFrame + 1 : 1;
    // When the next frame is more than 20 frame lengths overdue, the anchor moves to now: one
    // frame is buffered instead of the backlog, and the numbering has no gap.
    if (!m_bLocalAnchored || LocalDueTime(next) + kLocalCatchUpFrames * kqv::kFrameMs < now) {
        m_bLocalAnchored = true;
        m_nLocalAnchorTime = now;
        m_nLocalAnchorFrame = next;
    }
    while (LocalDueTime(next) <= now)
        Buffer(kqv::FrameAnnounce { next++ });
}
