/*
 * Lists the appointment books by name, keeping each book's ID in its item's user data, and edits
 * one book through a name and description form. Selecting a book loads it and switches the buttons
 * from Add to Update and Delete. Add, Update and Delete each call the appointment-book manager.
 * Only when the manager reports the change stored do they confirm and go through OnClearEntries,
 * which refills the list and returns the form to adding.
 */
#include "multiapptbkdlg.h"

#include "apptlist.h"
#include "pageforms.h"

#include "scheduling/apptbkmanager.h"
#include "ui/widgets/shadebutton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

CMultiApptBkDlg::CMultiApptBkDlg(QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this)), m_name(new QLineEdit(this)),
      m_description(new QPlainTextEdit(this)), m_add(new CShadeButton(QStringLiteral("Add"), this)),
      m_delete(new CShadeButton(QStringLiteral("Delete"), this)),
      m_update(new CShadeButton(QStringLiteral("Update"), this)),
      m_clear(new CShadeButton(QStringLiteral("Clear Entries"), this))
{
    setWindowTitle(QStringLiteral("Multiple Appointment Book Configuration"));
    m_list->setObjectName(QStringLiteral("bookList"));
    // The list sorts by name, so its order can differ from the manager's.
    m_list->setSortingEnabled(true);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    // The line edit caps the name, while ReadForm cuts the plain-text description to the same
    // length.
    m_name->setMaxLength(MaxTextChars);
    m_description->setObjectName(QStringLiteral("descriptionEdit"));
    m_description->setMaximumHeight(80);
    const std::pair<CShadeButton *, const char *> buttons[] = {{m_add, "addButton"},
                                                               {m_delete, "deleteButton"},
                                                               {m_update, "updateButton"},
                                                               {m_clear, "clearButton"}};
    auto *row = new QHBoxLayout;
    for (const auto &[button, name] : buttons) {
        button->setObjectName(QLatin1String(name));
        vexa::ui::StyleShadeButton(button);
        row->addWidget(button);
    }
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("List of Appt Books:"), this));
    listColumn->addWidget(m_list);
    auto *form = new QVBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Appt Book Name : "), this));
    form->addWidget(m_name);
    form->addWidget(new QLabel(QStringLiteral("Appt Book Description :"), this));
    form->addWidget(m_description);
    form->addLayout(row);
    form->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(listColumn);
    layout->addLayout(form, 1);

    // Selection changes that leave nothing selected, such as the one Clear causes, are ignored so
    // the form is not reloaded.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (SelectedBookID() >= 0)
            OnSelectBook();
    });
    connect(m_add, &QPushButton::clicked, this, &CMultiApptBkDlg::OnAddBook);
    connect(m_delete, &QPushButton::clicked, this, &CMultiApptBkDlg::OnDeleteBook);
    connect(m_update, &QPushButton::clicked, this, &CMultiApptBkDlg::OnUpdateBook);
    connect(m_clear, &QPushButton::clicked, this, &CMultiApptBkDlg::OnClearEntries);
    // The dialog opens in adding mode with the list already filled.
    SetEditing(false);
    FillBookList();
}

void CMultiApptBkDlg::SetEditing(bool editing)
{
    // Add excludes Update and Delete, and Clear stays available in both modes.
    m_add->setEnabled(!editing);
    m_clear->setEnabled(true);
    m_delete->setEnabled(editing);
    m_update->setEnabled(editing);
}

void CMultiApptBkDlg::FillBookList()
{
    // Signals are blocked so that rebuilding the list fires no selection change.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    std::vector<CApptBookItem> books;
    // Without a manager the list stays empty.
    if (CApptBkManager *manager = vexa::ui::ApptBooks())
        manager->GetApptBookList(books);
    for (const CApptBookItem &book : books) {
        auto *item = new QListWidgetItem(book.ApptBookName, m_list);
        item->setData(Qt::UserRole, book.ApptBookID);
    }
}

int CMultiApptBkDlg::SelectedBookID() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // A list widget selects one item by default, so the first selected item's stored ID names the
    // book.
    return selected.isEmpty() ? -1 : selected.front()->data(Qt::UserRole).toInt();
}

void CMultiApptBkDlg::OnSelectBook()
{
    // Without a manager, the form shows the fields of a default-constructed book.
    CApptBookItem book;
    if (CApptBkManager *manager = vexa::ui::ApptBooks())
        manager->GetApptBook(SelectedBookID(), book);
    m_name->setText(book.ApptBookName);
    m_description->setPlainText(book.ApptBookDesc);
    SetEditing(true);
}

void CMultiApptBkDlg::OnClearEntries()
{
    FillBookList();
    SetEditing(false);
    // Both the selection and the current row are cleared so that no item stays highlighted or
    // current.
    m_list->clearSelection();
    m_list->setCurrentRow(-1, QItemSelectionModel::Clear);
    m_name->clear();
    m_description->clear();
}

bool CMultiApptBkDlg::ReadForm(QString &name, QString &description) const
{
    name = m_name->text();
    description = m_description->toPlainText().left(MaxTextChars);
    // Only an empty name is refused; the description may be empty.
    return !name.isEmpty();
}

void CMultiApptBkDlg::OnAddBook()
{
    CApptBookItem book;
    if (!ReadForm(book.ApptBookName, book.ApptBookDesc)) {
        QMessageBox::warning(this, QStringLiteral("Error in adding appointment book"),
                             QStringLiteral("Please enter an appointment book name!"));
        return;
    }
    CApptBkManager *manager = vexa::ui::ApptBooks();
    // When the manager does not store the book, the form keeps its text and stays in adding mode.
    if (!manager || !vexa::ui::Stored(manager->AddApptBook(book)))
        return;
    QMessageBox::information(this, QStringLiteral("Add Appointment Book"),
                             QStringLiteral("New appointment book added!"));
    OnClearEntries();
}

void CMultiApptBkDlg::OnUpdateBook()
{
    CApptBookItem book;
    // The ID comes from the selection. Update is enabled only in editing mode, which begins when a
    // book is selected.
    book.ApptBookID = SelectedBookID();
    if (!ReadForm(book.ApptBookName, book.ApptBookDesc)) {
        QMessageBox::warning(this, QStringLiteral("Error in updating appointment book"),
                             QStringLiteral("Please enter an appointment book name!"));
        return;
    }
    CApptBkManager *manager = vexa::ui::ApptBooks();
    if (!manager || !vexa::ui::Stored(manager->UpdateApptBook(book.ApptBookID, book)))
        return;
    QMessageBox::information(this, QStringLiteral("Update Appointment Book"),
                             QStringLiteral("Appointment book updated!"));
    OnClearEntries();
}

void CMultiApptBkDlg::OnDeleteBook()
{
    if (QMessageBox::question(this, QStringLiteral("Delete Appointment Book"),
                              QStringLiteral("Are you sure to delete this appointment book?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const int apptBookID = SelectedBookID();
    // Book 0 is refused after the user confirms and before the manager is asked.
    if (apptBookID == 0) {
        QMessageBox::warning(this, QStringLiteral("Error in deleting appointment book"),
                             QStringLiteral("This appointment book cannot be deleted!"));
        return;
    }
    CApptBkManager *manager = vexa::ui::ApptBooks();
    if (!manager || !vexa::ui::Stored(manager->DeleteApptBook(apptBookID)))
        return;
    // Unlike Add and Update, Delete refreshes the list before it shows the confirmation.
    OnClearEntries();
    QMessageBox::information(this, QStringLiteral("Delete Appointment Book"),
                             QStringLiteral("Appointment Book deleted!"));
}
