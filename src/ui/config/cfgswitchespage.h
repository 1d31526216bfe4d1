#pragma once

#include "cfgpage.h"
#include "core/resourcehandler.h"

#include <QCheckBox>
#include <vector>

// A check box that edits one on/off setting of the resource handler, shown ticked for any
// non-zero value and written as 0 or 1.
struct SwitchSetting
{
    QCheckBox *check;
    int (CResourceHandler::*get)() const;
    void (CResourceHandler::*set)(int);

    bool Owner() const { return (CResourceHandler::GetInstance()->*get)() != 0; }
    bool Differs() const { return check->isChecked() != Owner(); }
};

// A page made of the resource handler's on/off switches: each is loaded from its setting, marks
// the page when a click makes it differ, and is written in the order the page lists them.
class CCfgSwitchesPage : public CCfgPage
{
    Q_OBJECT
public:
    using CCfgPage::CCfgPage;

    void Apply() override;

protected:
    // Called once by the page's constructor, after its controls exist.
    void SetSwitches(std::vector<SwitchSetting> switches);
    const std::vector<SwitchSetting> &Switches() const { return m_switches; }
    void Load() override;

private:
    std::vector<SwitchSetting> m_switches;
};
