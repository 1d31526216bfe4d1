/*
 * Keeps the folder last chosen in a picker for this run and opens the program's file dialogs
 * there, falling back to the home folder.
 */
#include "pickerfolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vexa::ui {

namespace {

QString &LastFolder()
{
    // This static has no lock, so it is read and written only from the user-interface thread.
    static QString folder; // the user-interface thread's only
    return folder;
}

} // namespace

QString PickerStartFolder()
{
    const QString &last = LastFolder();
    // A folder removed since it was chosen is no place to start.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

void RememberPickedFolder(const QString &folder)
{
    if (!folder.isEmpty())
        LastFolder() = QDir::cleanPath(folder);
}

void RememberPickedFile(const QString &file)
{
    if (!file.isEmpty())
        RememberPickedFolder(QFileInfo(file).absolutePath());
}

void ForgetPickedFolder()
{
    LastFolder().clear();
}

QStringList RunFileDialog(QFileDialog &chooser)
{
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setDirectory(PickerStartFolder());
    // Only the Hidden flag is cleared; the caller's other filter flags stay.
    chooser.setFilter(chooser.filter() & ~QDir::Hidden);
    if (chooser.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = chooser.selectedFiles();
    // Only the first chosen file's folder is remembered.
    if (!chosen.isEmpty())
        RememberPickedFile(chosen.front());
    return chosen;
}

} // namespace vexa::ui
