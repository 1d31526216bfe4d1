/*
 * Lays out one logged transaction as pairs of a label and a read-only value in a grid. The label
 * words come later from SetIncomingLabels or SetOutgoingLabels, and the values from SetValues. The
 * Row order drives the grid rows, the object names and the value widgets together. APPROVE is
 * wired to accept and OK to reject, and showEvent hides APPROVE on every show.
 */
#include "transactiondlg.h"

#include "ui/widgets/shadebutton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace {

// Label rows: party, date-time, status, terminal, route, message.
enum Row
{
    // These values double as grid rows and as indexes into names, values and m_labels, so their
    // order must match those arrays.
    PartyRow,
    DateTimeRow,
    StatusRow,
    TerminalRow,
    RouteRow,
    MessageRow
};

QLineEdit *ValueBox(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

} // namespace

CTransactionDlg::CTransactionDlg(QWidget *parent)
    : QDialog(parent), m_party(ValueBox(QStringLiteral("partyEdit"), this)),
      m_dateTime(ValueBox(QStringLiteral("dateTimeEdit"), this)),
      m_status(ValueBox(QStringLiteral("statusEdit"), this)),
      m_terminal(ValueBox(QStringLiteral("terminalEdit"), this)),
      m_route(ValueBox(QStringLiteral("routeEdit"), this)), m_message(new QPlainTextEdit(this)),
      m_approve(new CShadeButton(QStringLiteral("APPROVE"), this)),
      m_ok(new CShadeButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Transaction Record"));
    m_message->setObjectName(QStringLiteral("messageEdit"));
    m_message->setReadOnly(true);
    m_approve->setObjectName(QStringLiteral("approveButton"));
    // Keeps APPROVE from becoming the default button when it has focus, so Enter keeps pressing
    // OK.
    m_approve->setAutoDefault(false);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);

    static const char *const names[] = {"partyLabel",    "dateTimeLabel", "statusLabel",
                                        "terminalLabel", "routeLabel",    "messageLabel"};
    auto *grid = new QGridLayout(this);
    QWidget *const values[] = {m_party, m_dateTime, m_status, m_terminal, m_route, m_message};
    // Labels start empty; their text comes only from SetLabels.
    for (int row = PartyRow; row <= MessageRow; ++row) {
        m_labels[size_t(row)] = new QLabel(this);
        m_labels[size_t(row)]->setObjectName(QLatin1String(names[row]));
        grid->addWidget(m_labels[size_t(row)], row, 0, Qt::AlignTop);
        grid->addWidget(values[row], row, 1);
    }
    grid->setRowStretch(MessageRow, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_approve);
    buttons->addWidget(m_ok);
    // The button row sits below the message and spans both columns, while only the message row
    // takes extra height.
    grid->addLayout(buttons, MessageRow + 1, 0, 1, 2);
    resize(380, 380);

    connect(m_approve, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::reject);
}

void CTransactionDlg::SetLabels(const std::array<const char *, 6> &texts)
{
    // The texts are read as Latin-1 and go to the labels in Row order.
    for (size_t i = 0; i < texts.size(); ++i)
        m_labels[i]->setText(QString::fromLatin1(texts[i]));
}

void CTransactionDlg::SetIncomingLabels()
{
    SetLabels({"From : ", "Received : ", "Status : ", "Terminal : ", "Route To : ", "Message : "});
}

void CTransactionDlg::SetOutgoingLabels()
{
    SetLabels({"To : ", "Sent : ", "Status : ", "Terminal : ", "Originator : ", "Message : "});
}

// Mind the argument order: the message comes before the terminal and the route.
void CTransactionDlg::SetValues(const QString &party, const QString &dateTime,
                                const QString &status, const QString &message,
                                const QString &terminal, const QString &route)
{
    m_party->setText(party);
    m_dateTime->setText(dateTime);
    m_status->setText(status);
    // The dialog widens for a failure reason up to a bound; a longer one shows from its start,
    // and the whole of it is in the tooltip.
    constexpr int WidestStatus = 520;
    // The box asks for its text width plus 16 px, up to WidestStatus: a 300 px reason asks for
    // 316, and a 600 px one is held to 520.
    const int wanted = m_status->fontMetrics().horizontalAdvance(status) + 16;
    m_status->setMinimumWidth(std::min(wanted, WidestStatus));
    m_status->setCursorPosition(0);
    m_status->setToolTip(status);
    m_message->setPlainText(message);
    m_terminal->setText(terminal);
    m_route->setText(route);
}

void CTransactionDlg::showEvent(QShowEvent *event)
{
    // Shades are applied again on each show, and APPROVE is hidden each time, even if a caller
    // showed it before.
    for (CShadeButton *button : {m_approve, m_ok})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);
    m_approve->hide();
    QDialog::showEvent(event);
}
