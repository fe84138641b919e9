#pragma once
// What the layer remembers of the calls made to it (injected input, script runs, resource
// requests), for tests to read back. Nothing in a running game reads these records, so each
// keeps only its latest entries: a long session must not grow them without end.
#include <cstddef>
#include <deque>
#include <utility>

namespace zeph {

template <class T>
class RecentRecords {
public:
    // More than any test reads back after clearing, small enough to cost nothing.
    static constexpr size_t kCapacity = 256;

    void Add(T entry)
    {
        if (m_items.size() >= kCapacity) m_items.pop_front();
        m_items.push_back(std::move(entry));
    }
    void Clear() { m_items.clear(); }
    // Oldest first.
    const std::deque<T>& Items() const { return m_items; }

private:
    std::deque<T> m_items;
};

}  // namespace zeph
