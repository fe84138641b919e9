#pragma once
// The log of a bound on what an outside server or a script can grow: one line when items start
// to be dropped at the bound, one summary line with their number when the burst ends, never one
// line per item (a server that floods a list would otherwise flood the log as well).
//
// The owner of a bounded container keeps one DropBurstLog beside it and tells it what happens:
//
//     // keeping the oldest: a new item is refused at the bound
//     if (queue.size() >= bound) { drops.Drop(bound); return false; }
//     drops.EndBurst();
//     queue.push_back(item);
//
//     // keeping the newest: the oldest item makes room
//     if (list.size() >= bound) { list.pop_front(); drops.Drop(bound); } else { drops.EndBurst(); }
//     list.push_back(item);
//
//     // a cap on what one step may lay: each capped step counts once
//     DropBurstLog capped{LOG_MAIN, "links laid in one update", "the rest wait", "updates capped"};
//     if (due > cap) { capped.Drop(cap); due = cap; } else { capped.EndBurst(); }
//
// A burst ends when the container has room again (EndBurst), when it is emptied (EndBurst) or
// when the log goes (its destructor). The counter takes no lock: keep it under whatever guards the
// container it counts. It moves with its container but is not copied, so a burst is told once.
#include <cstddef>
#include <cstdint>

// Entries a list grown by an outside server or a script holds, unless its own setting says
// otherwise.
inline constexpr size_t kDefaultOutsideBound = 4096;

class DropBurstLog {
public:
    // module: a LogModule. what names the container ("parked battle frames"), outcome what
    // happens at the bound ("new frames are dropped") and counted what the summary's number
    // counts; all are kept by pointer, so literals.
    DropBurstLog(int module, const char* what, const char* outcome, const char* counted = "dropped");
    // Ends a burst in progress.
    ~DropBurstLog();
    DropBurstLog(DropBurstLog&& other) noexcept;
    // Ends this log's burst in progress, then takes over the other's.
    DropBurstLog& operator=(DropBurstLog&& other) noexcept;
    DropBurstLog(const DropBurstLog&) = delete;
    DropBurstLog& operator=(const DropBurstLog&) = delete;

    // count items dropped at the bound; the first drop of a burst writes the burst's one line.
    void Drop(size_t bound, uint64_t count = 1);
    // The container has room again or was emptied: a burst in progress writes its summary (how
    // many were dropped) and ends. Nothing when no burst is in progress.
    void EndBurst();

    bool InBurst() const { return m_nBurst != 0; }
    uint64_t DroppedInBurst() const { return m_nBurst; }
    // Every item dropped over the log's life.
    uint64_t DroppedInAll() const { return m_nTotal; }

private:
    int m_nModule;
    const char* m_pWhat;
    const char* m_pOutcome;
    const char* m_pCounted;
    size_t m_nBound = 0;  // the bound of the burst in progress
    uint64_t m_nBurst = 0;
    uint64_t m_nTotal = 0;
};
