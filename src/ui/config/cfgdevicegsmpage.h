#pragma once

#include "cfgpage.h"

#include <memory>

namespace Ui {
class CCfgDeviceGSMPage;
}

// "Device::GSM Terminal" (standalone and server mode): the modem settings of EIM.ini [General]
// (retries, concatenation, parts per message), the serial settings, signal and queue of the
// terminal chosen in the index list, and the balance-load scheme of that terminal's SIM.
//
// Only the terminal selected when Apply is pressed has its balance-load record stored, and only
// when its SIM identity is known: a record without one would be found by no modem.
class CCfgDeviceGSMPage : public CCfgPage
{
    Q_OBJECT
public:
    explicit CCfgDeviceGSMPage(QWidget *parent = nullptr);
    ~CCfgDeviceGSMPage() override;

    void Apply() override;
    // Shows the selected terminal again; nothing happens while none is selected.
    void ShowTerminal();

protected:
    void Load() override;

private:
    void ShowScheme(int scheme);
    int SelectedScheme() const;
    void EnableSchemeFields(int scheme);

    std::unique_ptr<Ui::CCfgDeviceGSMPage> m_ui;
};
