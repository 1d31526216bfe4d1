#pragma once

#include <QString>

class QMessageBox;

namespace vexa::ui {

// How wide a window must be for the window manager to show its caption whole: the caption in the
// system's title font with room for the title bar's icon and buttons.
int CaptionWidth(const QString &caption);

// Makes the message box at least as wide as its caption needs. A box sizes itself to its text,
// so a short text under a long caption ("Search Completed!" under "Advanced Contact Search")
// left the caption cut in the title bar.
void FitCaption(QMessageBox &box);

// Fits every message box the program shows to its caption, as it is about to show.
void FitMessageBoxCaptions();

} // namespace vexa::ui
