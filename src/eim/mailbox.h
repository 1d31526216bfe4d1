#pragma once

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// A queue between threads. It carries its own lock, so no caller can reach the queue unguarded:
// producers Add from any thread, and the consumer takes the whole queue in one locked step
// (TakeAll) and works through its own copy while new items queue up.
//
// Elements are handed out as copies: a reference into the queue would be left dangling by the
// next Add on another thread.
template <class T> class CMailBox
{
public:
    CMailBox() = default;
    virtual ~CMailBox() = default;
    CMailBox(const CMailBox &) = delete;
    CMailBox &operator=(const CMailBox &) = delete;

    void Add(const T &item)
    {
        std::lock_guard lock(m_lock);
        m_items.push_back(item);
    }
    void Add(T &&item)
    {
        std::lock_guard lock(m_lock);
        m_items.push_back(std::move(item));
    }

    int GetCount() const
    {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_items.size());
    }

    // The element at that position, from 0; none when the index is not below the count.
    std::optional<T> GetAt(int index) const
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || static_cast<size_t>(index) >= m_items.size())
            return std::nullopt;
        return m_items[static_cast<size_t>(index)];
    }

    void RemoveAll()
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
    }

    // Removes one element; the later ones move up. An index out of range removes nothing.
    void RemoveAt(int index)
    {
        std::lock_guard lock(m_lock);
        if (index >= 0 && static_cast<size_t>(index) < m_items.size())
            m_items.erase(m_items.begin() + index);
    }

    // Every element in arrival order; the mailbox is left empty.
    std::vector<T> TakeAll()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_items, {});
    }

    // Runs work on the queue itself under the lock, for an owner that must look and remove in one
    // step. The work must not call back into this mailbox.
    template <class Work> auto WithLock(Work &&work)
    {
        std::lock_guard lock(m_lock);
        return work(m_items);
    }

private:
    mutable std::mutex m_lock;
    std::vector<T> m_items;
};
