#pragma once

#include <QString>

// One modem: what the detection found on a port (its number, the SIM's IMSI, the modem's serial
// number, its maker and model, and the SMS modes it takes) and the serial settings a running modem uses,
// which the configuration pages read back.
class CGSMTerminalInfo
{
public:
    virtual ~CGSMTerminalInfo() = default;

    int ComPort = 0;
    QString IMSI;     // the answer to AT+CIMI; empty when the modem has no SIM
    QString SerialNo; // the answer to AT+CGSN (the modem's IMEI)
    // The family name: a known maker's name recognised in the answer to AT+CGMI, else the
    // maker's own text (a standard modem).
    QString Model;
    QString Maker;     // the answer to AT+CGMI as the modem gave it
    QString ModelName; // the answer to AT+CGMM; empty when the modem gave none
    // The SMS modes the modem accepted when it was probed (AT+CMGF=0, AT+CMGF=1).
    bool AcceptsPDU = false;
    bool AcceptsText = false;
    int Baud = 115200;
    int DataBit = 8;
    int StopBit = 0; // the serial library's stop-bit code
    int Parity = 0;  // the serial library's parity code
};
