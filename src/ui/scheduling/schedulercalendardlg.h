#pragma once

#include <QDateTime>
#include <QDialog>
#include <array>
#include <memory>

namespace Ui {
class CSchedulerCalendarDlg;
}

// "Scheduler Calendar": one week, Sunday to Saturday, as 7 day columns of 24 hour rows. Each hour
// cell lists the schedules whose specific date falls in it ("SCHE:") and the send times of the
// schedules that fall in it ("SMS:"), the send times filtered by state. The month calendar
// chooses the week, the check boxes what is shown; nothing is changed or saved.
class CSchedulerCalendarDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Rows = 25;   // the header row and 24 hours
    static constexpr int Columns = 8; // the hour labels and 7 days
    static constexpr int DayColumnWidth = 140;
    static constexpr int HourColumnWidth = 90;
    static constexpr int NightRowHeight = 20; // 00:00-08:00 and 20:00-24:00
    static constexpr int DayRowHeight = 70;   // 08:00-20:00

    // Sunday 00:00:00 to Friday 00:00:00 of the week, then Saturday 23:59:59, its end.
    using Week = std::array<QDateTime, 7>;

    explicit CSchedulerCalendarDlg(QWidget *parent = nullptr);
    ~CSchedulerCalendarDlg() override;

    // The week of the date: one column per calendar day, whatever summer time does in between.
    static Week ComputeWeek(const QDate &date);
    // The day column (1 to 7) whose date has the month and day of the time; false when none.
    static bool FindDayColumn(const Week &week, const QDateTime &time, int &column);
    // The hour row of the time: its hour + 1 (1 to 24).
    static int GetHourRow(const QDateTime &time);

    void InitGrid();
    void SetDayHeaders();
    void FillGrid();
    void OnDateSelected();

    // The entries of an hour cell (row 1-24, column 1-7) as the last fill left them.
    QString CellText(int row, int column) const;
    const Week &CurrentWeek() const { return m_week; }

    bool m_showSchedule = true;
    bool m_showActive = false;
    bool m_showCompleted = false;

private:
    void ReadChecks();
    void FitWeekOnScreen();

    std::unique_ptr<Ui::CSchedulerCalendarDlg> m_ui;
    Week m_week;
    std::array<std::array<QString, 7>, 24> m_cellTexts;
};
