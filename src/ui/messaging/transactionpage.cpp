/*
 * Runs the transaction page: it turns the radio choice and the two filter groups into a query,
 * reads the log through RunSearch on one worker thread, and hands the worded rows to the InBox and
 * OutBox models. m_searching, m_searchAgain and m_nextQuery keep at most one worker alive. A
 * request made while a search runs replaces any earlier waiting one, and it starts from
 * OnSearchDone, which always runs on the GUI thread. m_shownQuery and the result vectors hold what
 * the lists show; the report and the rerun on new traffic both use them. Right-click commands act
 * on m_target, which is filled before the menu opens, and record commands reread the log by
 * TransactionID.
 */
#include "transactionpage.h"

#include "addressbook/baseaddrbkmanager.h"
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "eim/extinterface.h"
#include "platform/clock.h"
#include "replysenderdlg.h"
#include "reportlist.h"
#include "sendsmsdlg.h"
#include "transactiondlg.h"
#include "transactionlistmodel.h"
#include "transactionqueryform.h"
#include "transactionreportdlg.h"
#include "ui/addressbook/addressbookpage.h"
#include "ui/addressbook/addressbookpictures.h"
#include "ui/addressbook/advselectdlg.h"
#include "ui/addressbook/entermobiledlg.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/scheduling/confirmapptdlg.h"
#include "ui/shell/mainsheet.h"
#include "ui/shell/passworddlg.h"
#include "ui/widgets/fitcolumns.h"
#include "ui/widgets/nowpickers.h"
#include "ui/widgets/recipienttext.h"
#include "ui/widgets/smssend.h"
#include "ui/widgets/smstraffic.h"
#include "ui/widgets/sortlistctrl.h"
#include "ui_transactionpage.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <algorithm>

using vexa::ui::messaging::Direction;
using vexa::ui::messaging::NameBook;
using vexa::ui::messaging::QueryGroup;
using vexa::ui::messaging::SearchResult;

namespace {

// The lists' column widths before any search; a search widens a column to what it shows.
const std::vector<int> ListWidths{90, 180, 125, 45, 60, 60};

// The commands of the lists' pop-up menus.
enum MenuCommand
{
    ReplyToSender = 10001,
    ForwardMessage = 10002,
    DeleteInbox = 10003,
    DeleteOutbox = 10004,
    ConfirmAppointment = 10005,
    ResendCommand = 10006,
    ShowInAddressBook = 10007
};

// The manager may be null, and each caller here checks for that before using it.
CTransactionManager *Log()
{
    return CResourceHandler::GetInstance()->GetTransactionManager();
}

} // namespace

CTransactionPage::CTransactionPage(QWidget *parent)
    : QWidget(parent), m_ui(new Ui::CTransactionPage),
      m_outboxModel(new CTransactionListModel(Direction::Outgoing, this)),
      m_inboxModel(new CTransactionListModel(Direction::Incoming, this))
{
    // The widgets must exist before the pickers and lists are set up below, since both take
    // pointers to them.
    m_ui->setupUi(this);
    m_pickers = std::make_unique<vexa::ui::NowPickers>(
        std::vector<QDateEdit *>{m_ui->outboxFromDate, m_ui->outboxToDate, m_ui->inboxFromDate,
                                 m_ui->inboxToDate},
        std::vector<QTimeEdit *>{m_ui->outboxFromTime, m_ui->outboxToTime, m_ui->inboxFromTime,
                                 m_ui->inboxToTime});
    SetupList(m_ui->outboxList, m_outboxModel);
    SetupList(m_ui->inboxList, m_inboxModel);

    connect(m_ui->allRadio, &QRadioButton::clicked, this, &CTransactionPage::OnQueryChoice);
    connect(m_ui->todayRadio, &QRadioButton::clicked, this, &CTransactionPage::OnQueryChoice);
    connect(m_ui->paramRadio, &QRadioButton::clicked, this, &CTransactionPage::OnQueryChoice);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &CTransactionPage::OnSearch);
    connect(m_ui->reportButton, &QPushButton::clicked, this, &CTransactionPage::OnGenerateReport);
    connect(m_ui->toRecipientsButton, &QPushButton::clicked, this,
            &CTransactionPage::OnToRecipients);
    connect(m_ui->outboxAdvancedButton, &QPushButton::clicked, this,
            &CTransactionPage::OnOutboxAdvanced);
    connect(m_ui->outboxMobileButton, &QPushButton::clicked, this,
            &CTransactionPage::OnOutboxMobile);
    connect(m_ui->fromSenderButton, &QPushButton::clicked, this, &CTransactionPage::OnFromSender);
    connect(m_ui->inboxAdvancedButton, &QPushButton::clicked, this,
            &CTransactionPage::OnInboxAdvanced);
    connect(m_ui->inboxMobileButton, &QPushButton::clicked, this, &CTransactionPage::OnInboxMobile);
    // In each direction, the group's tick and its From and To ticks all rerun EnableGroup, so the
    // date and time pickers follow those three boxes.
    for (const Direction direction : {Direction::Outgoing, Direction::Incoming}) {
        const bool outgoing = direction == Direction::Outgoing;
        QGroupBox *group = outgoing ? m_ui->outboxGroup : m_ui->inboxGroup;
        connect(group, &QGroupBox::toggled, this, [this, direction] { EnableGroup(direction); });
        for (QCheckBox *bound : {outgoing ? m_ui->outboxFromCheck : m_ui->inboxFromCheck,
                                 outgoing ? m_ui->outboxToCheck : m_ui->inboxToCheck})
            connect(bound, &QCheckBox::toggled, this,
                    [this, direction] { EnableGroup(direction); });
    }
    connect(m_ui->inboxList, &QAbstractItemView::doubleClicked, this,
            &CTransactionPage::OnInboxDblClk);
    connect(m_ui->outboxList, &QAbstractItemView::doubleClicked, this,
            &CTransactionPage::OnOutboxDblClk);
    connect(m_ui->inboxList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { OnListMenu(Direction::Incoming, pos); });
    connect(m_ui->outboxList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { OnListMenu(Direction::Outgoing, pos); });
    // Received SMS and recorded sends join the lists on their own: the search shown is run
    // again.
    for (const auto signal : {&vexa::ui::SmsTraffic::Arrived, &vexa::ui::SmsTraffic::Recorded})
        connect(&vexa::ui::SmsTraffic::Instance(), signal, this, [this] {
            // No search is started before the first one has ended. After that, the rerun uses the
            // query last shown, not m_query, so the lists keep their own filter.
            if (m_shown)
                StartSearch(m_shownQuery);
        });
    // Runs after the connections, so the resets in OnInitDialog reach EnableGroup; with the groups
    // unticked, it returns early.
    OnInitDialog();
}

CTransactionPage::~CTransactionPage()
{
    // The worker uses this page, so it must end before the members go; a std::thread that is still
    // joinable when destroyed would call std::terminate.
    if (m_worker.joinable())
        m_worker.join();
}

CSortListCtrl *CTransactionPage::OutboxList() const
{
    return m_ui->outboxList;
}

CSortListCtrl *CTransactionPage::InboxList() const
{
    return m_ui->inboxList;
}

void CTransactionPage::SetupList(CSortListCtrl *list, CTransactionListModel *model)
{
    // The date column is marked to sort as a date-time, matching the model, which gives a sort
    // value for that column only. The event filter routes the Delete key to eventFilter.
    list->setModel(model);
    vexa::ui::messaging::StyleRecordList(list, ListWidths);
    list->ColumnType[CTransactionListModel::DateTime] = vexa::ui::SortAsDateTime;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->installEventFilter(this);
}

void CTransactionPage::OnInitDialog()
{
    // The page starts on "All" with both groups unticked and greyed, and the count labels show the
    // counts of an empty list until a search ends.
    m_ui->allRadio->setChecked(true);
    for (QGroupBox *group : {m_ui->outboxGroup, m_ui->inboxGroup}) {
        group->setChecked(false);
        group->setEnabled(false);
    }
    for (CShadeButton *button :
         {m_ui->toRecipientsButton, m_ui->fromSenderButton, m_ui->searchButton, m_ui->reportButton,
          m_ui->outboxAdvancedButton, m_ui->inboxAdvancedButton, m_ui->inboxMobileButton,
          m_ui->outboxMobileButton})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);
    vexa::ui::SetIconPair(m_ui->searchButton, vexa::ui::ButtonPicture::Search);
    m_ui->reportButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_pickers->SetToNow();
    m_outboxRecipients.clear();
    m_inboxSenders.clear();
    EnableGroup(Direction::Outgoing);
    EnableGroup(Direction::Incoming);
    m_ui->outboxCountLabel->setText(vexa::ui::messaging::CountsText({}));
    m_ui->inboxCountLabel->setText(vexa::ui::messaging::CountsText({}));
}

void CTransactionPage::OnSetActive()
{
    // setChecked does not emit clicked, so OnQueryChoice has to be called by hand to grey the
    // groups for the Today choice before it is searched.
    m_pickers->RefreshUntouched();
    m_ui->todayRadio->setChecked(true);
    OnQueryChoice();
    OnSearch();
}

// The code passed to FillQuery: 0 for All, 1 for Today, 2 for Parameters, and -1 when no radio is
// checked.
int CTransactionPage::Radio() const
{
    if (m_ui->allRadio->isChecked())
        return 0;
    if (m_ui->todayRadio->isChecked())
        return 1;
    return m_ui->paramRadio->isChecked() ? 2 : -1;
}

void CTransactionPage::OnQueryChoice()
{
    // The groups only take input for a parameter search; their ticks and values stay as they were
    // while greyed.
    const bool parameters = Radio() == 2;
    m_ui->outboxGroup->setEnabled(parameters);
    m_ui->inboxGroup->setEnabled(parameters);
}

void CTransactionPage::EnableGroup(Direction direction)
{
    const bool outgoing = direction == Direction::Outgoing;
    // An unticked group leaves its pickers' enabled state as it is; ticking the group again emits
    // toggled, which brings them back through here.
    if (!(outgoing ? m_ui->outboxGroup : m_ui->inboxGroup)->isChecked())
        return; // the group keeps everything inside it off
    const bool from = (outgoing ? m_ui->outboxFromCheck : m_ui->inboxFromCheck)->isChecked();
    const bool to = (outgoing ? m_ui->outboxToCheck : m_ui->inboxToCheck)->isChecked();
    (outgoing ? m_ui->outboxFromDate : m_ui->inboxFromDate)->setEnabled(from);
    (outgoing ? m_ui->outboxFromTime : m_ui->inboxFromTime)->setEnabled(from);
    (outgoing ? m_ui->outboxToDate : m_ui->inboxToDate)->setEnabled(to);
    (outgoing ? m_ui->outboxToTime : m_ui->inboxToTime)->setEnabled(to);
}

void CTransactionPage::OnSearch()
{
    // Reads one direction's widgets into a QueryGroup; both directions have the same widgets under
    // an outbox or inbox prefix.
    const auto group = [this](Direction direction) {
        const bool outgoing = direction == Direction::Outgoing;
        QueryGroup g;
        g.ticked = (outgoing ? m_ui->outboxGroup : m_ui->inboxGroup)->isChecked();
        g.imsi = (outgoing ? m_ui->outboxIMSIEdit : m_ui->inboxIMSIEdit)->text();
        g.agent = (outgoing ? m_ui->originatorEdit : m_ui->routeToEdit)->text();
        // Chooses which filter the party edit stands for: 1 after TypeNumber (the typed number), 0
        // after PickRecipients (the references).
        g.useMobile = outgoing ? m_outboxUseMobile : m_inboxUseMobile;
        g.partyText = (outgoing ? m_ui->outboxPartyEdit : m_ui->inboxPartyEdit)->toPlainText();
        g.references = outgoing ? m_outboxRecipients : m_inboxSenders;
        g.fromEnabled = (outgoing ? m_ui->outboxFromCheck : m_ui->inboxFromCheck)->isChecked();
        g.toEnabled = (outgoing ? m_ui->outboxToCheck : m_ui->inboxToCheck)->isChecked();
        g.fromDate = (outgoing ? m_ui->outboxFromDate : m_ui->inboxFromDate)->date();
        g.fromTime = (outgoing ? m_ui->outboxFromTime : m_ui->inboxFromTime)->time();
        g.toDate = (outgoing ? m_ui->outboxToDate : m_ui->inboxToDate)->date();
        g.toTime = (outgoing ? m_ui->outboxToTime : m_ui->inboxToTime)->time();
        return g;
    };
    const int radio = Radio();
    // FillQuery writes into m_query, so this query stays until the next OnSearch rebuilds it.
    vexa::ui::messaging::FillQuery(m_query, radio, group(Direction::Outgoing),
                                   group(Direction::Incoming));
    // Only the All and Today searches remove the new-SMS tray icon; a parameter search leaves it.
    if (radio == 0 || radio == 1)
        CResourceHandler::GetInstance()->RemoveNewSMSTrayIcon();
    StartSearch(m_query);
}

void CTransactionPage::StartSearch(const CTransactionQuery &query)
{
    // Requests made during a search collapse into the latest one: with three requests while one
    // search runs, only the third runs afterwards.
    if (m_searching) {
        // The search running now is out of date: this one follows when it ends.
        m_searchAgain = true;
        m_nextQuery = query;
        return;
    }
    m_searching = true;
    // The query is captured by value because the caller's reference may not outlive the thread.
    // The queued call brings the result back to this object's GUI thread, the only place the
    // widgets may be touched.
    m_worker = std::thread([this, query] {
        SearchResult result = vexa::ui::messaging::RunSearch(query);
        QMetaObject::invokeMethod(
            this,
            [this, query, result = std::move(result)]() mutable {
                OnSearchDone(query, std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void CTransactionPage::OnSearchDone(const CTransactionQuery &query, SearchResult result)
{
    // Posting the result is the worker's last step, so this join returns quickly. It leaves
    // m_worker unjoinable before StartSearch assigns a new thread to it.
    m_worker.join();
    m_searching = false;
    // A result overtaken by a newer request is dropped unshown, and the lists keep their older
    // rows until the waiting query ends.
    if (m_searchAgain) {
        m_searchAgain = false;
        StartSearch(m_nextQuery);
        return;
    }
    m_shownQuery = query;
    m_shown = true;
    m_incomingResults = std::move(result.incoming);
    m_outgoingResults = std::move(result.outgoing);
    // The counts are taken before SetLines moves the line vectors out of result.
    m_ui->inboxCountLabel->setText(vexa::ui::messaging::CountsText(result.incomingLines));
    m_ui->outboxCountLabel->setText(vexa::ui::messaging::CountsText(result.outgoingLines));
    m_inboxModel->SetLines(std::move(result.incomingLines));
    m_outboxModel->SetLines(std::move(result.outgoingLines));
    // Widens a column to fit what it now shows, with ListWidths as the narrowest it may be.
    for (CSortListCtrl *list : {m_ui->inboxList, m_ui->outboxList})
        vexa::ui::FitColumnsToContents(list, ListWidths);
    Q_EMIT SearchFinished();
}

void CTransactionPage::OnGenerateReport()
{
    vexa::ui::messaging::ReportInput input;
    // The report covers the rows the lists show, but the party texts are taken from the edits as
    // they stand now.
    input.query = m_shownQuery;
    input.incoming = m_incomingResults;
    input.outgoing = m_outgoingResults;
    input.senderList = m_ui->inboxPartyEdit->toPlainText();
    input.recipientList = m_ui->outboxPartyEdit->toPlainText();
    CTransactionReportDlg report;
    report.SetInput(std::move(input));
    report.exec();
}

void CTransactionPage::OnInboxDblClk(const QModelIndex &index)
{
    OpenRecord(Direction::Incoming, index);
}

void CTransactionPage::OnOutboxDblClk(const QModelIndex &index)
{
    OpenRecord(Direction::Outgoing, index);
}

void CTransactionPage::OpenRecord(Direction direction, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The ID comes from the model's UserRole and the record is reread from the log. With no log,
    // the dialog shows a default-constructed record.
    const long id = index.data(Qt::UserRole).toLongLong();
    CTransactionQueryResult record;
    if (CTransactionManager *log = Log())
        log->GetRecord(id, record);
    // The same NameBook serves the contact lookup and the later RouteText call within this pass.
    NameBook names;
    QString name;
    // A contact named "Sales" with the number 12345 shows as "Sales (12345)"; a number with no
    // contact shows alone.
    const QString party = names.ContactName(record.UserID, name)
                              ? name + QStringLiteral(" (") + record.PhoneNum + QLatin1Char(')')
                              : record.PhoneNum;
    CTransactionDlg dialog;
    if (direction == Direction::Incoming)
        dialog.SetIncomingLabels();
    else
        dialog.SetOutgoingLabels();
    dialog.SetValues(party, vexa::ui::messaging::ListDate(record.DateTime),
                     vexa::ui::messaging::StatusText(record.Success != 0, record.Reason),
                     record.Message, record.IMSI,
                     vexa::ui::messaging::RouteText(direction, record.AgentID, names));
    // Only an accepted incoming record is routed again; an outgoing dialog ends here either way.
    if (dialog.exec() != QDialog::Accepted || direction != Direction::Incoming)
        return;
    // Approved: the message is routed to its agent again.
    JOB_HEADER header;
    header.InterfaceName = ExtInterfaceName::VexaServer;
    header.SubmitTime = vexa::platform::Clock::Now();
    header.JobType = AgentRouteJobType;
    AGENT_ROUTE_JOB job;
    job.AgentID = record.AgentID;
    job.Message = record.Message;
    job.PhoneNum = record.PhoneNum;
    // On a nonzero code the failure is shown and the record's success flag is left as it was.
    if (const int code = vexa::ui::SubmitUserJob(header, job); code != 0) {
        vexa::ui::ShowSendFailure(this, code, header.InterfaceName);
        return;
    }
    // The row is marked successful in the log only; the lists are not refreshed here.
    if (CTransactionManager *log = Log())
        log->SetSuccess(id, 1);
}

void CTransactionPage::OnListMenu(Direction direction, const QPoint &pos)
{
    CSortListCtrl *list = direction == Direction::Incoming ? m_ui->inboxList : m_ui->outboxList;
    const QModelIndex index = list->indexAt(pos);
    if (!index.isValid())
        return;
    CTransactionQueryResult record;
    if (CTransactionManager *log = Log())
        log->GetRecord(index.data(Qt::UserRole).toLongLong(), record);
    // The target is set before the menu opens because OnMenuCommand reads it. DateTime is set only
    // for the InBox, and it is read only by the appointment command, which only the InBox menu
    // offers.
    m_target.PhoneNum = record.PhoneNum;
    m_target.Message = record.Message;
    if (direction == Direction::Incoming)
        m_target.DateTime = record.DateTime;

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("transactionListMenu"));
    const bool incoming = direction == Direction::Incoming;
    if (incoming) {
        // Each action carries its MenuCommand number, which OnMenuCommand switches on.
        menu.addAction(QStringLiteral("Reply to Sender"))->setData(int(ReplyToSender));
        menu.addAction(QStringLiteral("Confirm/Cancel Appointment"))
            ->setData(int(ConfirmAppointment));
    } else
        menu.addAction(QStringLiteral("Resend to Recipients"))->setData(int(ResendCommand));
    menu.addAction(QStringLiteral("Forward message"))->setData(int(ForwardMessage));
    menu.addAction(incoming ? QStringLiteral("Sender Information in Address Book")
                            : QStringLiteral("Recipient information in Address Book"))
        ->setData(int(ShowInAddressBook));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Delete Records"))
        ->setData(int(incoming ? DeleteInbox : DeleteOutbox));
    // customContextMenuRequested on an item view gives viewport coordinates, the same ones indexAt
    // used. exec returns null when the menu is dismissed, so nothing runs then.
    if (const QAction *chosen = menu.exec(list->viewport()->mapToGlobal(pos)))
        OnMenuCommand(chosen->data().toInt());
}

void CTransactionPage::OnMenuCommand(int command)
{
    // Reply, Confirm and Forward act on the right-clicked row. Delete and Resend act on the whole
    // selection, which need not include that row.
    switch (command) {
    case ReplyToSender: {
        CReplySenderDlg reply;
        reply.SetReplyNumber(m_target.PhoneNum);
        reply.exec();
        break;
    }
    case ConfirmAppointment: {
        CConfirmApptDlg confirm(this);
        confirm.SetMobileNumber(m_target.PhoneNum);
        confirm.SetReceiveTime(m_target.DateTime);
        confirm.exec();
        break;
    }
    case ForwardMessage: {
        CSendSMSDlg forward;
        forward.SetMessage(m_target.Message);
        forward.exec();
        break;
    }
    case DeleteInbox:
        DeleteSelected(Direction::Incoming);
        break;
    case DeleteOutbox:
        DeleteSelected(Direction::Outgoing);
        break;
    case ResendCommand:
        ResendToRecipients();
        break;
    case ShowInAddressBook:
        ShowContactOfTarget();
        break;
    default:
        break;
    }
}

// selectedRows gives one index per fully selected row; the IDs come out in ascending order, so
// selected IDs 42 and 7 give {7, 42}.
std::vector<long> CTransactionPage::SelectedIDs(Direction direction) const
{
    const CSortListCtrl *list
        = direction == Direction::Incoming ? m_ui->inboxList : m_ui->outboxList;
    std::vector<long> ids;
    for (const QModelIndex &row : list->selectionModel()->selectedRows())
        ids.push_back(long(row.data(Qt::UserRole).toLongLong()));
    std::sort(ids.begin(), ids.end());
    return ids;
}

void CTransactionPage::DeleteSelected(Direction direction)
{
    const QString caption = QStringLiteral("Delete Transaction Records");
    // The password is asked for only when this access setting is 1; cancelling it shows the
    // warning and deletes nothing.
    if (CResourceHandler::GetInstance()->GetAccessControlDelTrans() == 1) {
        CPasswordDlg password;
        if (password.exec() != QDialog::Accepted) {
            QMessageBox::warning(this, QStringLiteral("No Access Rights"),
                                 QStringLiteral("You have no access rights to this function!"));
            return;
        }
    }
    if (QMessageBox::question(this, caption,
                              QStringLiteral("Are you sure to delete these records?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // An empty selection deletes nothing and shows no message, but the search below still runs.
    if (const std::vector<long> ids = SelectedIDs(direction); !ids.empty()) {
        CTransactionManager *log = Log();
        // Without a log, the delete is reported as DatabaseFailed.
        const int code = log ? log->DeleteRecords(ids) : int(CTransactionManager::DatabaseFailed);
        if (code == 0)
            QMessageBox::information(this, caption, QStringLiteral("Transaction records deleted!"));
        else
            QMessageBox::warning(this, caption,
                                 QStringLiteral("The transaction records could not be deleted "
                                                "(error %1).")
                                     .arg(code));
    }
    // The search is rebuilt from the form as it stands now, not from the shown query.
    OnSearch();
}

void CTransactionPage::ResendToRecipients()
{
    // numbers starts empty and stays so without a log; the dialog receives the numbers of the
    // selected OutBox rows as one string.
    QString numbers;
    if (CTransactionManager *log = Log())
        log->GetPhoneNumbers(SelectedIDs(Direction::Outgoing), numbers);
    CReplySenderDlg resend;
    resend.SetReplyNumber(numbers);
    resend.exec();
}

void CTransactionPage::ShowContactOfTarget()
{
    long userID = 0;
    CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager();
    // The address book is searched by the target's phone number; with no manager or no match, an
    // information box is shown instead.
    if (!addressBook || !addressBook->FindUserIDByMobile(userID, m_target.PhoneNum)) {
        QMessageBox::information(
            this, QStringLiteral("No Information"),
            QStringLiteral("No information on Sender/Recipient in Address Book!"));
        return;
    }
    // The address book page is looked up among the main sheet's children; with no sheet or no such
    // page, nothing happens.
    if (auto *page = m_pSheet ? m_pSheet->findChild<CAddressBookPage *>() : nullptr)
        page->ShowContact(userID);
}

void CTransactionPage::PickRecipients(Direction direction, bool advanced)
{
    // The simple picker starts from the current references, while the advanced picker starts
    // empty; a cancelled picker leaves everything unchanged.
    std::vector<CRecipient> &references
        = direction == Direction::Outgoing ? m_outboxRecipients : m_inboxSenders;
    std::vector<CRecipient> chosen;
    if (advanced) {
        CAdvSelectDlg picker;
        if (picker.exec() != QDialog::Accepted)
            return;
        chosen = picker.m_results;
    } else {
        CRecipientDlg picker;
        picker.SetRecipients(references);
        if (picker.exec() != QDialog::Accepted)
            return;
        chosen = picker.m_recipients;
    }
    // New references switch the filter back from a typed number to the references, and the edit
    // shows them as text.
    references = std::move(chosen);
    (direction == Direction::Outgoing ? m_outboxUseMobile : m_inboxUseMobile) = 0;
    (direction == Direction::Outgoing ? m_ui->outboxPartyEdit : m_ui->inboxPartyEdit)
        ->setPlainText(vexa::ui::RecipientText(references));
}

void CTransactionPage::TypeNumber(Direction direction)
{
    // Setting the flag to 1 makes the next search filter by the typed number shown in the edit.
    CEnterMobileDlg number;
    if (number.exec() != QDialog::Accepted)
        return;
    // The references stay, unused while the typed number is the filter.
    (direction == Direction::Outgoing ? m_outboxUseMobile : m_inboxUseMobile) = 1;
    (direction == Direction::Outgoing ? m_ui->outboxPartyEdit : m_ui->inboxPartyEdit)
        ->setPlainText(number.m_strMobile);
}

// Each of these six slots sends its button to PickRecipients (simple or advanced) or to TypeNumber
// for its direction.
void CTransactionPage::OnToRecipients()
{
    PickRecipients(Direction::Outgoing, false);
}

void CTransactionPage::OnOutboxAdvanced()
{
    PickRecipients(Direction::Outgoing, true);
}

void CTransactionPage::OnOutboxMobile()
{
    TypeNumber(Direction::Outgoing);
}

void CTransactionPage::OnFromSender()
{
    PickRecipients(Direction::Incoming, false);
}

void CTransactionPage::OnInboxAdvanced()
{
    PickRecipients(Direction::Incoming, true);
}

void CTransactionPage::OnInboxMobile()
{
    TypeNumber(Direction::Incoming);
}

bool CTransactionPage::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key in either list deletes that list's selection and is consumed; every other
    // event goes on to QWidget.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (watched == m_ui->inboxList) {
            DeleteSelected(Direction::Incoming);
            return true;
        }
        if (watched == m_ui->outboxList) {
            DeleteSelected(Direction::Outgoing);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
