#include "serialdevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace vexa::platform {

namespace {

QString ReadFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readLine()).trimmed();
}

} // namespace

QStringList SerialDevices(const QString &classTtyFolder, const QString &deviceFolder)
{
    static const QRegularExpression Usb(QStringLiteral("^tty(USB|ACM)[0-9]+$"));
    static const QRegularExpression Uart(QStringLiteral("^ttyS[0-9]+$"));
    // The consoles the kernel writes to (console=ttyS0 on many servers): a modem is never there,
    // and AT commands written to it would reach whoever reads the console.
    const QStringList consoles = ReadFirstLine(classTtyFolder + QStringLiteral("/console/active"))
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList names;
    const QStringList entries
        = QDir(classTtyFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        if (consoles.contains(name))
            continue;
        if (Usb.match(name).hasMatch())
            names << name;
        else if (Uart.match(name).hasMatch()) {
            // Type 0 is a port the kernel reserves without a UART behind it.
            const QString type
                = ReadFirstLine(classTtyFolder + '/' + name + QStringLiteral("/type"));
            if (!type.isEmpty() && type != QLatin1String("0"))
                names << name;
        }
    }
    // ttyUSB2 before ttyUSB10: by the name's letters, then by its number.
    const auto key = [](const QString &name) {
        qsizetype digits = name.size();
        while (digits > 0 && name[digits - 1].isDigit())
            --digits;
        return std::pair(name.left(digits), name.mid(digits).toInt());
    };
    std::sort(names.begin(), names.end(),
              [&key](const QString &a, const QString &b) { return key(a) < key(b); });
    QStringList devices;
    for (const QString &name : names)
        devices << deviceFolder + '/' + name;
    return devices;
}

QString SerialDeviceById(const QString &device, const QString &byIdFolder)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QDir folder(byIdFolder);
    for (const QString &name :
         folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString link = folder.filePath(name);
        if (QFileInfo(link).canonicalFilePath() == target)
            return link;
    }
    return {};
}

} // namespace vexa::platform
