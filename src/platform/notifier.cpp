/*
 * Sends each posted notice through one process-wide notifier held in an atomic pointer, which
 * starts at the standard-error writer and can be swapped by Install; the recording notifier locks
 * its list, so threads posting and a test reading never touch it at once.
 */
#include "notifier.h"

#include <atomic>
#include <cstdio>

namespace vexa::platform {

namespace {
StderrNotifier g_stderrNotifier;
std::atomic<INotifier *> g_notifier{&g_stderrNotifier};
} // namespace

void Notifier::Post(const QString &text, const QString &caption, NoticeKind kind)
{
    Post(Notice{text, caption, kind});
}

void Notifier::Post(const Notice &notice)
{
    Get().Notify(notice);
}

void Notifier::Install(INotifier *notifier)
{
    // Null falls back to the standard-error notifier, so Get never dereferences null.
    g_notifier.store(notifier ? notifier : &g_stderrNotifier, std::memory_order_release);
}

INotifier &Notifier::Get()
{
    return *g_notifier.load(std::memory_order_acquire);
}

void StderrNotifier::Notify(const Notice &notice)
{
    const QByteArray line = (notice.caption + QStringLiteral(": ") + notice.text).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

void RecordingNotifier::Notify(const Notice &notice)
{
    std::lock_guard lock(m_lock);
    m_notices.push_back(notice);
}

std::vector<Notice> RecordingNotifier::Notices() const
{
    std::lock_guard lock(m_lock);
    // Copies under the lock, so the caller keeps a snapshot that later notices do not change.
    return m_notices;
}

QStringList RecordingNotifier::Texts() const
{
    std::lock_guard lock(m_lock);
    QStringList texts;
    for (const Notice &notice : m_notices)
        texts << notice.text;
    return texts;
}

void RecordingNotifier::Clear()
{
    std::lock_guard lock(m_lock);
    m_notices.clear();
}

} // namespace vexa::platform
