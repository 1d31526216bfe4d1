/*
 * Lets the user edit one of the accounts engine's three reference lists at a time, through a radio
 * choice, a list and a name box. Every radio click and the Clear button go through OnClear, which
 * reloads the list from the tools manager for the chosen kind and puts the buttons back in add
 * mode. Choosing a list entry copies its text into the name box and switches to update and delete
 * mode. Add, update and delete each dispatch on CurrentParameterType to the matching tools-manager
 * call, then Done reloads the list and reports success.
 */
#include "acctconfigdlg.h"

#include "core/resourcehandler.h"
#include "tools/toolsmanager.h"
#include "ui_acctconfigdlg.h"

#include <QMessageBox>

CAcctConfigDlg::CAcctConfigDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CAcctConfigDlg>())
{
    m_ui->setupUi(this);
    for (CShadeButton *button :
         {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton, m_ui->clearButton})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);
    // Switching list goes through OnClear, so the list, name box and buttons always match the
    // radio just checked.
    for (QRadioButton *radio :
         {m_ui->descriptionRadio, m_ui->accountTypeRadio, m_ui->paymentTypeRadio})
        connect(radio, &QRadioButton::clicked, this, &CAcctConfigDlg::OnClear);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CAcctConfigDlg::OnClear);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CAcctConfigDlg::OnAdd);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CAcctConfigDlg::OnUpdate);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CAcctConfigDlg::OnDelete);
    connect(m_ui->itemList, &QListWidget::itemSelectionChanged, this,
            &CAcctConfigDlg::OnSelectionChanged);
    // Fills the list for whichever radio the form starts with checked.
    OnClear();
}

CAcctConfigDlg::~CAcctConfigDlg() = default;

CToolsManager &CAcctConfigDlg::Tools() const
{
    return *CResourceHandler::GetInstance()->GetToolsManager();
}

int CAcctConfigDlg::CurrentParameterType() const
{
    // Descriptions is the fallback: with neither of the other radios checked, the first list is
    // the one shown and edited.
    if (m_ui->accountTypeRadio->isChecked())
        return AccountTypes;
    if (m_ui->paymentTypeRadio->isChecked())
        return PaymentTypes;
    return Descriptions;
}

void CAcctConfigDlg::OnClear()
{
    // Add mode: update and delete need a selected entry, and the reload below leaves none.
    m_ui->addButton->setEnabled(true);
    m_ui->clearButton->setEnabled(true);
    m_ui->deleteButton->setEnabled(false);
    m_ui->updateButton->setEnabled(false);
    m_ui->itemNameEdit->clear();

    // Blocks itemSelectionChanged while the list is rebuilt, so OnSelectionChanged does not copy
    // an entry into the name box that was just cleared.
    const QSignalBlocker quiet(m_ui->itemList);
    m_ui->itemList->clear();
    // Each item carries the engine's ID under Qt::UserRole, which SelectedID reads back, so the
    // row order does not matter.
    const auto add = [this](qint32 id, const QString &text) {
        auto *item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, id);
        m_ui->itemList->addItem(item);
    };
    const CToolsManager &tools = Tools();
    switch (CurrentParameterType()) {
    case Descriptions:
        // Descriptions come as entries with an id and a text; the other two lists come as
        // ID-to-name pairs.
        for (const CAccountsType &entry : tools.GetAccountsDescs())
            add(entry.id, entry.text);
        break;
    case AccountTypes:
        for (const auto &[id, text] : tools.GetAccountTypes())
            add(id, text);
        break;
    default:
        for (const auto &[id, text] : tools.GetPaymentTypes())
            add(id, text);
        break;
    }
    // No current row and no selection, so the form stays in add mode until the user picks an
    // entry.
    m_ui->itemList->setCurrentRow(-1);
    m_ui->itemList->clearSelection();
}

void CAcctConfigDlg::OnSelectionChanged()
{
    const QList<QListWidgetItem *> selected = m_ui->itemList->selectedItems();
    // An emptied selection leaves the name box and the buttons as they are.
    if (selected.isEmpty())
        return;
    m_ui->itemNameEdit->setPlainText(selected.front()->text());
    m_ui->addButton->setEnabled(false);
    m_ui->clearButton->setEnabled(true);
    m_ui->deleteButton->setEnabled(true);
    m_ui->updateButton->setEnabled(true);
}

qint32 CAcctConfigDlg::SelectedID() const
{
    const QList<QListWidgetItem *> selected = m_ui->itemList->selectedItems();
    // 0 when nothing is selected; update and delete are enabled only by OnSelectionChanged, which
    // needs a selection.
    return selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toInt();
}

std::optional<QString> CAcctConfigDlg::NameOrRefuse()
{
    const QString name = m_ui->itemNameEdit->toPlainText();
    // Only an empty text is refused; a name of blanks alone passes.
    if (!name.isEmpty())
        return name;
    QMessageBox::warning(this, QStringLiteral("Empty parameter"),
                         QStringLiteral("Please enter a valid parameter name!"));
    return std::nullopt;
}

void CAcctConfigDlg::Done(int result, const QString &text)
{
    // The list is reloaded whatever the result, so it shows the engine's lists after a failed call
    // too; only success gets a box here.
    OnClear();
    if (result == CAccountsManager::Ok)
        QMessageBox::information(this, QStringLiteral("Success"), text);
}

void CAcctConfigDlg::OnAdd()
{
    const std::optional<QString> name = NameOrRefuse();
    if (!name)
        return;
    CToolsManager &tools = Tools();
    const int type = CurrentParameterType();
    // Anything that is neither Descriptions nor AccountTypes goes to payment types, as in
    // OnClear's default branch.
    const int result = type == Descriptions   ? tools.AddAccountsDesc(*name)
                       : type == AccountTypes ? tools.AddAccountsType(*name)
                                              : tools.AddPaymentType(*name);
    Done(result, QStringLiteral("Parameter added successfully!"));
}

void CAcctConfigDlg::OnUpdate()
{
    const qint32 id = SelectedID();
    // A refused name returns before any change, leaving the selection and the name box as they
    // were so the user can correct the text.
    const std::optional<QString> name = NameOrRefuse();
    if (!name)
        return;
    CToolsManager &tools = Tools();
    const int type = CurrentParameterType();
    const int result = type == Descriptions   ? tools.UpdateAccountsDesc(id, *name)
                       : type == AccountTypes ? tools.UpdateAccountsType(id, *name)
                                              : tools.UpdatePaymentType(id, *name);
    Done(result, QStringLiteral("Parameter updated successfully!"));
}

void CAcctConfigDlg::OnDelete()
{
    const qint32 id = SelectedID();
    CToolsManager &tools = Tools();
    const int type = CurrentParameterType();
    // Records keep the ID (or, for a description, the text) of what they use: the user learns
    // how many would lose it before anything is deleted.
    const int used = tools.CountRecordsUsing(
        type == Descriptions   ? CAccountsManager::ReferenceList::Descriptions
        : type == AccountTypes ? CAccountsManager::ReferenceList::AccountTypes
                               : CAccountsManager::ReferenceList::PaymentTypes,
        id);
    if (used < 0)
        return; // the database could not be read; the engine said why
    const QList<QListWidgetItem *> selected = m_ui->itemList->selectedItems();
    const QString name = selected.isEmpty() ? QString() : selected.front()->text();
    // For "Cash" used by 3 records this reads: "Cash" is used by 3 account record(s). Delete it?
    const QString question
        = used == 0 ? QStringLiteral("No account record uses \"%1\". Delete it?").arg(name)
                    : QStringLiteral("\"%1\" is used by %2 account record(s). Delete it?")
                          .arg(name)
                          .arg(used);
    // No is the default button, so pressing Enter or closing the box keeps the entry.
    if (QMessageBox::question(this, QStringLiteral("Delete Parameter"), question,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const int result = type == Descriptions   ? tools.DeleteAccountsDesc(id)
                       : type == AccountTypes ? tools.DeleteAccountsType(id)
                                              : tools.DeletePaymentType(id);
    Done(result, QStringLiteral("Parameter deleted successfully!"));
}
