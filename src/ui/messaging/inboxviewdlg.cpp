/*
 * Implements the real-time incoming SMS grid. The first show runs OnInitDialog, which styles the
 * table and schedules the first Rebuild after FirstRebuildMs; that Rebuild then starts the
 * periodic timer. After initialisation, every SmsTraffic arrival also triggers a rebuild. Each
 * Rebuild replaces all rows with today's successful incoming transactions, numbered from 1.
 */
#include "inboxviewdlg.h"

#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "transactionlines.h"
#include "ui/widgets/fitcolumns.h"
#include "ui/widgets/smstraffic.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QFont GridFont(int pixelHeight)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    return font;
}

const QColor HeaderColour(255, 255, 0);
const QColor CellColour(0, 255, 255);
const QColor GridBackground(190, 197, 135);

} // namespace

CInBoxViewDlg::CInBoxViewDlg(QWidget *parent)
    : CScrollDialog(parent), m_grid(new QTableView(Content())),
      m_model(new QStandardItemModel(0, 4, this))
{
    setWindowTitle(QStringLiteral("Incoming SMS Real-time View"));
    m_grid->setObjectName(QStringLiteral("inboxGrid"));
    m_grid->setModel(m_model);
    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    resize(800, 500);
    // The timer starts only after the first rebuild, so this connection fires nothing before then.
    connect(&m_timer, &QTimer::timeout, this, &CInBoxViewDlg::Rebuild);
    // A new SMS shows at once, not at the next period.
    connect(&vexa::ui::SmsTraffic::Instance(), &vexa::ui::SmsTraffic::Arrived, this, [this] {
        // Arrivals before the first show are ignored, so no rows are built before OnInitDialog has
        // set the headers and styling.
        if (m_initialised)
            Rebuild();
    });
}

int CInBoxViewDlg::RowHeight(int messageLength)
{
    // The division is integer: 99 characters give 30, 100 to 199 give 60, and 250 give 90.
    return 30 + 30 * (messageLength / 100);
}

void CInBoxViewDlg::showEvent(QShowEvent *event)
{
    // Initialisation runs only on the first show. Later shows keep the existing grid, model and
    // timer.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    CScrollDialog::showEvent(event);
}

bool CInBoxViewDlg::OnInitDialog()
{
    CScrollDialog::OnInitDialog();
    m_model->setHorizontalHeaderLabels({QStringLiteral("S/N"), QStringLiteral("Message Content"),
                                        QStringLiteral("From"), QStringLiteral("Date/Time")});
    FitColumns();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setShowGrid(true);
    m_grid->setWordWrap(true);
    m_grid->verticalHeader()->hide();
    QHeaderView *header = m_grid->horizontalHeader();
    header->setFont(GridFont(22));
    header->setFixedHeight(25);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(HeaderColour.name()));
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, GridBackground);
    m_grid->setPalette(palette);
    setWindowState(windowState() | Qt::WindowMaximized);
    // The grid shows only its header until the first rebuild.
    QTimer::singleShot(FirstRebuildMs, this, [this] {
        Rebuild();
        m_timer.start(RebuildPeriodMs);
    });
    return true;
}

void CInBoxViewDlg::Rebuild()
{
    std::vector<CTransactionQueryResult> incoming;
    std::vector<CTransactionQueryResult> outgoing;
    CTransactionQuery today;
    today.QueryType = CTransactionQuery::Today;
    const CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager();
    // A missing log or a non-zero query result leaves no incoming rows. The model is cleared below
    // either way, so the grid ends up empty rather than showing stale rows.
    if (!log || log->Query(today, incoming, outgoing) != 0)
        incoming.clear();
    m_model->removeRows(0, m_model->rowCount());
    const QFont cellFont = GridFont(20);
    const QFont messageFont = GridFont(22);
    int number = 0;
    for (const CTransactionQueryResult &row : incoming) {
        // Failed rows are skipped before a number is taken, so the S/N column stays continuous.
        if (!row.Success)
            continue;
        QList<QStandardItem *> cells{
            new QStandardItem(QString::number(++number)), new QStandardItem(row.Message),
            new QStandardItem(row.PhoneNum),
            new QStandardItem(vexa::ui::messaging::ListDate(row.DateTime))};
        for (int column = 0; column < cells.size(); ++column) {
            cells[column]->setFont(column == 1 ? messageFont : cellFont);
            cells[column]->setBackground(CellColour);
            cells[column]->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        m_model->appendRow(cells);
        // The height can only be set after appendRow, because the new row's index exists only
        // then. It is based on the message's character count.
        m_grid->setRowHeight(m_model->rowCount() - 1, RowHeight(int(row.Message.size())));
    }
    // The columns are refitted after every rebuild, so a longer number or date in the new rows is
    // not cut off.
    FitColumns();
}

void CInBoxViewDlg::FitColumns()
{
    // The widths are the least: a date or number in the grid's large font is shown whole.
    vexa::ui::FitColumnsToContents(m_grid, {50, 800, 150, 220});
}
