/*
 * Shows how the recipients of one appointment answered it and lets the user act on those answers.
 * FillResponseList runs on the first show and after each recorded answer. It loads the appointment
 * from the appointment-book manager, builds rows with BuildResponseList and fills the list model.
 * It also counts the three kinds of answer and redraws the pie from those counts. A right click
 * stores the row's number in m_chosenNumber, which the menu's reply and record actions then use.
 * WriteReport reads the appointment again and writes a page from the counts, a captured picture of
 * the chart and the rows in the list's current order.
 */
#include "responsedlg.h"

#include "apptlist.h"
#include "pageforms.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/htmlwriter.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "scheduling/apptbkmanager.h"
#include "ui/addressbook/addressbookui.h"
#include "ui/messaging/replysenderdlg.h"
#include "ui/widgets/bitmapfile.h"
#include "ui/widgets/nschartctrl.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/sortlistctrl.h"
#include "ui/widgets/sortlistproxy.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Column positions shared by the model cells and the list's per-column sort types.
enum Column
{
    From,
    Mobile,
    Received,
    Answer
};

CBaseAddrBkManager *AddressBook()
{
    return CResourceHandler::GetInstance()->GetAddressBookManager();
}

// The address-book user ID for a number; it starts at 0 and stays 0 when there is no address book.
long ContactOf(const QString &mobile)
{
    long userID = 0;
    if (CBaseAddrBkManager *addressBook = AddressBook())
        addressBook->FindUserIDByMobile(userID, mobile);
    return userID;
}

// Month names are always English, whatever the system locale; a row with no answer has an invalid
// time and gets an empty cell.
QString ReceivedText(const QDateTime &received)
{
    return received.isValid() ? QLocale(QLocale::English)
                                    .toString(received, QStringLiteral("MMMM dd, yyyy HH:mm:ss"))
                              : QString();
}

} // namespace

CResponseDlg::CResponseDlg(QWidget *parent)
    : QDialog(parent), m_list(new CSortListCtrl(this)), m_model(new QStandardItemModel(0, 4, this)),
      m_chart(new CNSChartCtrl(this))
{
    setWindowTitle(QStringLiteral("Response from Appointment Recipients"));
    m_list->setObjectName(QStringLiteral("responseList"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_model->setHorizontalHeaderLabels({QStringLiteral("From"), QStringLiteral("Mobile Number"),
                                        QStringLiteral("Received"), QStringLiteral("Response")});
    m_list->setModel(m_model);
    // The Received column sorts by the QDateTime stored under SortValueRole in FillResponseList,
    // not by its month-name text, which would sort alphabetically.
    m_list->ColumnType[Received] = vexa::ui::SortAsDateTime;
    const int widths[] = {125, 105, 160, 70};
    for (int i = 0; i < 4; ++i)
        m_list->setColumnWidth(i, widths[i]);
    QPalette colours = m_list->palette();
    colours.setColor(QPalette::Base, QColor(250, 254, 175));
    m_list->setPalette(colours);
    m_chart->setObjectName(QStringLiteral("chart"));
    m_chart->SetColorScheme(2);
    m_chart->SetTitle(QStringLiteral("Response Distribution"));
    m_chart->SetChartType(CNSChartCtrl::Pie);
    m_chart->setMinimumSize(300, 240);

    auto *save = new CShadeButton(QStringLiteral("Save Response\n to HTML"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto *close = new CShadeButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (CShadeButton *button : {save, close}) {
        vexa::ui::StyleShadeButton(button);
        buttons->addWidget(button);
    }
    auto *body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addWidget(m_chart);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(820, 380);

    connect(save, &QPushButton::clicked, this, &CResponseDlg::GenerateHtmlReport);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The menu runs modally here, so the m_chosenNumber set by CreateReplyMenu is still the
    // clicked row's number when an action fires; a click on empty space gets no menu.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
        if (std::unique_ptr<QMenu> menu = CreateReplyMenu(m_list->indexAt(point)))
            menu->exec(m_list->viewport()->mapToGlobal(point));
    });
}

CResponseDlg::~CResponseDlg() = default;

void CResponseDlg::showEvent(QShowEvent *event)
{
    // The list is filled on the first show only, so SetApptID must be called before the dialog is
    // shown; later shows keep the rows, and RecordResponse refreshes them itself.
    if (!m_initialised) {
        m_initialised = true;
        FillResponseList();
    }
    QDialog::showEvent(event);
}

void CResponseDlg::BuildResponseList(const CApptItem &appt, std::vector<CApptResponseItem> &rows)
{
    CBaseAddrBkManager *addressBook = AddressBook();
    std::vector<QString> mobiles;
    for (const CRecipient &recipient : appt.Recipients) {
        // Without an address book no recipient can be resolved to a number, so the rows are only
        // the stored answers.
        if (!addressBook)
            break;
        // A group adds every member's number; a contact whose number cannot be found adds nothing.
        if (recipient.RecipientType == CRecipient::Group) {
            std::vector<QString> members;
            addressBook->GetGroupMobiles(recipient.RecipientID, members);
            mobiles.insert(mobiles.end(), members.begin(), members.end());
        } else if (recipient.RecipientType == CRecipient::Contact) {
            QString mobile;
            if (addressBook->GetMobileByUserID(recipient.RecipientID, mobile))
                mobiles.push_back(mobile);
        }
    }
    rows = appt.Responses;
    // Rows appended in this loop are searched too, so a number reached twice, say as a contact and
    // as a group member, gets one No Response row.
    for (const QString &mobile : mobiles) {
        const bool known
            = std::any_of(rows.begin(), rows.end(), [&mobile](const CApptResponseItem &row) {
                  return CBaseAddrBkManager::IsSameMobile(row.SenderNumber, mobile);
              });
        if (known)
            continue;
        CApptResponseItem row;
        row.SenderNumber = mobile;
        row.SenderID = ContactOf(mobile);
        // The invalid time marks the row as unanswered and shows as an empty Received cell.
        row.RcvDate = QDateTime();
        row.Response = CApptResponseItem::NoResponse;
        rows.push_back(row);
    }
}

void CResponseDlg::FillResponseList()
{
    // Counts and rows restart from zero; when the appointment cannot be read, the list and the pie
    // are both empty.
    m_confirm = m_cancel = m_noResponse = 0;
    CApptItem appt;
    m_rows.clear();
    if (CApptBkManager *manager = vexa::ui::ApptBooks();
        manager && manager->GetAppointment(m_apptID, appt))
        BuildResponseList(appt, m_rows);
    m_model->removeRows(0, m_model->rowCount());
    CBaseAddrBkManager *addressBook = AddressBook();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const CApptResponseItem &row = m_rows[i];
        QString name;
        if (!addressBook || !addressBook->GetNameByUserID(row.SenderID, name))
            name = QStringLiteral("Incógnita");
        QString answer;
        switch (row.Response) {
        case CApptResponseItem::NoResponse:
            answer = QStringLiteral("No Response");
            ++m_noResponse;
            break;
        case CApptResponseItem::Cancel:
            answer = QStringLiteral("Cancel");
            ++m_cancel;
            break;
        case CApptResponseItem::Confirm:
            answer = QStringLiteral("Confirm");
            ++m_confirm;
            break;
        }
        QList<QStandardItem *> cells{new QStandardItem(name), new QStandardItem(row.SenderNumber),
                                     new QStandardItem(ReceivedText(row.RcvDate)),
                                     new QStandardItem(answer)};
        // Each row keeps its index into m_rows in the From cell, so a row can be matched to its
        // data after the list is sorted.
        cells[From]->setData(int(i), Qt::UserRole);
        cells[Received]->setData(row.RcvDate, vexa::ui::SortValueRole);
        m_model->appendRow(cells);
    }
    UpdateChart();
}

void CResponseDlg::UpdateChart()
{
    // The pie is rebuilt from the three counts of the last fill, always in the order confirm,
    // cancel, no response.
    m_chart->ResetChart();
    m_chart->AddValue(double(m_confirm), QStringLiteral("Confirm"));
    m_chart->AddValue(double(m_cancel), QStringLiteral("Cancel"));
    m_chart->AddValue(double(m_noResponse), QStringLiteral("No Resp"));
}

std::unique_ptr<QMenu> CResponseDlg::CreateReplyMenu(const QModelIndex &viewIndex)
{
    if (!viewIndex.isValid())
        return nullptr;
    // The number is read from the list's own model at the row the view reported, so it is the row
    // shown under the pointer even after sorting.
    m_chosenNumber = m_list->model()->index(viewIndex.row(), Mobile).data().toString();
    auto menu = std::make_unique<QMenu>(this);
    connect(menu->addAction(QStringLiteral("Reply to Sender")), &QAction::triggered, this,
            &CResponseDlg::OnReplyToSender);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Confirm Appointment")), &QAction::triggered, this,
            [this] { RecordResponse(true); });
    connect(menu->addAction(QStringLiteral("Cancel Appointment")), &QAction::triggered, this,
            [this] { RecordResponse(false); });
    return menu;
}

void CResponseDlg::OnReplyToSender()
{
    CReplySenderDlg reply(this);
    reply.SetReplyNumber(m_chosenNumber);
    reply.exec();
}

// Records an answer for the chosen number as if it had arrived now, then refills. Once the manager
// stores it, the row, the counts and the pie change at once; for example, a confirmed No Response
// row moves one count from no response to confirm.
void CResponseDlg::RecordResponse(bool confirm)
{
    CApptResponseItem reply;
    reply.SenderNumber = m_chosenNumber;
    reply.RcvDate = vexa::platform::Clock::Now();
    reply.Response = confirm ? CApptResponseItem::Confirm : CApptResponseItem::Cancel;
    reply.SenderID = ContactOf(m_chosenNumber);
    if (CApptBkManager *manager = vexa::ui::ApptBooks())
        manager->StoreResponses(reply, {m_apptID});
    FillResponseList();
}

void CResponseDlg::GenerateHtmlReport()
{
    const QString path = vexa::ui::ChooseFile(
        this, QStringLiteral("Save As"), QStringLiteral("responseFileDialog"),
        {QStringLiteral("HTML Files (*.html)"), QStringLiteral("All Files (*)")}, true,
        QStringLiteral("html"));
    // An empty path means the file dialog was cancelled; a failed write also ends here, with no
    // message.
    if (path.isEmpty() || !WriteReport(path))
        return;
    QMessageBox::information(this, QStringLiteral("Appointment Response Report Generation"),
                             QStringLiteral("Appointment Response Report generated successfully!"));
}

bool CResponseDlg::WriteReport(const QString &path)
{
    CApptItem appt;
    if (CApptBkManager *manager = vexa::ui::ApptBooks())
        manager->GetAppointment(m_apptID, appt);
    const QFileInfo target(path);
    // For a chosen report.html the picture goes to report.jpg in the same folder, and the page
    // refers to it by the bare name, so the two can be moved together.
    const QString picturePath
        = target.dir().filePath(target.completeBaseName() + QStringLiteral(".jpg"));
    const QString pictureRef = target.completeBaseName() + QStringLiteral(".jpg");

    CHtmlWriter html(path, QStringLiteral("Vexa Appointment Response"), QStringLiteral("#FFFF99"),
                     QStringLiteral("#0000FF"));
    if (!html.BeginDocument())
        return false;
    const QString blue = QStringLiteral("#0000FF");
    const QLocale english(QLocale::English);
    html.WriteText(QStringLiteral("Vexa Appointment Response"), blue, 6, QString(), 0, 0, 1);
    html.WriteLineBreak();
    html.WriteText(
        QStringLiteral("Generation Date: ")
            + vexa::platform::Clock::Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
        blue, 5, QString(), 0, 0, 0);
    html.WriteText(QStringLiteral("Appointment Name : ") + appt.ApptName, blue, 5, QString(), 0, 0,
                   0);
    html.WriteText(
        QStringLiteral("Appointment Date/Time : ")
            + english.toString(QDateTime(appt.ApptDate(), QTime(appt.StartHour, appt.StartMinute)),
                               QStringLiteral("MMMM dd, yyyy HH:mm")),
        blue, 5, QString(), 0, 0, 0);
    html.WriteText(QStringLiteral("Subject : ") + appt.Subject, blue, 5, QString(), 0, 0, 0);

    // The chart goes through a temporary file that is gone once the picture lies beside the page.
    QTemporaryDir scratch;
    const QString captured = scratch.filePath(QStringLiteral("graph.jpg"));
    CBitmapFile picture;
    if (scratch.isValid() && picture.CaptureRectToFile(captured, m_chart, 1)) {
        // QFile::copy does not overwrite an existing file, so an older picture of the same name is
        // removed first; when the capture fails, nothing is removed or copied.
        QFile::remove(picturePath);
        QFile::copy(captured, picturePath);
    }

    // The counts come from the last fill, so the summary matches the pie that was captured.
    const QString summary = QStringLiteral("Summary Information : \r\n\r\nConfirm - %1\r\nCancel - "
                                           "%2\r\nNo Response - %3")
                                .arg(m_confirm)
                                .arg(m_cancel)
                                .arg(m_noResponse);
    const QString standard = QStringLiteral("default");
    html.WriteLineBreak();
    html.BeginTable(1, 70);
    html.BeginRow();
    html.WriteCell(pictureRef, 46, QString(), 0, 0, 0, 1, standard, standard);
    html.WriteCell(summary, 54, QString(), 1, 0, 0, 0, QStringLiteral("top"), standard);
    html.EndRow();
    html.EndTable();
    html.WriteLineBreak();
    html.WriteText(QStringLiteral("Detailed Information"), blue, 5, QString(), 0, 0, 1);
    html.WriteLineBreak();
    html.BeginTable(1, 100);
    html.BeginRow();
    const QString red = QStringLiteral("#FF0000");
    const std::pair<const char *, int> heads[]
        = {{"From", 30}, {"Mobile Number", 30}, {"Received", 30}, {"Reponse", 10}};
    for (const auto &[head, width] : heads)
        html.WriteCell(QLatin1String(head), width, red, 1, 0, 0, 0, standard, standard);
    html.EndRow();
    const QAbstractItemModel *shown = m_list->model(); // in the order the list shows
    for (int row = 0; row < shown->rowCount(); ++row) {
        html.BeginRow();
        // Each detail cell takes the width given to its heading above.
        for (int column = 0; column < 4; ++column)
            html.WriteCell(shown->index(row, column).data().toString(), heads[column].second,
                           QString(), 0, 0, 0, 0, standard, standard);
        html.EndRow();
    }
    html.EndTable();
    html.EndDocument();
    // Also false when the writer reports any error after the page was begun, so the success
    // message shows only for a complete write.
    return html.WriteError().isEmpty();
}
