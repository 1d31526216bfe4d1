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
    // A terminal's serial settings, as a terminal without its own shows them.
    struct TerminalSettings
    {
        int port = 0;
        int baud = 115200;
        int dataBit = 8;
        int stopBit = 0;
        int parity = 0;
    };
    // The balance-load record of a terminal's SIM: scheme 0 none, 1 number ranges, 2 quota;
    // quota type 0 per month, 1 per day.
    struct BalanceLoad
    {
        int terminalIndex = 0;
        QString imsi;
        int scheme = 0;
        int quotaType = 0;
        int maxQuota = 0;
        QString numberRanges;
    };

    void ShowScheme(int scheme);
    int SelectedScheme() const;
    void EnableSchemeFields(int scheme);
    static void ReadTerminalSettings(int index, TerminalSettings &out);
    static void ReadBalanceLoad(int index, BalanceLoad &out);
    static void StoreBalanceLoad(const BalanceLoad &record);

    std::unique_ptr<Ui::CCfgDeviceGSMPage> m_ui;
};
