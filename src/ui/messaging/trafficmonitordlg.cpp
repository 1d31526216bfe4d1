/*
 * Shows, for each modem of the interface manager, the numbers queued on it, plus a panel about one
 * chosen modem. The constructor reads the modem count once, builds a fixed grid of ShownRows rows
 * by that many columns, and fills it through Refresh. After that, the timer and the modem list
 * call Refresh again, while Pause and Resume act on the listed modem. Every read goes through
 * Interfaces(), and a null manager leaves the view blank instead of failing.
 */
#include "trafficmonitordlg.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/extinterface.h"
#include "eim/gsmterminalinfo.h"
#include "eim/permonthquotaterminal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QColor HeaderColour(124, 124, 124);
const QColor CellColour(138, 146, 196);
const QColor GridBackground(190, 197, 135);
constexpr int ColumnWidth = 150;

// Looked up anew on each call. It may return null, and every caller here checks for that before
// use.
CEIManager *Interfaces()
{
    return CResourceHandler::GetInstance()->GetEIManager();
}

QLabel *PanelText(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    return label;
}

} // namespace

CTrafficMonitorDlg::CTrafficMonitorDlg(QWidget *parent)
    : QDialog(parent), m_modems(new QComboBox(this)), m_grid(new QTableView(this)),
      m_model(new QStandardItemModel(this)), m_imsi(PanelText(QStringLiteral("imsiText"), this)),
      m_port(PanelText(QStringLiteral("portText"), this)),
      m_status(PanelText(QStringLiteral("statusText"), this)),
      m_queueLength(PanelText(QStringLiteral("queueLengthText"), this)),
      m_pause(new QPushButton(QStringLiteral("Pause"), this)),
      m_resume(new QPushButton(QStringLiteral("Resume"), this))
{
    setWindowTitle(QStringLiteral("Real-time traffic monitor"));
    m_modems->setObjectName(QStringLiteral("modemList"));
    m_grid->setObjectName(QStringLiteral("trafficGrid"));
    m_pause->setObjectName(QStringLiteral("pauseButton"));
    m_resume->setObjectName(QStringLiteral("resumeButton"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pause, &QPushButton::clicked, this, &CTrafficMonitorDlg::OnPause);
    connect(m_resume, &QPushButton::clicked, this, &CTrafficMonitorDlg::OnResume);

    auto *panel = new QGroupBox(QStringLiteral("Modem"), this);
    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("Modem Index :"), m_modems);
    form->addRow(m_imsi);
    form->addRow(m_port);
    form->addRow(m_status);
    form->addRow(m_queueLength);
    auto *controls = new QHBoxLayout;
    controls->addWidget(m_pause);
    controls->addWidget(m_resume);
    form->addRow(controls);
    auto *side = new QVBoxLayout;
    side->addWidget(panel);
    side->addStretch();
    side->addWidget(ok);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(m_grid, 1);

    // One column per modem, in index order.
    const CEIManager *interfaces = Interfaces();
    // The count is taken only here, so modems added later get no column or list entry in this
    // dialog. With no manager the count is 0, and the list and grid stay empty.
    m_modemCount = interfaces ? interfaces->GetCount(ExtInterfaceName::GSMTerminalManager) : 0;
    for (int index = 0; index < m_modemCount; ++index)
        m_modems->addItem(QString::asprintf("%d", index));
    // Every cell is created up front with its background, so Refresh only changes text and
    // item(row, column) is set for each shown column.
    m_model->setRowCount(ShownRows);
    m_model->setColumnCount(m_modemCount);
    for (int column = 0; column < m_modemCount; ++column) {
        m_model->setHorizontalHeaderItem(
            column, new QStandardItem(QString::asprintf("Modem Index %d", column)));
        for (int row = 0; row < ShownRows; ++row) {
            auto *cell = new QStandardItem;
            cell->setBackground(CellColour);
            m_model->setItem(row, column, cell);
        }
    }
    m_grid->setModel(m_model);
    for (int column = 0; column < m_modemCount; ++column)
        m_grid->setColumnWidth(column, ColumnWidth);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setShowGrid(true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(HeaderColour.name()));
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, GridBackground);
    m_grid->setPalette(palette);
    resize(760, 480);

    // Fills the first modem's panel before the dialog shows. With no modems the loop in Refresh
    // never runs, so the queue length stays blank.
    Refresh(0);
    connect(m_modems, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A cleared list reports -1, which is skipped rather than refreshed.
        if (index >= 0)
            Refresh(index);
    });
    connect(&m_timer, &QTimer::timeout, this, &CTrafficMonitorDlg::OnTimer);
    m_timer.start(RefreshPeriodMs);
}

void CTrafficMonitorDlg::Refresh(int chosen)
{
    CGSMTerminalInfo settings;
    CPerMonthQuotaTerminal balanceLoad;
    // The value stays -1 when there is no manager, and the status line below shows that as Resume.
    int status = -1;
    if (const CEIManager *interfaces = Interfaces()) {
        interfaces->GetTerminalSettings(settings, chosen);
        interfaces->GetBalanceLoadInfo(balanceLoad, chosen);
        status = interfaces->GetTerminalStatus(chosen);
    }
    m_imsi->setText(QStringLiteral("IMSI: ") + balanceLoad.IMSI);
    m_port->setText(QString::asprintf("Port: %d", settings.ComPort));
    // 1 a running modem, 0 a paused one; -1 (no such modem) reads as running.
    m_status->setText(status != 0 ? QStringLiteral("Status: Resume")
                                  : QStringLiteral("Status: Pause"));
    for (int modem = 0; modem < m_modemCount; ++modem) {
        std::vector<QString> waiting;
        // The manager is looked up again for each modem; with none, the column is cleared.
        if (const CEIManager *interfaces = Interfaces())
            interfaces->GetTerminalTraffic(waiting, modem);
        // The label shows the full queue size, not the shown rows: 1200 waiting numbers fill all
        // 999 rows and the label reads 1200.
        if (modem == chosen)
            m_queueLength->setText(QString::asprintf("Queue length: %ld", long(waiting.size())));
        // Rows past the end of the queue are cleared, so a queue that shrinks from 5 to 2 leaves
        // rows 2 to 4 blank.
        for (int row = 0; row < ShownRows; ++row)
            m_model->item(row, modem)
                ->setText(size_t(row) < waiting.size() ? waiting[size_t(row)] : QString());
    }
}

void CTrafficMonitorDlg::OnTimer()
{
    // An empty list gives -1, which becomes 0 so that the first modem is still refreshed.
    Refresh(std::max(m_modems->currentIndex(), 0));
}

void CTrafficMonitorDlg::OnPause()
{
    // Acts on the modem selected in the list. With no selection nothing is sent, and the status
    // line changes only at the next refresh.
    const int chosen = m_modems->currentIndex();
    if (const CEIManager *interfaces = Interfaces(); interfaces && chosen >= 0)
        interfaces->PauseTerminal(chosen);
}

void CTrafficMonitorDlg::OnResume()
{
    const int chosen = m_modems->currentIndex();
    if (const CEIManager *interfaces = Interfaces(); interfaces && chosen >= 0)
        interfaces->ResumeTerminal(chosen);
}
