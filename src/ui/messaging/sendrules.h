#pragma once

#include <QString>
#include <QStringList>

// How the send dialogs turn what was typed into the numbers of a job.
namespace vexa::ui::messaging {

// The typed numbers of "Send SMS", cut at each ",": every piece that is not empty, unchanged
// (blanks are kept), in order.
QStringList SplitTypedNumbers(const QString &text);

// The "To" text of a reply, cut at each ";": every piece trimmed of white space at both ends,
// kept when not empty, in order. A "," is no separator.
QStringList SplitReplyNumbers(const QString &text);

// The test send's list: the trimmed number as many times as asked; none for 0 or less.
QStringList RepeatedNumber(const QString &number, int times);

} // namespace vexa::ui::messaging
