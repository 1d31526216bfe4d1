/*
 * Builds and saves one accounts record through a form and a grid of item lines. The caller sets
 * add or modify mode and, for a modification, the record before the first show; showEvent then
 * runs InitDialog once, which fills the combos from contacts, books and payment types, prepares
 * the grid's combo editors and either loads the record or proposes a new reference number. OnSave
 * reads every grid row into item lines, lets CheckRecordForm validate them and keep the complete
 * ones, builds a new record from the form and hands it to the tools manager for update or add. The
 * dialog closes with accept only when the engine returns Ok.
 */
#include "addacctdlg.h"

#include "accountsfill.h"
#include "accountsgriddelegate.h"
#include "accountsrules.h"
#include "core/resourcehandler.h"
#include "itemgrid.h"
#include "platform/clock.h"
#include "tools/toolsmanager.h"
#include "ui_addacctdlg.h"

#include <QHeaderView>
#include <QMessageBox>

namespace accounts = vexa::ui::accounts;

namespace {

// Item lines occupy rows 1 to ItemLines; the fill and save loops never touch row 0.
enum Column
{
    TypeColumn = 0,
    DescriptionColumn = 1,
    AmountColumn = 2
};

} // namespace

CAddAcctDlg::CAddAcctDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CAddAcctDlg>())
{
    m_ui->setupUi(this);
    // Add mode starts at the current date and time, cut to the minute; SetAccount overwrites both
    // for a modification.
    const QDateTime now = vexa::platform::Clock::Now();
    m_ui->dateEdit->setDate(now.date());
    m_ui->timeEdit->setTime(QTime(now.time().hour(), now.time().minute()));
    m_ui->dateEdit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    for (CShadeButton *button : {m_ui->saveButton, m_ui->cancelButton})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &CAddAcctDlg::OnSave);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->remarksEdit, &QPlainTextEdit::textChanged, this, [this] {
        // The remarks column holds 255 characters.
        const QString text = m_ui->remarksEdit->toPlainText();
        // setPlainText emits textChanged again, but the cut text is at most 255 characters, so the
        // second pass changes nothing.
        if (text.size() > 255)
            m_ui->remarksEdit->setPlainText(text.left(255));
    });
}

CAddAcctDlg::~CAddAcctDlg() = default;

CToolsManager &CAddAcctDlg::Tools() const
{
    return *CResourceHandler::GetInstance()->GetToolsManager();
}

void CAddAcctDlg::SetAccount(const CAccountsItem &record)
{
    m_record = record;
    m_record.items.clear();
    // The items as stored, not as the caller's search filtered them; a failure to read them is
    // told by the engine, and the grid then opens empty.
    CAccountsItem stored;
    Tools().GetAccount(record.AccountsID, stored);
    m_record.items = std::move(stored.items);
    // Only the last-modified, date and time boxes are set here; the combos and text fields are
    // filled from m_record by InitDialog, so SetAccount must come before the first show.
    m_ui->lastModifiedEdit->setText(accounts::DateText(record.LastModified));
    m_ui->dateEdit->setDate(record.DateTime.date());
    m_ui->timeEdit->setTime(QTime(record.DateTime.time().hour(), record.DateTime.time().minute()));
}

void CAddAcctDlg::showEvent(QShowEvent *event)
{
    // InitDialog runs only on the first show, after SetModify and SetAccount have been called;
    // showing the dialog again keeps what the user typed.
    if (!m_initialised) {
        m_initialised = true;
        InitDialog();
    }
    QDialog::showEvent(event);
}

void CAddAcctDlg::InitDialog()
{
    m_ui->clientCombo->clear();
    accounts::FillSorted(*m_ui->clientCombo, accounts::ContactEntries());
    m_ui->apptBookCombo->clear();
    accounts::FillSorted(*m_ui->apptBookCombo, accounts::BookEntries());
    SetUpGrid();
    m_ui->paymentTypeCombo->clear();
    accounts::FillSorted(*m_ui->paymentTypeCombo, accounts::Entries(Tools().GetPaymentTypes()));
    // findData gives -1 when no listed payment type has the record's ID, which leaves no payment
    // type chosen.
    m_ui->paymentTypeCombo->setCurrentIndex(m_ui->paymentTypeCombo->findData(m_record.PaymentType));

    if (m_modify) {
        setWindowTitle(QStringLiteral("Modify Accounts Record"));
        m_ui->apptBookCombo->setCurrentIndex(m_ui->apptBookCombo->findData(m_record.ApptBookID));
        // The record holds a customer name, not a contact ID, so no contact is chosen and the
        // saved name is shown as edit text even when no contact matches it.
        m_ui->clientCombo->setCurrentIndex(-1);
        m_ui->clientCombo->setEditText(m_record.CustomerName);
        m_ui->referenceEdit->setText(m_record.ReferenceNum);
        m_ui->assistantEdit->setText(m_record.AssistantName);
        m_ui->remarksEdit->setPlainText(m_record.Remarks);
        FillGrid();
    } else {
        setWindowTitle(QStringLiteral("Add Accounts Record"));
        // A new record defaults to the first appointment book when any exists.
        m_ui->apptBookCombo->setCurrentIndex(m_ui->apptBookCombo->count() > 0 ? 0 : -1);
        m_ui->clientCombo->setCurrentIndex(-1);
        // The header followed by the next ID padded to 8 digits: with header "INV" and last ID 41
        // this gives "INV00000042".
        m_ui->referenceEdit->setText(
            QStringLiteral("%1%2")
                .arg(Tools().GetINVHeader())
                .arg(Tools().GetLastAccountsID() + 1, 8, 10, QLatin1Char('0')));
    }
}

void CAddAcctDlg::SetUpGrid()
{
    QTableWidget *grid = m_ui->itemGrid;
    vexa::ui::SetUpItemGrid(*grid, {"Type", "Description", "Amount Paid"}, {100, 380, 75},
                            ItemLines);
    grid->setItemDelegateForColumn(
        TypeColumn,
        new CGridComboDelegate(accounts::Entries(Tools().GetAccountTypes()), false, grid));
    // Descriptions are entries with a text and an id rather than a map, so they are copied into
    // list entries one by one.
    std::vector<accounts::ListEntry> descriptions;
    for (const CAccountsType &entry : Tools().GetAccountsDescs())
        descriptions.push_back({entry.text, entry.id});
    grid->setItemDelegateForColumn(DescriptionColumn,
                                   new CGridComboDelegate(std::move(descriptions), true, grid));
}

void CAddAcctDlg::FillGrid()
{
    const auto &types = Tools().GetAccountTypes();
    // Items fill rows 1 onwards; a record with more than ItemLines items shows only the first
    // ItemLines.
    int row = 1;
    for (const CAccountsSubItem &item : m_record.items) {
        if (row > ItemLines)
            break;
        QTableWidget *grid = m_ui->itemGrid;
        const auto type = types.find(item.Type);
        // A type deleted from its list shows no name, yet the line keeps it unless another is
        // chosen: the item is not lost when the record is saved.
        grid->item(row, TypeColumn)->setText(type == types.end() ? QString() : type->second);
        grid->item(row, TypeColumn)->setData(Qt::UserRole, item.Type);
        grid->item(row, DescriptionColumn)->setText(item.Description);
        // Amounts are shown with two decimals: 12.5 appears as 12.50.
        grid->item(row, AmountColumn)->setText(QString::number(item.AmountPaid, 'f', 2));
        ++row;
    }
}

void CAddAcctDlg::OnSave()
{
    std::vector<accounts::ItemLine> lines;
    // Every one of the ItemLines rows goes to CheckRecordForm, blank ones included; it drops
    // incomplete lines and numbers its errors from 1, matching these rows.
    for (int row = 1; row <= ItemLines; ++row) {
        const QTableWidgetItem *type = m_ui->itemGrid->item(row, TypeColumn);
        accounts::ItemLine line;
        line.typeName = type->text();
        // An ID stored on the type cell, as FillGrid stores the loaded item's type, is passed on;
        // a cell holding none leaves typeID unset.
        const QVariant typeID = type->data(Qt::UserRole);
        if (typeID.isValid())
            line.typeID = typeID.toInt();
        line.description = m_ui->itemGrid->item(row, DescriptionColumn)->text();
        line.amount = m_ui->itemGrid->item(row, AmountColumn)->text();
        lines.push_back(line);
    }
    const accounts::RecordForm form = accounts::CheckRecordForm(
        m_ui->referenceEdit->text(), accounts::HasChosenEntry(*m_ui->paymentTypeCombo), lines,
        Tools().GetAccountTypes());
    // Nothing is saved on a failed check; the dialog stays open with the lines as typed.
    if (!form.error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Invalid entry"), form.error);
        return;
    }

    // A new record built from the form, so only the fields set here are saved; AccountsID is 0
    // when adding.
    CAccountsItem record;
    record.AccountsID = m_record.AccountsID;
    // -1 stands for no appointment book chosen.
    record.ApptBookID = m_ui->apptBookCombo->currentIndex() >= 0
                            ? m_ui->apptBookCombo->currentData().toInt()
                            : -1;
    record.AssistantName = m_ui->assistantEdit->text();
    record.ReferenceNum = m_ui->referenceEdit->text();
    record.Remarks = m_ui->remarksEdit->toPlainText();
    record.CustomerName = m_ui->clientCombo->currentText();
    // Last modified is stamped with the time of this save, not kept from the loaded record.
    record.LastModified = vexa::platform::Clock::Now();
    record.PaymentType = m_ui->paymentTypeCombo->currentData().toInt();
    // Seconds are dropped, matching the minute-only time box.
    record.DateTime = QDateTime(m_ui->dateEdit->date(), QTime(m_ui->timeEdit->time().hour(),
                                                              m_ui->timeEdit->time().minute()));
    record.items = form.items;

    // A failed save keeps the dialog open with what was typed (the engine told why), so it can
    // be saved again once the database is back.
    if (m_modify) {
        if (Tools().UpdateAccount(record) != CAccountsManager::Ok)
            return;
        QMessageBox::information(this, QStringLiteral("Modified Account"),
                                 QStringLiteral("Account modified successfully!"));
    } else {
        if (Tools().AddAccount(record) != CAccountsManager::Ok)
            return;
        QMessageBox::information(this, QStringLiteral("Add Account"),
                                 QStringLiteral("Account added successfully!"));
    }
    // Accepted only after the engine took the record, so the caller can rely on QDialog::Accepted
    // meaning a saved record.
    accept();
}
