/*
 * Edits three calendar display flags held by the scheduler: show appointments, show active SMS and
 * show completed SMS. Each check box gets a predicate that compares its state with the stored
 * flag. Load checks a box for any nonzero flag, and Apply writes 1 or 0.
 */
#include "cfgbasicschedulerpage.h"

#include "core/resourcehandler.h"
#include "scheduling/scheduler.h"
#include "ui_cfgbasicschedulerpage.h"

using vexa::ui::config::PageKind;

CCfgBasicSchedulerPage::CCfgBasicSchedulerPage(QWidget *parent)
    : CCfgPage(PageKind::Scheduler, parent), m_ui(std::make_unique<Ui::CCfgBasicSchedulerPage>())
{
    m_ui->setupUi(this);
    TrackClick(m_ui->showApptCheck, [this] {
        // int(bool) gives only 0 or 1, so a stored flag such as 2 compares as changed even when
        // the box is checked (1 != 2).
        return int(m_ui->showApptCheck->isChecked()) != Scheduler()->GetShowAppt();
    });
    TrackClick(m_ui->showActiveCheck, [this] {
        return int(m_ui->showActiveCheck->isChecked()) != Scheduler()->GetShowActiveSMS();
    });
    TrackClick(m_ui->showCompletedCheck, [this] {
        return int(m_ui->showCompletedCheck->isChecked()) != Scheduler()->GetShowCompletedSMS();
    });
}

CCfgBasicSchedulerPage::~CCfgBasicSchedulerPage() = default;

void CCfgBasicSchedulerPage::Load()
{
    const CScheduler *scheduler = Scheduler();
    m_ui->showApptCheck->setChecked(scheduler->GetShowAppt() != 0);
    m_ui->showActiveCheck->setChecked(scheduler->GetShowActiveSMS() != 0);
    m_ui->showCompletedCheck->setChecked(scheduler->GetShowCompletedSMS() != 0);
}

void CCfgBasicSchedulerPage::Apply()
{
    CScheduler *scheduler = Scheduler();
    scheduler->SetShowActiveSMS(m_ui->showActiveCheck->isChecked() ? 1 : 0);
    scheduler->SetShowAppt(m_ui->showApptCheck->isChecked() ? 1 : 0);
    scheduler->SetShowCompletedSMS(m_ui->showCompletedCheck->isChecked() ? 1 : 0);
}
