#pragma once

#include "eim/gsmterminalinfo.h"

#include <QString>
#include <vector>

// Finds the modems attached to this computer when the GSM terminal manager starts: the program
// runs the detection with its window where there is a display, else alone; tests give their own.
class IModemDetector
{
public:
    virtual ~IModemDetector() = default;
    // Probes the serial devices with the serial settings of the EIM file and appends one record
    // per modem found (COM port, IMSI, serial number, maker name), in the order the probes ended.
    // False when the detection did not complete (it was cancelled): found is then incomplete.
    virtual bool Detect(const QString &eimFileName, std::vector<CGSMTerminalInfo> &found) = 0;
};
