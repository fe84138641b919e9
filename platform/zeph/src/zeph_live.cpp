#include "zeph_live.h"

#include <atomic>

namespace zeph {

namespace {

// Textures may be made off the main thread.
std::atomic<long> s_counts[LIVE_CLASS_COUNT];

}  // namespace

long LiveObjectCount(LiveClass liveClass)
{
    return liveClass >= 0 && liveClass < LIVE_CLASS_COUNT ? s_counts[liveClass].load() : 0;
}

LiveMark::LiveMark(LiveClass liveClass) : m_eClass(liveClass) { ++s_counts[m_eClass]; }

LiveMark::LiveMark(const LiveMark& other) : m_eClass(other.m_eClass) { ++s_counts[m_eClass]; }

LiveMark::~LiveMark() { --s_counts[m_eClass]; }

}  // namespace zeph
