#pragma once

#include <QString>
#include <QStringList>

namespace vexa::platform {

// The serial devices of this machine that may hold a modem, from the kernel's list of terminals
// (sysfs): USB serial adapters (ttyUSB*), USB modems (ttyACM*) and on-board serial ports (ttyS*)
// whose UART the kernel knows; never the system console, virtual terminals or pseudo-terminals.
// Each as its device path, in name order. The folders are parameters so tests can give a
// fixture instead of the machine's own.
QStringList SerialDevices(const QString &classTtyFolder = QStringLiteral("/sys/class/tty"),
                          const QString &deviceFolder = QStringLiteral("/dev"));

// The stable name of a device in /dev/serial/by-id (a link that follows the device when it is
// plugged in again and gets another ttyUSB number); empty when it has none.
QString SerialDeviceById(const QString &device,
                         const QString &byIdFolder = QStringLiteral("/dev/serial/by-id"));

} // namespace vexa::platform
