#pragma once

#include <QString>
#include <memory>

class QMessageBox;

namespace vexa::ui {

// The question a start asks where a lock file on a network share names another PC: Take Over
// (the user knows that PC is off) or Cancel (the start ends). Cancel is the default, for Enter
// and Escape alike: two programs on one database send each message twice.
std::unique_ptr<QMessageBox> TakeOverQuestion(const QString &text);
// Asks it; true for Take Over.
bool AskToTakeOver(const QString &text);

} // namespace vexa::ui
