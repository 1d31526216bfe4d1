#pragma once

#include <QString>

// One modem: what the detection found on a port (its number, the SIM's IMSI, the modem's serial
// number and the maker name the probe recognised) and the serial settings a running modem uses,
// which the configuration pages read back.
class CGSMTerminalInfo
{
public:
    virtual ~CGSMTerminalInfo() = default;

    int ComPort = 0;
    QString IMSI;     // the answer to AT+CIMI; empty when the modem has no SIM
    QString SerialNo; // the answer to AT+CGSN (the modem's IMEI)
    QString Model;    // the maker name recognised in the answer to AT+CGMI
    int Baud = 115200;
    int DataBit = 8;
    int StopBit = 0; // the serial library's stop-bit code
    int Parity = 0;  // the serial library's parity code
};
