/*
 * Shows a campaign's voters and draws a chosen number of distinct winners from them at random,
 * then saves the winners as a text report or sends them one SMS. SetParticipants,
 * SetIgnoreDuplicates and SetCampaignName must be called before the dialog is first shown, because
 * the participant list is built only once, on that first show. OnSelect keeps the draw in
 * m_winners and in the winner list's model. SaveReport and SendSMSToWinners both read m_winners,
 * so they act on the last draw, and on no winners before any draw. The draw itself is the static
 * DrawPlaces, which takes its random source as a parameter.
 */
#include "selectwinnerdlg.h"

#include "arsui.h"
#include "core/delimitedtext.h"
#include "platform/clock.h"
#include "platform/filereplace.h"
#include "platform/random.h"
#include "ruleeditorrules.h"
#include "tools/toolstexts.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/sortlistctrl.h"
#include "ui/widgets/sortlistproxy.h"
#include "ui_selectwinnerdlg.h"
#include "votersms.h"
#include "votetally.h"

#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <numeric>

namespace votes = vexa::ui::votes;

CSelectWinnerDlg::CSelectWinnerDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSelectWinnerDlg>())
{
    m_ui->setupUi(this);
    vexa::ui::SetControlID(m_ui->counterLabel, CExtEdit::DefaultCounterID);
    // Only digits can be typed, so the count can never be negative. An empty or overlong entry
    // still reaches OnSelect, where toInt returns 0 and is refused.
    m_ui->winnerCountEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), m_ui->winnerCountEdit));
    m_ui->numberList->setModel(&m_numberModel);
    // The participant list is read-only; it only shows who can win.
    m_ui->numberList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->winnerList->setModel(&m_winnerModel);
    connect(m_ui->pickButton, &QPushButton::clicked, this, &CSelectWinnerDlg::OnSelect);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &CSelectWinnerDlg::SaveReport);
    connect(m_ui->sendButton, &QPushButton::clicked, this, &CSelectWinnerDlg::SendSMSToWinners);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CSelectWinnerDlg::reject);
}

CSelectWinnerDlg::~CSelectWinnerDlg() = default;

CSortListCtrl *CSelectWinnerDlg::WinnerList() const
{
    return m_ui->winnerList;
}

void CSelectWinnerDlg::showEvent(QShowEvent *event)
{
    // The set-up runs on the first show rather than in the constructor, so the setters called
    // between construction and exec are already in effect. Later shows do not reload the list.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSelectWinnerDlg::OnInitDialog()
{
    for (CShadeButton *button :
         {m_ui->pickButton, m_ui->saveButton, m_ui->sendButton, m_ui->closeButton})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    m_winnerModel.setHorizontalHeaderLabels(
        {QStringLiteral("Position"), QStringLiteral("Mobile Number")});
    m_ui->winnerList->setColumnWidth(0, 100);
    m_ui->winnerList->setColumnWidth(1, 170);
    // Marks the position column to sort as a number, so position 10 comes after 9.
    m_ui->winnerList->ColumnType[0] = vexa::ui::SortAsNumber;
    m_ui->winnerList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette colours = m_ui->winnerList->palette();
    colours.setColor(QPalette::Base, QColor(250, 254, 175));
    m_ui->winnerList->setPalette(colours);
    // Enables the same message tags as the send-to-all dialog.
    for (int tag : {1, 2, 10, 11, 12, 13, 14})
        m_ui->messageEdit->EnableMsgTag(tag, 1);
    votes::FillSendChoices(m_ui->messageTypeCombo, m_ui->priorityCombo);
    LoadParticipants();
    m_ui->ignoreSubscriptionCheck->setChecked(false);
    // The count starts at 0, so picking before typing a count is refused.
    m_ui->winnerCountEdit->setText(QStringLiteral("0"));
}

void CSelectWinnerDlg::LoadParticipants()
{
    // When duplicates are ignored, each number is listed once; otherwise every vote is listed,
    // repeats included.
    m_shown = m_bIgnoreDuplicates ? votes::DistinctNumbers(m_participants) : m_participants;
    QStringList sorted;
    sorted.reserve(m_shown.size());
    // SortedOrder gives indexes into m_shown. Only the displayed copy is sorted; m_shown keeps the
    // order handed in, and OnSelect draws from that order.
    for (int index : vexa::ui::ruleeditor::SortedOrder(m_shown))
        sorted << m_shown[index];
    m_numberModel.setStringList(sorted);
}

std::vector<int> CSelectWinnerDlg::DrawPlaces(int poolSize, int count,
                                              vexa::platform::IRandom &random)
{
    // The first count steps of a Fisher-Yates shuffle: each step takes one of the places not yet
    // drawn, every one equally likely.
    std::vector<int> places(size_t(std::max(0, poolSize)));
    std::iota(places.begin(), places.end(), 0);
    // A count above poolSize is cut to poolSize, and a negative count becomes 0.
    count = std::clamp(count, 0, poolSize);
    for (int k = 0; k < count; ++k) {
        // Slots before k already hold drawn places, so pick is always at or after k. Example: with
        // poolSize 5, if Bounded(5) gives 3, places becomes [3,1,2,0,4]; if Bounded(4) then gives
        // 2, pick is 3 and places becomes [3,0,2,1,4].
        const int pick = k + int(random.Bounded(quint32(poolSize - k)));
        std::swap(places[size_t(k)], places[size_t(pick)]);
    }
    // Keeps only the drawn places, in draw order; in the example that is {3,0}.
    places.resize(size_t(count));
    return places;
}

void CSelectWinnerDlg::OnSelect()
{
    // toInt returns 0 for an empty or unparsable entry, and the check below catches it.
    const int wanted = m_ui->winnerCountEdit->text().toInt();
    if (wanted < 1) {
        QMessageBox::warning(this, QStringLiteral("Invalid Number of Winners"),
                             QStringLiteral("Number of Winners should be greater than zero."));
        return;
    }
    // A number wins at most once, whether or not repeated votes are shown.
    const QStringList pool = votes::DistinctNumbers(m_shown);
    // The check counts distinct numbers. For example, 5 shown votes from 3 numbers cannot give 4
    // winners.
    if (pool.size() < wanted) {
        QMessageBox::warning(this, QStringLiteral("Not enough Participants"),
                             QStringLiteral("Not enough participants to choose the winners!"));
        return;
    }
    // The previous draw is dropped only after both checks pass, so a refused pick keeps the
    // earlier winners.
    m_winners.clear();
    long position = 0;
    for (int place : DrawPlaces(int(pool.size()), wanted, vexa::platform::Random::Get()))
        m_winners.emplace_back(++position, pool[place]);
    // Clears the rows but keeps the column headers set in OnInitDialog.
    m_winnerModel.removeRows(0, m_winnerModel.rowCount());
    for (const CWinner &winner : m_winners) {
        auto *positionItem = new QStandardItem(QString::number(winner.Position));
        // Stores the position as a number as well as text.
        positionItem->setData(qint64(winner.Position), Qt::UserRole);
        m_winnerModel.appendRow({positionItem, new QStandardItem(winner.MobileNumber)});
    }
}

QStringList CSelectWinnerDlg::ReportLines(const QString &campaignName, const QDateTime &generated,
                                          std::vector<CWinner> winners)
{
    QStringList lines{
        QString(59, QLatin1Char('*')),
        QStringLiteral("* Vexa SMS Vote/Contest/Survey Winner Selection Report"),
        QStringLiteral("*"),
        QStringLiteral("* Generation Date: ")
            + vexa::tools::EnglishDate(generated, QStringLiteral("dd/MM/yyyy HH:mm:ss")),
        QStringLiteral("* Campaign Name : ") + campaignName,
        QString(59, QLatin1Char('*')),
        QString(),
        QStringLiteral("WINNERS"),
        QString(9, QLatin1Char('-'))};
    // winners is taken by value, so sorting it leaves the caller's vector alone. The sort is
    // stable, so winners that compare equal keep their order.
    std::stable_sort(winners.begin(), winners.end());
    for (const CWinner &winner : winners)
        lines << QStringLiteral("%1\t%2").arg(winner.Position).arg(winner.MobileNumber);
    return lines;
}

void CSelectWinnerDlg::SaveReport()
{
    const QString path = vexa::ui::arsui::ChooseFileToSave(
        this, {QStringLiteral("Text Document Files (*.txt)"), QStringLiteral("All Files (*)")},
        QStringLiteral("txt"));
    // An empty path means the user cancelled the file chooser.
    if (path.isEmpty())
        return;
    const QString caption = QStringLiteral("Winner Selection Report Generation");
    QString error;
    // With no winners drawn, the file still gets the header lines. On failure, error holds the
    // text shown to the user.
    if (!vexa::platform::ReplaceFileContents(
            path,
            vexa::core::delimited::EncodeRows(
                ReportLines(m_campaignName, vexa::platform::Clock::Now(), m_winners)),
            {}, &error)) {
        QMessageBox::warning(this, caption, error);
        return;
    }
    QMessageBox::information(this, caption,
                             QStringLiteral("Winner Selection Report generated successfully!"));
}

void CSelectWinnerDlg::SendSMSToWinners()
{
    const QString message = m_ui->messageEdit->toPlainText();
    const int messageType = m_ui->messageTypeCombo->currentIndex();
    const int priority = m_ui->priorityCombo->currentIndex();
    // CheckSend returns a refusal (caption and text) for a failed check, including the no-winners
    // case given here. It runs before any number is gathered.
    if (const auto refused = votes::CheckSend(
            message, !m_winners.empty(),
            {QStringLiteral("There are no valid winners!"), QStringLiteral("No valid winners")},
            messageType, priority)) {
        QMessageBox::warning(this, refused->caption, refused->text);
        return;
    }
    QStringList numbers;
    for (const CWinner &winner : m_winners)
        numbers << winner.MobileNumber;
    const bool ignoreSubscription = m_ui->ignoreSubscriptionCheck->isChecked();
    // The user can stop here after being shown the subscription check.
    if (!vexa::ui::ConfirmSubscribedRecipients(this, numbers, ignoreSubscription))
        return;
    // A nonzero code means the submit failed. The dialog stays open after both failure and
    // success, so the same winners can be messaged again.
    if (const int code
        = votes::SubmitSms(message, messageType, priority, ignoreSubscription, numbers)) {
        votes::ShowSendFailure(this, code, messageType);
        return;
    }
    QMessageBox::information(this, QStringLiteral("Message sent"),
                             QStringLiteral("Message sent successfully!"));
}
