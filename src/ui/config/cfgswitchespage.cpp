/*
 * Loads, tracks and writes a list of resource-handler switches, and each setter receives 1 or 0 in
 * list order.
 */
#include "cfgswitchespage.h"

void CCfgSwitchesPage::SetSwitches(std::vector<SwitchSetting> switches)
{
    m_switches = std::move(switches);
    for (const SwitchSetting &setting : m_switches)
        TrackClick(setting.check, [setting] { return setting.Differs(); });
}

void CCfgSwitchesPage::Load()
{
    for (const SwitchSetting &setting : m_switches)
        setting.check->setChecked(setting.Owner());
}

void CCfgSwitchesPage::Apply()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    for (const SwitchSetting &setting : m_switches)
        (handler->*setting.set)(setting.check->isChecked() ? 1 : 0);
}
