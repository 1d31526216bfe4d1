/*
 * Runs the Template Editor page against the template store reached through the resource handler's
 * scheduler. Each list item carries its template ID in Qt::UserRole, which SelectedTemplateID
 * reads back. Selecting an item loads its name and text into the form and switches the buttons to
 * editing. Add and Update validate first, Delete asks first. On a zero return from the store, Done
 * refills the list and clears the form.
 */
#include "templateeditorpage.h"

#include "ui_templateeditorpage.h"

#include "core/resourcehandler.h"
#include "pageforms.h"
#include "scheduling/scheduler.h"
#include "scheduling/templateeditor.h"
#include "ui/addressbook/addressbookui.h"
#include "ui/addressbook/checklistmodel.h"
#include "ui/widgets/controlid.h"

#include <QMessageBox>
#include <QSignalBlocker>

namespace {

// The message-tag IDs the constructor switches on in the content box.
constexpr int MessageTags[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17};

} // namespace

CTemplateEditorPage::CTemplateEditorPage(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::CTemplateEditorPage>())
{
    m_ui->setupUi(this);
    vexa::ui::SetControlID(m_ui->counterLabel, CExtEdit::DefaultCounterID);
    vexa::ui::StyleEditButtons(
        {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton, m_ui->clearButton, nullptr});
    connect(m_ui->addButton, &QPushButton::clicked, this, &CTemplateEditorPage::OnAddTemplate);
    connect(m_ui->deleteButton, &QPushButton::clicked, this,
            &CTemplateEditorPage::OnDeleteTemplate);
    connect(m_ui->updateButton, &QPushButton::clicked, this,
            &CTemplateEditorPage::OnUpdateTemplate);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CTemplateEditorPage::OnClearEntries);
    connect(m_ui->templateList, &QListWidget::itemSelectionChanged, this,
            &CTemplateEditorPage::OnSelchangeTemplateList);

    // The list is filled, then left unselected with the buttons out of editing, so the page opens
    // as a blank form for a new template.
    FillTemplateList();
    vexa::ui::ClearListSelection(m_ui->templateList);
    SetEditing(false);
    for (const int tag : MessageTags)
        m_ui->contentEdit->EnableMsgTag(tag, 1);
    // This typing limit of 1000 is separate from the 65535 characters ValidateTemplate accepts.
    m_ui->contentEdit->SetTypingLimit(TypingLimit);
}

CTemplateEditorPage::~CTemplateEditorPage() = default;

CTemplateEditor *CTemplateEditorPage::Store() const
{
    // Null when there is no scheduler; each caller then does nothing.
    const CScheduler *scheduler = CResourceHandler::GetInstance()->GetScheduler();
    return scheduler ? scheduler->GetTemplateEditor() : nullptr;
}

bool CTemplateEditorPage::ValidateTemplate(const QString &name, const QString &text, QString &error)
{
    // text.size() counts UTF-16 code units, so the 65535 limit is in those units.
    if (name.isEmpty())
        error = QStringLiteral("Please enter a template name!");
    else if (text.isEmpty())
        error = QStringLiteral("Please enter template's message content!");
    else if (text.size() > MaxTextChars)
        error
            = QStringLiteral("Please limit the template text to %1 characters!").arg(MaxTextChars);
    else
        return true;
    return false;
}

void CTemplateEditorPage::FillTemplateList()
{
    QListWidget *list = m_ui->templateList;
    // Blocking signals keeps clear and refill from firing itemSelectionChanged, which would load a
    // template into the form.
    const QSignalBlocker quiet(list);
    list->clear();
    CTemplateEditor *store = Store();
    if (!store)
        return;
    // Names and IDs are gathered side by side so one sorted position indexes both.
    std::vector<QString> names;
    std::vector<int> ids;
    for (store->MoveFirstTemplate(); !store->IsEndOfTemplates(); store->MoveNextTemplate()) {
        names.push_back(store->GetCurTemplateName());
        ids.push_back(store->GetCurTemplateID());
    }
    // A sorted list box's order, as the address book's sorted lists have it.
    for (const int position : vexa::ui::CheckListModel::SortedOrder(names)) {
        auto *entry = new QListWidgetItem(names[size_t(position)], list);
        entry->setData(Qt::UserRole, ids[size_t(position)]);
    }
}

void CTemplateEditorPage::SetEditing(bool editing)
{
    vexa::ui::SetEditButtons(
        {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton, m_ui->clearButton, nullptr},
        editing);
}

int CTemplateEditorPage::SelectedTemplateID() const
{
    const QList<QListWidgetItem *> selected = m_ui->templateList->selectedItems();
    // The first selected item's ID, or 0 when nothing is selected.
    return selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toInt();
}

// The list is refilled before the form is cleared, so the clear also drops any selection in the
// new list.
void CTemplateEditorPage::Done()
{
    FillTemplateList();
    OnClearEntries();
}

void CTemplateEditorPage::OnAddTemplate()
{
    const QString name = m_ui->nameEdit->text();
    const QString text = m_ui->contentEdit->toPlainText();
    QString error;
    if (!ValidateTemplate(name, text, error)) {
        QMessageBox::warning(this, QStringLiteral("Error in adding Template"), error);
        return;
    }
    CTemplateEditor *store = Store();
    // A refused write has been reported by the store; the form keeps the user's work.
    if (!store || store->AddTemplate(name, text) != 0)
        return;
    QMessageBox::information(this, QStringLiteral("Add Message Template"),
                             QStringLiteral("New message template added!"));
    Done();
}

void CTemplateEditorPage::OnUpdateTemplate()
{
    const QString name = m_ui->nameEdit->text();
    const QString text = m_ui->contentEdit->toPlainText();
    QString error;
    if (!ValidateTemplate(name, text, error)) {
        QMessageBox::warning(this, QStringLiteral("Error in updating Template"), error);
        return;
    }
    CTemplateEditor *store = Store();
    // A non-zero return leaves the form as it is, as for Add.
    if (!store || store->UpdateTemplate(SelectedTemplateID(), name, text) != 0)
        return;
    QMessageBox::information(this, QStringLiteral("Update Template"),
                             QStringLiteral("Template information updated!"));
    Done();
}

void CTemplateEditorPage::OnDeleteTemplate()
{
    // Anything but Yes, closing the box included, leaves the template in place.
    if (QMessageBox::question(this, QStringLiteral("Delete Template"),
                              QStringLiteral("Are you sure to delete this template?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    CTemplateEditor *store = Store();
    if (!store || store->DeleteTemplate(SelectedTemplateID()) != 0)
        return;
    // Unlike Add and Update, the list is already refreshed and the form cleared before the
    // confirmation shows.
    Done();
    QMessageBox::information(this, QStringLiteral("Delete Template"),
                             QStringLiteral("Template deleted!"));
}

void CTemplateEditorPage::OnClearEntries()
{
    SetEditing(false);
    vexa::ui::ClearListSelection(m_ui->templateList);
    m_ui->nameEdit->clear();
    m_ui->contentEdit->clear();
    // The counter is refreshed by hand after the text is cleared; OnSelchangeTemplateList does the
    // same after loading.
    m_ui->contentEdit->UpdateCounter();
}

void CTemplateEditorPage::OnSelchangeTemplateList()
{
    CTemplateEditor *store = Store();
    // An emptied selection, as OnClearEntries causes without blocking signals, returns here
    // instead of loading a template.
    if (!store || m_ui->templateList->selectedItems().isEmpty())
        return;
    QString name;
    QString text;
    store->GetTemplate(SelectedTemplateID(), name, text);
    m_ui->nameEdit->setText(name);
    m_ui->contentEdit->setPlainText(text);
    SetEditing(true);
    m_ui->contentEdit->UpdateCounter();
}
