/*
 * Helpers the auto-response and campaign pages share, none of them keeping state between calls.
 * Name lists are filled in case-blind sorted order, each line holding its ID in its user data, and
 * SelectedID reads that ID back. File choosing runs one modal dialog, and in open mode it asks
 * Yes/No before accepting a name that does not exist. Store and delete outcomes are shown in
 * message boxes, and the caller's form is cleared only after the engine returns 0.
 */
#include "arsui.h"

#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "ruleeditorrules.h"
#include "ui/widgets/pickerfolder.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vexa::ui::arsui {

CAutoResponseManager &Engine()
{
    // Each call asks the resource handler again, so the reference is never cached here.
    return *CResourceHandler::GetInstance()->GetAutoResponseManager();
}

void HostForm(QWidget *page, QWidget *form)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("formScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The size is read before the scroll area takes the form, then kept as its minimum, so a
    // smaller page scrolls instead of squeezing the fixed layout.
    const QSize size = form->size();
    scroll->setWidget(form);
    form->setMinimumSize(size);
    layout->addWidget(scroll);
    page->resize(size);
}

void FillNameList(QListWidget *list, const QStringList &names, const std::vector<qint64> &ids)
{
    // The blocker keeps clear() and the new lines from firing selection signals.
    const QSignalBlocker quiet(list);
    list->clear();
    // SortedOrder yields indexes into names, and the same index picks from ids, so ids must be at
    // least as long as names. Example: names {"b", "A"} with ids {7, 9} give line "A" (9), then
    // "b" (7).
    for (int index : vexa::ui::ruleeditor::SortedOrder(names)) {
        auto *line = new QListWidgetItem(names[index], list);
        line->setData(Qt::UserRole, ids[size_t(index)]);
    }
}

qint64 SelectedID(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    // Only the first selected line counts, and 0 doubles as "nothing selected".
    return selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toLongLong();
}

void DropSelection(QListWidget *list)
{
    const QSignalBlocker quiet(list);
    // Both the current row and the selection are dropped, with signals blocked so the selection
    // handler does not run.
    list->setCurrentRow(-1);
    list->clearSelection();
}

namespace {

QString Choose(QWidget *parent, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode,
               const QStringList &filters, const QString &defaultSuffix, bool confirmCreate)
{
    QFileDialog chooser(parent);
    chooser.setObjectName(QStringLiteral("arsFileDialog"));
    chooser.setAcceptMode(mode);
    chooser.setFileMode(fileMode);
    chooser.setNameFilters(filters);
    chooser.setDefaultSuffix(defaultSuffix);
    const QStringList chosen = RunFileDialog(chooser);
    if (chosen.isEmpty())
        return {};
    const QString path = chosen.front();
    // The question is asked only when confirmCreate is set and the name does not exist yet; No
    // returns empty, as Cancel does.
    if (confirmCreate && !QFileInfo::exists(path)
        && QMessageBox::question(
               parent, chooser.windowTitle(),
               QStringLiteral("%1\nThis file does not exist.\nCreate the file?").arg(path),
               QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return {};
    return path;
}

} // namespace

QString ChooseFileToOpen(QWidget *parent, const QStringList &filters, bool mayCreate,
                         const QString &defaultSuffix)
{
    // AnyFile lets a new name through the dialog, and the same flag then asks the user to confirm
    // it.
    return Choose(parent, QFileDialog::AcceptOpen,
                  mayCreate ? QFileDialog::AnyFile : QFileDialog::ExistingFile, filters,
                  defaultSuffix, mayCreate);
}

QString ChooseFileToSave(QWidget *parent, const QStringList &filters, const QString &defaultSuffix)
{
    return Choose(parent, QFileDialog::AcceptSave, QFileDialog::AnyFile, filters, defaultSuffix,
                  false);
}

namespace {

void ShowStoreFailure(QWidget *parent, const QString &caption, const QString &what,
                      const QString &done, int code)
{
    QMessageBox::warning(
        parent, caption,
        QStringLiteral("The %1 could not be %2: the database could not be written (error %3).")
            .arg(what, done)
            .arg(code));
}

} // namespace

void ReportStore(QWidget *parent, int code, const QString &caption, const QString &success,
                 const QString &what, const QString &done, const std::function<void()> &clear)
{
    if (code) {
        ShowStoreFailure(parent, caption, what, done, code);
        return;
    }
    QMessageBox::information(parent, caption, success);
    clear();
}

void ConfirmDelete(QWidget *parent, const QString &caption, const QString &question,
                   const QString &success, const QString &what, const std::function<int()> &remove,
                   const std::function<void()> &clear)
{
    if (QMessageBox::question(parent, caption, question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Only Yes goes on. Here the form is cleared before the success message, the reverse of
    // ReportStore's order.
    if (const int code = remove()) {
        ShowStoreFailure(parent, caption, what, QStringLiteral("deleted"), code);
        return;
    }
    clear();
    QMessageBox::information(parent, caption, success);
}

} // namespace vexa::ui::arsui
