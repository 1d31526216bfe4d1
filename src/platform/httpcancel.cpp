/*
 * Keeps, under one mutex, a cancelled flag and a map from key to each attached call's end
 * function. An Attachment adds its end when made and removes it when destroyed, and Cancel sets
 * the flag and runs every end still in the map.
 */
#include "httpcancel.h"

namespace vexa::platform {

void HttpCancel::Cancel()
{
    std::lock_guard lock(m_lock);
    m_cancelled = true;
    for (const auto &[key, end] : m_running)
        end();
}

bool HttpCancel::IsCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

HttpCancel::Attachment::Attachment(const HttpCancel *cancel, std::function<void()> end)
    : m_cancel(cancel)
{
    if (!m_cancel)
        return;
    std::lock_guard lock(m_cancel->m_lock);
    if (m_cancel->m_cancelled) {
        m_cancelledBefore = true;
        m_cancel = nullptr;
        return;
    }
    // Keys only grow, so one attachment's erase never removes another's entry.
    m_key = ++m_cancel->m_nextKey;
    m_cancel->m_running.emplace(m_key, std::move(end));
}

HttpCancel::Attachment::~Attachment()
{
    if (!m_cancel)
        return;
    std::lock_guard lock(m_cancel->m_lock);
    m_cancel->m_running.erase(m_key);
}

} // namespace vexa::platform
