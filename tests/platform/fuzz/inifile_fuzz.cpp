// Settings files are edited by hand, copied from older installs and cut short by crashes: no
// bytes may crash the INI reader or writer, and a write of one key keeps every byte the file had
// before it (the file's lines come back first, whole).
#include "platform/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using vexa::platform::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath("fuzz.ini");
    const QByteArray before(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(before);
    }
    const IniFile::Snapshot snapshot(path);
    for (const QString &section : snapshot.Sections())
        for (const QString &key : snapshot.Keys(section))
            if (!snapshot.Value(section, key))
                std::abort(); // a key listed is a key read
    const QString section = QStringLiteral("Fuzz Written");
    if (snapshot.Sections().contains(section, Qt::CaseInsensitive))
        return 0;
    if (!IniFile::Write(path, section, QStringLiteral("Key"), QStringLiteral("value")))
        std::abort();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray after = file.readAll();
    // A UTF-16 file with an odd byte count has no whole last unit to keep.
    const bool utf16 = before.startsWith("\xff\xfe") || before.startsWith("\xfe\xff");
    if (!(utf16 && before.size() % 2) && !after.startsWith(before))
        std::abort();
    if (IniFile::Read(path, section, QStringLiteral("Key")) != QStringLiteral("value"))
        std::abort();
    return 0;
}
