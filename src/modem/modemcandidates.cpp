/*
 * Decides which serial devices the modem detection probes and the COM number each goes by, and
 * reads the [SerialPorts] entries that feed that choice. ModemCandidates takes the entries first,
 * then devices that match the default ttyUSB mapping, then gives the rest free numbers; one set of
 * resolved file identities keeps each physical device to one candidate.
 */
#include "modemcandidates.h"

#include "platform/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace {

// The file a path leads to, links followed; the cleaned path itself where there is none.
QString Identity(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A path that resolves to no existing file has an empty canonical path; it is then compared by
    // its cleaned text alone.
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

std::vector<ModemCandidate> ModemCandidates(const std::map<int, QString> &serialPorts,
                                            const QStringList &devices)
{
    std::vector<ModemCandidate> candidates;
    std::set<QString> seen;
    std::set<int> taken;
    for (const auto &[port, path] : serialPorts) {
        taken.insert(port); // an entry holds its number even when its device is a duplicate
        // `second` is false when the identity was already seen, so a second entry naming the same
        // device is dropped.
        if (seen.insert(Identity(path)).second)
            candidates.push_back({port, path, false});
    }
    static const QRegularExpression UsbName(QStringLiteral("ttyUSB([0-9]+)$"));
    QStringList unnumbered;
    for (const QString &device : devices) {
        const QString id = Identity(device);
        if (!seen.insert(id).second)
            continue;
        const QRegularExpressionMatch usb = UsbName.match(device);
        if (usb.hasMatch()) {
            // Example: /dev/ttyUSB2 maps to COM3.
            const int port = usb.captured(1).toInt() + 1;
            // Both checks are needed: the default number must be free, and /dev/ttyUSB<n-1> must
            // be this very file, not just a path that happens to end the same way.
            if (!taken.count(port)
                && Identity(QStringLiteral("/dev/ttyUSB%1").arg(port - 1)) == id) {
                taken.insert(port);
                candidates.push_back({port, device, false});
                continue;
            }
        }
        unnumbered << device;
    }
    // These are numbered only after every default mapping has claimed its number. Example: with 1
    // and 3 taken, the first unnumbered device gets 2 and the next gets 4.
    for (const QString &device : unnumbered) {
        int port = 1;
        while (taken.count(port))
            ++port;
        taken.insert(port);
        candidates.push_back({port, device, true});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const auto &a, const auto &b) { return a.comPort < b.comPort; });
    return candidates;
}

std::map<int, QString> SerialPortEntries(const QString &eimPath)
{
    static const QRegularExpression ComKey(QStringLiteral("^COM([0-9]+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    std::map<int, QString> entries;
    const vexa::platform::IniFile::Snapshot eim(eimPath);
    for (const QString &key : eim.Keys(QStringLiteral("SerialPorts"))) {
        const QRegularExpressionMatch com = ComKey.match(key);
        // A key that is not COM<digits> gives 0 and is rejected below. The match ignores case, so
        // "com2" counts as COM2.
        const int port = com.hasMatch() ? com.captured(1).toInt() : 0;
        const QString path = eim.Value(QStringLiteral("SerialPorts"), key).value_or(QString());
        // On a repeated number, the first key read keeps the port.
        if (port >= 1 && !path.isEmpty() && !entries.count(port))
            entries[port] = path;
    }
    return entries;
}
