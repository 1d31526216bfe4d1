#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CAutoResponseManager;
class QListWidget;
class QWidget;

// What the auto-response and campaign windows share.
namespace vexa::ui::arsui {

// The auto-response engine, asked of the resource handler at each use.
CAutoResponseManager &Engine();

// Puts a form laid out at fixed places into the page, in a scroll area that fills it: the page
// may then be smaller than the form, which scrolls. The page starts at the form's size.
void HostForm(QWidget *page, QWidget *form);

// A sorted list box of names: refilled without telling its listeners, each line carrying its
// ID; lines sorted by name ignoring letter case, equal names in the order given.
void FillNameList(QListWidget *list, const QStringList &names, const std::vector<qint64> &ids);
// The ID of the selected line; 0 when none is selected.
qint64 SelectedID(const QListWidget *list);
// No line selected, without telling the list's listeners.
void DropSelection(QListWidget *list);

// The file dialog of the windows, owned by the parent. Opening: the file must exist unless
// mayCreate (then a new name is confirmed first). Saving: an existing file is replaced only once
// the user agrees. A name typed without an extension gets defaultSuffix. Empty on Cancel.
QString ChooseFileToOpen(QWidget *parent, const QStringList &filters, bool mayCreate = false,
                         const QString &defaultSuffix = {});
// The outcome of an add or update told the user: for 0 the success message and then the form
// cleared; otherwise "The <what> could not be <done>: ..." with the engine's code, the form kept
// for another try.
void ReportStore(QWidget *parent, int code, const QString &caption, const QString &success,
                 const QString &what, const QString &done, const std::function<void()> &clear);
// Asks the question (Yes, No); on Yes deletes, and on 0 clears the form, then tells the success;
// a failure is told as ReportStore tells it.
void ConfirmDelete(QWidget *parent, const QString &caption, const QString &question,
                   const QString &success, const QString &what, const std::function<int()> &remove,
                   const std::function<void()> &clear);

QString ChooseFileToSave(QWidget *parent, const QStringList &filters, const QString &defaultSuffix);

} // namespace vexa::ui::arsui
