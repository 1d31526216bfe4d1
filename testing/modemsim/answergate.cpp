#include "answergate.h"

namespace vexa::modemsim {

AnswerGate::AnswerGate(const QByteArray &commandPrefix, int modems, std::chrono::milliseconds limit)
    : m_prefix(commandPrefix.toUpper()), m_modems(modems), m_limit(limit)
{
}

int AnswerGate::AskedCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_asked.size());
}

void AnswerGate::Join(const void *modem, std::function<void()> release)
{
    std::lock_guard lock(m_lock);
    m_members[modem] = std::move(release);
}

void AnswerGate::Leave(const void *modem)
{
    std::lock_guard lock(m_lock);
    m_members.erase(modem);
}

void AnswerGate::Asked(const void *modem)
{
    std::lock_guard lock(m_lock);
    m_asked.insert(modem);
    if (m_open || int(m_asked.size()) < m_modems)
        return;
    // Open before the releases: a member that looks now holds nothing more, and one that held an
    // answer while it was closed is released here.
    m_open = true;
    for (const auto &[member, release] : m_members)
        release();
}

} // namespace vexa::modemsim
