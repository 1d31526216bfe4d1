#pragma once

#include "platform/waitnotice.h"

#include <QString>
#include <functional>
#include <memory>

namespace vexa::platform {
struct LockWait;
}

// What a start does while it waits for something it needs: it says what it waits for (on
// standard error, in the debug log, and in a notice where one can be shown) and it ends the wait
// as soon as the program is asked to stop (SIGTERM) or the user chooses Quit in the notice.
class StartWait
{
public:
    using NoticeMaker = std::function<std::unique_ptr<vexa::platform::IWaitNotice>()>;

    // Either may be empty: no notice, or no stop but Quit.
    StartWait(NoticeMaker makeNotice, std::function<bool()> stopRequested);
    ~StartWait();
    StartWait(const StartWait &) = delete;
    StartWait &operator=(const StartWait &) = delete;

    // Says the text, when it differs from the last one said, and lets the notice's window handle
    // its events. False once the start is to end.
    bool Tell(const QString &text);
    // The wait is over: the notice goes, and the line is logged.
    void Over(const QString &line);
    // A stop was asked for, or Quit in the notice.
    bool EndAsked() const;
    // The user chose Quit in the notice (not only a stop request).
    bool QuitChosen() const;
    // A start-up statement waits on a lock another session holds (ScopedLockWaits): says which
    // session, and whether to try again.
    bool OnLockWait(const vexa::platform::LockWait &wait);

private:
    NoticeMaker m_makeNotice;
    std::function<bool()> m_stopRequested;
    std::unique_ptr<vexa::platform::IWaitNotice> m_notice;
    bool m_quit = false; // the notice's Quit, kept after the notice goes
    QString m_told;
};
