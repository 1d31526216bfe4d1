/*
 * Implements the accounts desk's search and record handling. The constructor wires the widgets,
 * and the first showing runs InitDialog, which fills the combos and runs a first search for today.
 * OnSearch turns the controls into m_query, ValidateAccountsQuery may ask for a password, and
 * RunAccountsQuery fetches the records, hands them to the list model and sums them per time slot.
 * Double-clicks and the context menu set m_selectedItem before modify, delete or print run on it,
 * and closing stores the ticked account types as the defaults.
 */
#include "accountsdlg.h"

#include "accountsfill.h"
#include "accountslistmodel.h"
#include "acctconfigdlg.h"
#include "addacctdlg.h"
#include "core/resourcehandler.h"
#include "mcdlg.h"
#include "medicationdlg.h"
#include "platform/clock.h"
#include "searchmcdlg.h"
#include "timesettingsdlg.h"
#include "tools/toolsmanager.h"
#include "toolsprintouts.h"
#include "ui/shell/passworddlg.h"
#include "ui/widgets/fitcolumns.h"
#include "ui_accountsdlg.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>

namespace accounts = vexa::ui::accounts;

namespace {

// Caption of the warning OnSearch shows when validation fails.
const QString SearchCaption = QStringLiteral("Invalid search parameters");

} // namespace

// m_from and m_to both start at the same moment, so the custom period starts empty until dates are
// picked.
CAccountsDlg::CAccountsDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CAccountsDlg>()),
      m_model(new CAccountsListModel(this)), m_from(vexa::platform::Clock::Now()), m_to(m_from)
{
    m_ui->setupUi(this);
    for (CShadeButton *button :
         {m_ui->searchButton, m_ui->addNewButton, m_ui->settingsButton, m_ui->accountsConfigButton,
          m_ui->accountsSheetHtmlButton, m_ui->accountsSheetExcelButton, m_ui->cashBookHtmlButton,
          m_ui->cashBookExcelButton, m_ui->medicationButton, m_ui->printMCButton,
          m_ui->searchMCButton})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);

    CSortListCtrl *list = m_ui->accountsList;
    list->setModel(m_model);
    vexa::ui::SetColumnWidths(list, {80, 140, 120, 60, 140, 60, 85, 120, 120, 140});
    list->ColumnType[CAccountsListModel::Date] = vexa::ui::SortAsDateTime;
    list->ColumnType[CAccountsListModel::LastModified] = vexa::ui::SortAsDateTime;
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(250, 255, 175));
    list->setPalette(palette);
    connect(list, &QAbstractItemView::doubleClicked, this, &CAccountsDlg::OnListDoubleClicked);
    connect(list, &QWidget::customContextMenuRequested, this, &CAccountsDlg::OnListContextMenu);

    // toggled fires for the button turned off and the one turned on; OnPeriodChanged reads only
    // customRadio, so running twice does no harm.
    for (QRadioButton *radio : {m_ui->todayRadio, m_ui->monthRadio, m_ui->customRadio})
        connect(radio, &QRadioButton::toggled, this, &CAccountsDlg::OnPeriodChanged);
    // The pickers show dates; the times the period began with stay as they were.
    connect(m_ui->fromDateEdit, &QDateEdit::dateChanged, this,
            [this](const QDate &date) { m_from.setDate(date); });
    // Only the date part changes, as with the from picker.
    connect(m_ui->toDateEdit, &QDateEdit::dateChanged, this,
            [this](const QDate &date) { m_to.setDate(date); });
    connect(m_ui->searchButton, &QPushButton::clicked, this, &CAccountsDlg::OnSearch);
    connect(m_ui->addNewButton, &QPushButton::clicked, this, &CAccountsDlg::OnAddNew);
    connect(m_ui->settingsButton, &QPushButton::clicked, this, &CAccountsDlg::OnSettings);
    connect(m_ui->accountsConfigButton, &QPushButton::clicked, this,
            &CAccountsDlg::OnAccountsConfig);
    connect(m_ui->accountsSheetHtmlButton, &QPushButton::clicked, this,
            &CAccountsDlg::SaveAccountsSheetHtml);
    connect(m_ui->accountsSheetExcelButton, &QPushButton::clicked, this,
            &CAccountsDlg::SaveAccountsSheetExcel);
    connect(m_ui->cashBookHtmlButton, &QPushButton::clicked, this, &CAccountsDlg::SaveCashBookHtml);
    connect(m_ui->cashBookExcelButton, &QPushButton::clicked, this,
            &CAccountsDlg::SaveCashBookExcel);
    connect(m_ui->medicationButton, &QPushButton::clicked, this, &CAccountsDlg::OnMedication);
    connect(m_ui->printMCButton, &QPushButton::clicked, this, &CAccountsDlg::OnPrintMC);
    connect(m_ui->searchMCButton, &QPushButton::clicked, this, &CAccountsDlg::OnSearchMC);
    // Passing the members themselves just pushes the starting dates into the pickers.
    SetRange(m_from, m_to);
}

CAccountsDlg::~CAccountsDlg() = default;

// Each call fetches the tools manager afresh from the resource handler's singleton.
CToolsManager &CAccountsDlg::Tools() const
{
    return *CResourceHandler::GetInstance()->GetToolsManager();
}

// Signals are blocked while the pickers are set, so the constructor's lambdas do not write back
// into m_from and m_to and the given times are kept.
void CAccountsDlg::SetRange(const QDateTime &from, const QDateTime &to)
{
    m_from = from;
    m_to = to;
    const QSignalBlocker quietFrom(m_ui->fromDateEdit);
    const QSignalBlocker quietTo(m_ui->toDateEdit);
    m_ui->fromDateEdit->setDate(from.date());
    m_ui->toDateEdit->setDate(to.date());
}

// InitDialog runs on the first showing only; later showings keep the dialog's state.
void CAccountsDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        InitDialog();
    }
    QDialog::showEvent(event);
}

void CAccountsDlg::InitDialog()
{
    // setChecked does not emit toggled when the button is already checked, so the pickers' enabled
    // state is set explicitly.
    m_ui->todayRadio->setChecked(true);
    OnPeriodChanged();
    FillAccountTypes();
    FillPaymentTypes();
    m_ui->clientNameCombo->clear();
    accounts::FillSorted(*m_ui->clientNameCombo, accounts::ContactEntries());
    // No client is chosen at first, so the first search names none.
    m_ui->clientNameCombo->setCurrentIndex(-1);
    m_ui->apptBookCombo->clear();
    accounts::FillSorted(*m_ui->apptBookCombo, accounts::BookEntries());
    // The first book when there is one; otherwise -1, which OnSearch turns into ApptBookID -1.
    m_ui->apptBookCombo->setCurrentIndex(m_ui->apptBookCombo->count() > 0 ? 0 : -1);
    // The first search covers today with the default account types.
    OnSearch();
}

void CAccountsDlg::OnPeriodChanged()
{
    const bool custom = m_ui->customRadio->isChecked();
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->fromLabel), static_cast<QWidget *>(m_ui->toLabel),
          static_cast<QWidget *>(m_ui->fromDateEdit), static_cast<QWidget *>(m_ui->toDateEdit)})
        control->setEnabled(custom);
}

// Sorted case-insensitively and stably, so entries with equal texts keep the engine's order; an
// entry is ticked when its id is in the stored defaults, e.g. defaults {2, 5} tick the types with
// ids 2 and 5.
void CAccountsDlg::FillAccountTypes()
{
    CCheckComboBox *combo = m_ui->accountTypeCombo;
    combo->clear();
    std::vector<accounts::ListEntry> entries = accounts::Entries(Tools().GetAccountTypes());
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    const std::vector<qint32> &defaults = Tools().GetDefaultAccountTypes();
    for (const accounts::ListEntry &entry : entries) {
        const int index = combo->AddString(entry.text, entry.data);
        combo->SetCheck(index, std::find(defaults.begin(), defaults.end(), entry.data.toInt())
                                   != defaults.end());
    }
}

void CAccountsDlg::FillPaymentTypes()
{
    QComboBox *combo = m_ui->paymentTypeCombo;
    combo->clear();
    std::vector<accounts::ListEntry> entries = accounts::Entries(Tools().GetPaymentTypes());
    // The "** All **" entry carries 0 and is sorted with the rest; index 0 below picks whichever
    // entry comes first.
    entries.push_back({QStringLiteral("** All **"), 0});
    accounts::FillSorted(*combo, std::move(entries));
    combo->setCurrentIndex(0);
}

void CAccountsDlg::OnSearch()
{
    // The month button wins over custom, and Today is taken when neither is checked, e.g.
    // monthRadio checked gives CurrentMonth, 1.
    m_query.QueryType = quint8(m_ui->monthRadio->isChecked()    ? CurrentMonth
                               : m_ui->customRadio->isChecked() ? Customized
                                                                : Today);
    // The bounds are copied whatever the period.
    m_query.StartDate = m_from;
    m_query.EndDate = m_to;
    m_query.PaymentType = m_ui->paymentTypeCombo->currentData().toInt();
    m_query.CustomerName = m_ui->clientNameCombo->currentText();
    m_query.AccountTypes.clear();
    // Each ticked index is mapped to its type id; with nothing ticked the list stays empty.
    for (const int index : m_ui->accountTypeCombo->CheckedIndexes())
        m_query.AccountTypes.push_back(m_ui->accountTypeCombo->itemData(index).toInt());
    m_query.ApptBookID = m_ui->apptBookCombo->currentIndex() >= 0
                             ? m_ui->apptBookCombo->currentData().toInt()
                             : -1;
    // A failed check leaves the previous results and balances on screen.
    const QString error = ValidateAccountsQuery();
    if (!error.isEmpty()) {
        QMessageBox::warning(this, SearchCaption, error);
        return;
    }
    RunAccountsQuery();
}

// Only switch value 1 asks for a password; any other value passes at once.
bool CAccountsDlg::PasswordGiven(int accessSwitch)
{
    if (accessSwitch != 1)
        return true;
    CPasswordDlg password(this);
    password.SetIndex(0);
    return password.exec() == QDialog::Accepted;
}

QString CAccountsDlg::ValidateAccountsQuery()
{
    const int period = m_query.QueryType;
    // The password is asked only for searches of two days or more and only when the query-account
    // switch is set; a refused or cancelled password ends the search.
    if (accounts::SearchCoversTwoDaysOrMore(period, m_from, m_to)
        && !PasswordGiven(CResourceHandler::GetInstance()->GetAccessControlQueryAcct()))
        return QStringLiteral("You do not have access to this search!");
    // Only the custom period is checked for order; equal bounds pass.
    if (period == Customized && m_from > m_to)
        return QStringLiteral("End date should be greater than Start Date!");
    if (!accounts::HasChosenEntry(*m_ui->paymentTypeCombo))
        return QStringLiteral("Please select a valid payment type!");
    return {};
}

void CAccountsDlg::RunAccountsQuery()
{
    // Time slots are read on each run, so slot changes made in the settings dialog apply to the
    // next search.
    std::vector<CAccountTimingItem> slots;
    Tools().GetTimeSlots(slots);
    // Emptied first so nothing from the last search stays in the list or the balances.
    m_results.clear();
    Tools().QueryAccounts(m_query, m_results);
    m_model->SetRecords(m_results, Tools().GetAccountTypes(), Tools().GetPaymentTypes());
    m_balances = accounts::SumBySlot(m_results, slots);
    // Two decimals, e.g. 1234.5 shows as "1234.50".
    const auto show
        = [](QLineEdit *edit, double amount) { edit->setText(QString::number(amount, 'f', 2)); };
    show(m_ui->morningBalanceEdit, m_balances.morning);
    show(m_ui->afternoonBalanceEdit, m_balances.afternoon);
    show(m_ui->nightBalanceEdit, m_balances.night);
    show(m_ui->totalBalanceEdit, m_balances.total);
}

bool CAccountsDlg::MayChangeRecords()
{
    // The delete-account switch guards both changing and deleting records.
    if (PasswordGiven(CResourceHandler::GetInstance()->GetAccessControlDelAcct()))
        return true;
    QMessageBox::warning(this, QStringLiteral("No Access Rights"),
                         QStringLiteral("You have no access rights to this function!"));
    return false;
}

void CAccountsDlg::ModifySelectedAccount()
{
    if (!MayChangeRecords())
        return;
    // m_selectedItem is an item id; the account it belongs to is looked up in the current results.
    const qint32 accountsID = Tools().GetAccountsIDByItemID(m_selectedItem);
    const auto record
        = std::find_if(m_results.begin(), m_results.end(),
                       [&](const CAccountsItem &r) { return r.AccountsID == accountsID; });
    if (record == m_results.end())
        return; // the item went since the list was made
    CAddAcctDlg dialog(this);
    dialog.SetModify(true);
    dialog.SetAccount(*record);
    // Accepting refreshes the list and the balances.
    if (dialog.exec() == QDialog::Accepted)
        RunAccountsQuery();
}

void CAccountsDlg::DeleteSelectedItem()
{
    // Confirmation comes before the password, so answering No asks for nothing.
    if (QMessageBox::question(this, QStringLiteral("Delete item"),
                              QStringLiteral("Are you sure to delete this item?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!MayChangeRecords())
        return;
    // The list is refreshed whatever the result; only Ok brings a message, other results are
    // silent.
    const int result = Tools().DeleteAccountsItem(m_selectedItem);
    RunAccountsQuery();
    if (result == CAccountsManager::Ok)
        QMessageBox::information(this, QStringLiteral("Delete Record"),
                                 QStringLiteral("Record deleted succssfully!"));
}

void CAccountsDlg::PrintSelectedReceipt()
{
    // No password: printing changes nothing. A record gone since the list was made prints no
    // page at all.
    const qint32 accountsID = Tools().GetAccountsIDByItemID(m_selectedItem);
    if (accountsID != 0)
        vexa::ui::PreviewAndPrint(this, vexa::ui::ReceiptPrintout(accountsID));
}

void CAccountsDlg::OnAccountsListCommand(int command)
{
    // Unknown command values are ignored.
    if (command == ModifyCommand)
        ModifySelectedAccount();
    else if (command == DeleteCommand)
        DeleteSelectedItem();
    else if (command == PrintReceiptCommand)
        PrintSelectedReceipt();
}

void CAccountsDlg::OnListDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The item id is read from the row's UserRole data and becomes the selection that
    // ModifySelectedAccount uses.
    m_selectedItem = index.data(Qt::UserRole).toInt();
    ModifySelectedAccount();
}

void CAccountsDlg::OnListContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_ui->accountsList->indexAt(pos);
    // A click outside the rows gives an invalid index and no menu.
    if (!index.isValid())
        return;
    m_selectedItem = index.data(Qt::UserRole).toInt();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("accountsListMenu"));
    // Each action carries its command as data; menu.exec returns null when the menu is dismissed,
    // so nothing runs.
    menu.addAction(QStringLiteral("Modify"))->setData(int(ModifyCommand));
    menu.addAction(QStringLiteral("Delete"))->setData(int(DeleteCommand));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Print Receipt"))->setData(int(PrintReceiptCommand));
    // The position arrives in viewport coordinates, hence mapping from the viewport to global.
    if (const QAction *chosen = menu.exec(m_ui->accountsList->viewport()->mapToGlobal(pos)))
        OnAccountsListCommand(chosen->data().toInt());
}

void CAccountsDlg::OnAddNew()
{
    CAddAcctDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        RunAccountsQuery();
}

void CAccountsDlg::OnSettings()
{
    CTimeSettingsDlg dialog(this);
    dialog.exec();
}

void CAccountsDlg::OnAccountsConfig()
{
    CAcctConfigDlg dialog(this);
    dialog.exec();
    // Both combos are refilled whatever the configuration dialog returned, which resets the ticks
    // to the stored defaults and the payment type to the first entry.
    FillAccountTypes();
    FillPaymentTypes();
}

void CAccountsDlg::OnMedication()
{
    CMedicationDlg records(this);
    records.exec();
}

void CAccountsDlg::OnPrintMC()
{
    CMCDlg dialog(this);
    dialog.exec();
}

void CAccountsDlg::OnSearchMC()
{
    CSearchMCDlg dialog(this);
    dialog.exec();
}

void CAccountsDlg::closeEvent(QCloseEvent *event)
{
    // These ids are what FillAccountTypes ticks at the next opening.
    std::vector<qint32> ticked;
    for (const int index : m_ui->accountTypeCombo->CheckedIndexes())
        ticked.push_back(m_ui->accountTypeCombo->itemData(index).toInt());
    Tools().SetDefaultAccountTypes(ticked);
    QDialog::closeEvent(event);
}
