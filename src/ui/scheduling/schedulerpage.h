#pragma once

#include "scheduling/scheduledevent.h"

#include <QButtonGroup>
#include <QWidget>
#include <memory>

class CScheduler;

namespace vexa::ui {
class NowPickers;
}

namespace Ui {
class CSchedulerPage;
}

// The "Scheduler" page of the main work sheet: the list of scheduled SMS and the form that adds,
// changes and deletes one (name, message, type, sender ID, recipients, and a specific date, a
// regular interval or both). The page fills one working record from the form and hands it to
// the scheduler, which stores it and sends it; "Scheduler\nCalendar" shows the week's sends.
class CSchedulerPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxNameChars = 50;
    static constexpr int MaxMessageChars = 65535;
    static constexpr int MaxCount = 100;

    explicit CSchedulerPage(QWidget *parent = nullptr);
    ~CSchedulerPage() override;

    // Whether the record filled from the form may go to the scheduler; false with the reason.
    bool ValidateEntries(const CScheduledEvent &schedule, QString &error) const;

    void OnAddSchedule();
    void OnUpdateSchedule();
    void OnDeleteSchedule();
    void OnClearEntries();
    void OnSelchangeScheduleList();
    void OnRecipients();
    void OnAdvanced();
    void OnSchedulerCalendar();

    // The working record: the loaded schedule, or the new one, with the pickers' recipients.
    CScheduledEvent m_schedule;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The form into the working record; false when a text is longer than its field.
    bool ReadForm();
    // Add and Update after the record's ID is set: validation, then the scheduler's call; the
    // confirmation and Clear only when the scheduler stored the schedule.
    void Store(bool adding);
    void SetEditing(bool editing);
    // "Every", its count, its arrows and "days ": on only with the regular interval ticked and
    // the type "Customized".
    void UpdateEveryControls();
    void ShowRecipients();
    int SelectedRow() const; // -1 when no schedule is selected
    int SelectedEventID() const;
    CScheduler *Scheduler() const;

    std::unique_ptr<Ui::CSchedulerPage> m_ui;
    QButtonGroup m_intervalGroup;
    std::unique_ptr<vexa::ui::NowPickers> m_pickers; // the six date and time pickers
};
