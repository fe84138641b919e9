/*
 * Counts dropped items and logs only the edges of a burst. A nonzero m_nBurst is what marks a
 * burst as open: Drop raises it, EndBurst reports and clears it.
 */
#include "core/DropBurstLog.h"

#include <utility>

#include "core/Log.h"

DropBurstLog::DropBurstLog(int module, const char* what, const char* outcome, const char* counted)
    : m_nModule(module), m_pWhat(what ? what : "bounded list"), m_pOutcome(outcome ? outcome : "items are dropped"),
      m_pCounted(counted ? counted : "dropped")
{
}

DropBurstLog::~DropBurstLog() { EndBurst(); }

// Clearing the source's burst keeps its destructor from writing a second summary; its total stays.
DropBurstLog::DropBurstLog(DropBurstLog&& other) noexcept
    : m_nModule(other.m_nModule), m_pWhat(other.m_pWhat), m_pOutcome(other.m_pOutcome), m_pCounted(other.m_pCounted),
      m_nBound(other.m_nBound),
      m_nBurst(std::exchange(other.m_nBurst, 0)), m_nTotal(other.m_nTotal)
{
}

DropBurstLog& DropBurstLog::operator=(DropBurstLog&& other) noexcept
{
    if (this == &other) return *this;
    // Must run before the fields change, since the summary uses the old names and bound.
    EndBurst();
    m_nModule = other.m_nModule;
    m_pWhat = other.m_pWhat;
    m_pOutcome = other.m_pOutcome;
    m_pCounted = other.m_pCounted;
    m_nBound = other.m_nBound;
    m_nBurst = std::exchange(other.m_nBurst, 0);
    m_nTotal = other.m_nTotal;
    return *this;
}

void DropBurstLog::Drop(size_t bound, uint64_t count)
{
    // A zero count would write the opening line yet leave no burst open.
    if (count == 0) return;
    if (m_nBurst == 0) {
        m_nBound = bound;
        LogPrintf(m_nModule, LOG_ERR, "%s: at the bound of %zu, %s (one line per burst)", m_pWhat,
                  bound, m_pOutcome);
    }
    m_nBurst += count;
    m_nTotal += count;
}

void DropBurstLog::EndBurst()
{
    if (m_nBurst == 0) return;
    LogPrintf(m_nModule, LOG_ERR, "%s: burst at the bound of %zu ended, %llu %s", m_pWhat, m_nBound,
              static_cast<unsigned long long>(m_nBurst), m_pCounted);
    m_nBurst = 0;
}
