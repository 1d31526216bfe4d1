/*
 * Offers four check boxes, each deciding whether one sender (the scheduler, the event manager, the
 * appointment book or auto response) ignores a contact's SMS-subscription status. SetSwitches
 * pairs each box with the resource handler getter and setter for its flag. The page defines no
 * Load or Apply of its own, so reading and writing go through CCfgSwitchesPage.
 */
#include "cfgbasicignoredncpage.h"

#include "ui_cfgbasicignoredncpage.h"

CCfgBasicIgnoreDNCPage::CCfgBasicIgnoreDNCPage(QWidget *parent)
    : CCfgSwitchesPage(vexa::ui::config::PageKind::SMSSubscription, parent),
      m_ui(std::make_unique<Ui::CCfgBasicIgnoreDNCPage>())
{
    m_ui->setupUi(this);
    SetSwitches({{m_ui->ignoreSchedulerCheck, &CResourceHandler::GetIgnoreDNCScheduler,
                  &CResourceHandler::SetIgnoreDNCScheduler},
                 {m_ui->ignoreEventCheck, &CResourceHandler::GetIgnoreDNCEventManager,
                  &CResourceHandler::SetIgnoreDNCEventManager},
                 {m_ui->ignoreApptCheck, &CResourceHandler::GetIgnoreDNCApptBk,
                  &CResourceHandler::SetIgnoreDNCApptBk},
                 {m_ui->ignoreARSCheck, &CResourceHandler::GetIgnoreDNCARS,
                  &CResourceHandler::SetIgnoreDNCARS}});
}

CCfgBasicIgnoreDNCPage::~CCfgBasicIgnoreDNCPage() = default;
