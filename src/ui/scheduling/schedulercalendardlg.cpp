/*
 * Draws one week of the scheduler as a grid of hour rows and day columns and fills each hour cell
 * with the entries that fall in it. The week comes from the month calendar through ComputeWeek and
 * is kept in m_week, which both SetDayHeaders and FillGrid read. A new date therefore recomputes
 * the week first, then the headers, then the cells. FillGrid builds every cell's text in
 * m_cellTexts before copying it into the table, which lets CellText return what the last fill
 * produced. FitWeekOnScreen sizes the window once, after InitGrid has given the columns their
 * widths.
 */
#include "schedulercalendardlg.h"

#include "ui_schedulercalendardlg.h"

#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "scheduling/scheduler.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace {

const QColor HeaderColour(168, 210, 210);
const QColor NightColour(250, 254, 175);
const QColor DayColour(250, 254, 140);
const QColor EntryTextColour(255, 0, 0);

// Room for the window manager's frame and title bar around the window, which are not known
// before it is shown.
const QSize FrameRoom(16, 48);

const char *const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Rows 9 to 20 are the hours 08:00 to 20:00 and get the day colour; the other hour rows get the
// night colour.
QColor RowColour(int row)
{
    return row >= 9 && row <= 20 ? DayColour : NightColour;
}

// One line of a cell: the kind, the schedule's name and the time of day.
QString EntryLine(const char *kind, const QString &name, const QDateTime &time)
{
    // Hour and minute are padded to two digits, so an entry at 9:05 ends in [09:05]; the CRLF
    // ending separates entries that pile up in one cell.
    return QStringLiteral("%1: %2 [%3:%4]\r\n")
        .arg(QLatin1String(kind), name)
        .arg(time.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'));
}

QTableWidgetItem *FixedCell(const QString &text)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled);
    cell->setBackground(HeaderColour);
    cell->setTextAlignment(Qt::AlignCenter);
    return cell;
}

} // namespace

CSchedulerCalendarDlg::CSchedulerCalendarDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSchedulerCalendarDlg>())
{
    m_ui->setupUi(this);
    // The initial check states come from the scheduler's settings when there is a scheduler, else
    // from the member defaults.
    if (const CScheduler *scheduler = CResourceHandler::GetInstance()->GetScheduler()) {
        m_showSchedule = scheduler->GetShowAppt() != 0;
        m_showActive = scheduler->GetShowActiveSMS() != 0;
        m_showCompleted = scheduler->GetShowCompletedSMS() != 0;
    }
    m_ui->showScheduleCheck->setChecked(m_showSchedule);
    m_ui->showActiveCheck->setChecked(m_showActive);
    m_ui->showCompletedCheck->setChecked(m_showCompleted);
    m_ui->monthCalendar->setFirstDayOfWeek(Qt::Sunday);
    m_ui->monthCalendar->setSelectedDate(vexa::platform::Clock::Now().date());
    InitGrid();
    FitWeekOnScreen();

    connect(m_ui->monthCalendar, &QCalendarWidget::selectionChanged, this,
            &CSchedulerCalendarDlg::OnDateSelected);
    // The check boxes choose what this window shows; Scheduler.ini keeps its own values.
    for (QCheckBox *check :
         {m_ui->showScheduleCheck, m_ui->showActiveCheck, m_ui->showCompletedCheck})
        connect(check, &QCheckBox::clicked, this, &CSchedulerCalendarDlg::FillGrid);
}

CSchedulerCalendarDlg::~CSchedulerCalendarDlg() = default;

// A Wednesday has dayOfWeek 3, so its Sunday is 3 days back; a Sunday has 7, and 7 % 7 = 0 keeps
// it as the week's first day.
CSchedulerCalendarDlg::Week CSchedulerCalendarDlg::ComputeWeek(const QDate &date)
{
    // dayOfWeek() counts Monday as 1 and Sunday as 7.
    const QDate sunday = date.addDays(-(date.dayOfWeek() % 7));
    Week week;
    for (int k = 0; k < 7; ++k)
        week[size_t(k)] = QDateTime(sunday.addDays(k), QTime(0, 0));
    // The last entry is moved to the end of Saturday, so a time late on Saturday still passes
    // FillGrid's range check, which compares against entries 0 and 6.
    week[6] = QDateTime(sunday.addDays(6), QTime(23, 59, 59));
    return week;
}

bool CSchedulerCalendarDlg::FindDayColumn(const Week &week, const QDateTime &time, int &column)
{
    const QDate day = time.date();
    for (int k = 0; k < 7; ++k) {
        const QDate columnDay = week[size_t(k)].date();
        // Only month and day are compared; the caller checks the week's time range.
        if (columnDay.month() == day.month() && columnDay.day() == day.day()) {
            column = k + 1;
            return true;
        }
    }
    return false;
}

int CSchedulerCalendarDlg::GetHourRow(const QDateTime &time)
{
    // Row 0 is the header, so 14:30 goes to row 15, the row labelled 1400 - 1500.
    return time.time().hour() + 1;
}

QString CSchedulerCalendarDlg::CellText(int row, int column) const
{
    // Anything outside the 24 hour rows and 7 day columns, including the header and the hour
    // labels, gives an empty string.
    if (row < 1 || row > 24 || column < 1 || column > 7)
        return {};
    return m_cellTexts[size_t(row - 1)][size_t(column - 1)];
}

void CSchedulerCalendarDlg::OnDateSelected()
{
    m_week = ComputeWeek(m_ui->monthCalendar->selectedDate());
    SetDayHeaders();
    FillGrid();
}

void CSchedulerCalendarDlg::InitGrid()
{
    QTableWidget *grid = m_ui->weekGrid;
    m_week = ComputeWeek(m_ui->monthCalendar->selectedDate());
    grid->setRowCount(Rows);
    grid->setColumnCount(Columns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setWordWrap(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setItem(0, 0, FixedCell(QString()));
    for (int row = 1; row < Rows; ++row) {
        // Row 1 reads 0000 - 0100 and row 24 reads 2300 - 2400.
        grid->setItem(row, 0,
                      FixedCell(QStringLiteral("%1 - %2")
                                    .arg((row - 1) * 100, 4, 10, QLatin1Char('0'))
                                    .arg(row * 100, 4, 10, QLatin1Char('0'))));
        for (int column = 1; column < Columns; ++column) {
            auto *cell = new QTableWidgetItem;
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            cell->setBackground(RowColour(row));
            cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            grid->setItem(row, column, cell);
        }
        grid->setRowHeight(row, row >= 9 && row <= 20 ? DayRowHeight : NightRowHeight);
    }
    SetDayHeaders();
    grid->setColumnWidth(0, HourColumnWidth);
    for (int column = 1; column < Columns; ++column)
        grid->setColumnWidth(column, DayColumnWidth);
    FillGrid();
}

// The window opens as wide as the whole week where the screen has room for it. On a narrower
// screen it takes the screen's width, its title bar in view, and the grid scrolls sideways; the
// grid keeps room for the hour labels and two days.
void CSchedulerCalendarDlg::FitWeekOnScreen()
{
    QTableWidget *grid = m_ui->weekGrid;
    // 90 + 2 × 140 = 370 pixels: the hour labels and two days.
    grid->setMinimumWidth(HourColumnWidth + 2 * DayColumnWidth);
    // The full week width: both frames, the vertical scroll bar and every column, of which the
    // columns alone are 90 + 7 × 140 = 1070.
    int week = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < Columns; ++column)
        week += grid->columnWidth(column);
    QSize whole = sizeHint();
    // The dialog's hinted width contains the grid's hinted width; that part is swapped for the
    // full week width.
    whole.rwidth() += week - std::max(grid->sizeHint().width(), grid->minimumWidth());
    // It opens over its parent, on the parent's screen.
    const QScreen *room = parentWidget() ? parentWidget()->screen() : screen();
    // Bounded by the screen less FrameRoom, but never below the layout's minimum size.
    resize(whole.boundedTo(room->availableGeometry().size() - FrameRoom)
               .expandedTo(minimumSizeHint()));
}

void CSchedulerCalendarDlg::SetDayHeaders()
{
    for (int column = 1; column < Columns; ++column) {
        const QDate day = m_week[size_t(column - 1)].date();
        m_ui->weekGrid->setItem(0, column,
                                FixedCell(QStringLiteral("%1 (%2/%3)")
                                              .arg(QLatin1String(DayNames[column - 1]))
                                              .arg(day.day())
                                              .arg(day.month())));
    }
}

void CSchedulerCalendarDlg::ReadChecks()
{
    m_showSchedule = m_ui->showScheduleCheck->isChecked();
    m_showActive = m_ui->showActiveCheck->isChecked();
    m_showCompleted = m_ui->showCompletedCheck->isChecked();
}

void CSchedulerCalendarDlg::FillGrid()
{
    ReadChecks();
    for (auto &row : m_cellTexts)
        row.fill(QString());
    const auto append = [this](const QDateTime &time, const QString &line) {
        int column = 0;
        // Times outside Sunday 00:00:00 to Saturday 23:59:59 are dropped before the column search.
        if (time < m_week[0] || time > m_week[6] || !FindDayColumn(m_week, time, column))
            return;
        m_cellTexts[size_t(GetHourRow(time) - 1)][size_t(column - 1)] += line;
    };

    if (const CScheduler *scheduler = CResourceHandler::GetInstance()->GetScheduler()) {
        if (m_showSchedule) {
            std::vector<CScheduledEvent> schedules;
            scheduler->GetScheduledEventList(schedules);
            for (const CScheduledEvent &schedule : schedules)
                if (schedule.HasSpecificDate)
                    append(schedule.SpecificDateTime,
                           EntryLine("SCHE", schedule.EventName, schedule.SpecificDateTime));
        }
        std::vector<CEventTiming> timings;
        scheduler->GetEventTimingList(timings);
        for (const CEventTiming &timing : timings) {
            // Pending send times show with the active box and handled ones with the completed box;
            // any other status is never shown.
            const bool shown = (timing.Status == CEventTiming::Pending && m_showActive)
                               || (timing.Status == CEventTiming::Handled && m_showCompleted);
            if (!shown)
                continue;
            CScheduledEvent schedule;
            // The timing carries only the event ID, so the schedule is read for its name.
            scheduler->GetEvent(timing.EventID, schedule);
            append(timing.InvokeTime, EntryLine("SMS", schedule.EventName, timing.InvokeTime));
        }
    }

    for (int row = 1; row < Rows; ++row)
        for (int column = 1; column < Columns; ++column) {
            QTableWidgetItem *cell = m_ui->weekGrid->item(row, column);
            const QString &text = m_cellTexts[size_t(row - 1)][size_t(column - 1)];
            // The cell shows each entry on a line of its own.
            cell->setText(
                QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
            // Cells with entries use the entry colour; empty cells go back to the palette's text
            // colour, so no colour from an earlier fill remains.
            cell->setForeground(text.isEmpty() ? palette().color(QPalette::Text) : EntryTextColour);
        }
}
