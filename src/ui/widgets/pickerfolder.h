#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

namespace vexa::ui {

// Where the program's file and folder pickers open: the folder last chosen in one of them during
// this run, else the user's home folder. Never the folder the program was started from, which
// says nothing to the user (a desktop launcher starts it anywhere).
QString PickerStartFolder();
// Remembers a chosen folder, or the folder of a chosen file, for the next picker.
void RememberPickedFolder(const QString &folder);
void RememberPickedFile(const QString &file);
// Forgets what this run chose (tests start from a clean run).
void ForgetPickedFolder();

// Runs a file dialog the caller has set up (mode, filters, suffix): the program's own, non-native
// dialog, opening in PickerStartFolder with hidden files and folders left out. Returns the chosen
// files (empty when cancelled) and remembers their folder.
QStringList RunFileDialog(QFileDialog &chooser);

} // namespace vexa::ui
