#pragma once

#include <QString>

namespace vexa::platform {

// What a start shows while it waits for something it needs (the database server, a lock another
// session holds): the text of what it waits for, kept up to date, and a way to end the start.
// The UI implements it with a window; without a display there is none.
class IWaitNotice
{
public:
    virtual ~IWaitNotice() = default;
    // Shows the notice with the text, or puts the text in the one shown.
    virtual void Show(const QString &text) = 0;
    // Whether the user asked to end the start.
    virtual bool QuitAsked() const = 0;
};

} // namespace vexa::platform
