#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// One serial device the modem detection may probe, with the COM number it goes by.
struct ModemCandidate
{
    int comPort = 0;
    QString device; // the path a probe opens
    // No EIM.ini [SerialPorts] entry and no default mapping gives the device a number: the
    // number is new, and written to [SerialPorts] when a modem answers there.
    bool newNumber = false;
};

// The devices to probe, each once, by COM number: every EIM.ini [SerialPorts] entry (COM number
// to path), then the serial devices present that no entry names. A present /dev/ttyUSB<n-1>
// without an entry keeps COM<n>, the default mapping; any other device gets the lowest number
// that neither an entry nor another candidate holds. Devices are told apart by the file they
// lead to (a /dev/serial/by-id link and its ttyUSB device are one device).
std::vector<ModemCandidate> ModemCandidates(const std::map<int, QString> &serialPorts,
                                            const QStringList &devices);

// The [SerialPorts] entries of an EIM file: COM number to device path (empty paths left out).
std::map<int, QString> SerialPortEntries(const QString &eimPath);
