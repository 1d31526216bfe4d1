#pragma once

#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

namespace vexa::platform {

enum class NoticeKind { Information, Warning, Error };

struct Notice
{
    QString text;
    QString caption;
    NoticeKind kind = NoticeKind::Warning;
};

// How engines reach the user in place of a message box. An implementation never blocks the
// calling thread: the program hands the notice to the UI thread; tests record it.
class INotifier
{
public:
    virtual ~INotifier() = default;
    virtual void Notify(const Notice &notice) = 0;
};

class Notifier
{
public:
    static void Post(const QString &text, const QString &caption = QStringLiteral("Vexa"),
                     NoticeKind kind = NoticeKind::Warning);
    static void Post(const Notice &notice);
    static void Install(INotifier *notifier); // nullptr restores the standard-error notifier
    static INotifier &Get();
};

// Writes each notice to standard error: the notifier before any window exists.
class StderrNotifier : public INotifier
{
public:
    void Notify(const Notice &notice) override;
};

// Keeps every notice for a test to read.
class RecordingNotifier : public INotifier
{
public:
    void Notify(const Notice &notice) override;
    std::vector<Notice> Notices() const;
    QStringList Texts() const;
    void Clear();

private:
    mutable std::mutex m_lock;
    std::vector<Notice> m_notices;
};

} // namespace vexa::platform
