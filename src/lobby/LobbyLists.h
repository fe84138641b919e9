#pragma once
// The lists the lobby keeps from what the server sends: each holds at most a set number of
// entries, the newest kept, and says so in one log line per burst of cuts (DropBurstLog); and
// the one rule for how much of a record array the library handed over may be read.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/DropBurstLog.h"
#include "core/Log.h"

// How many records of an array the library handed over may be read: none for a null array or
// a count below 1, else the count.
inline size_t DeliveredCount(const void* records, int32_t count)
{
    return records && count > 0 ? static_cast<size_t>(count) : 0;
}

// The places of the non-null pointers among those of an array of pointers the library handed over.
template <class T>
std::vector<size_t> PresentEntries(const T* const* entries, int32_t count)
{
    std::vector<size_t> present;
    const size_t delivered = DeliveredCount(entries, count);
    for (size_t i = 0; i < delivered; ++i)
        if (entries[i]) present.push_back(i);
    return present;
}

template <class T>
class LobbyBoundedList {
public:
    // name is kept by pointer: a literal ("friend list").
    explicit LobbyBoundedList(const char* name) : m_drops(LOG_MAIN, name, "the oldest entries are dropped") {}

    const std::vector<T>& Items() const { return m_items; }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const T& operator[](size_t index) const { return m_items[index]; }
    typename std::vector<T>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_items.end(); }
    typename std::vector<T>::iterator begin() { return m_items.begin(); }
    typename std::vector<T>::iterator end() { return m_items.end(); }

    void Clear() { m_items.clear(); }
    // Replaces the list with make(i) for the delivered records i that fit: the last `limit` of them.
    template <class Make>
    void Replace(size_t delivered, size_t limit, Make make)
    {
        m_items.clear();
        const size_t first = delivered > limit ? delivered - limit : 0;
        NoteBurst(first, limit);
        m_items.reserve(delivered - first);
        for (size_t i = first; i < delivered; ++i) m_items.push_back(make(i));
    }
    // Appends, dropping the oldest entries once the list holds `limit`.
    void Append(T item, size_t limit)
    {
        if (limit == 0) {
            NoteBurst(1, limit);
            return;
        }
        const size_t drop = m_items.size() >= limit ? m_items.size() - limit + 1 : 0;
        NoteBurst(drop, limit);
        m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(drop));
        m_items.push_back(std::move(item));
    }
    // Removes the first entry equal to item; false when there is none.
    bool RemoveFirst(const T& item)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (*it == item) {
                m_items.erase(it);
                return true;
            }
        }
        return false;
    }

private:
    // A result that fits ends a run of cuts.
    void NoteBurst(size_t dropped, size_t limit)
    {
        if (dropped > 0)
            m_drops.Drop(limit, dropped);
        else
            m_drops.EndBurst();
    }

    std::vector<T> m_items;
    DropBurstLog m_drops;
};
