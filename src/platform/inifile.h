#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vexa::platform {

// INI files with the rules of the Windows private-profile functions: section and key names match
// without regard to case, the first of duplicate sections or keys wins, values are trimmed and lose
// one pair of enclosing quotes, lines the writer does not touch are kept as they stand. Files are
// UTF-8 (a UTF-16 file with a byte-order mark is read too, and rewritten as UTF-8).
//
// Every call goes to the file. A write builds the new text in a temporary file and renames it over
// the old one, holding an in-process lock and an advisory lock on the folder, so concurrent writers
// in several threads and processes never leave a torn file and never lose each other's keys.
class IniFile
{
public:
    static std::optional<QString> Read(const QString &path, const QString &section,
                                       const QString &key);
    // Adds the file, section and key as needed. A line break in any argument or a bracket or
    // equals sign in a name would corrupt the file: such a write is refused.
    static bool Write(const QString &path, const QString &section, const QString &key,
                      const QString &value, QString *error = nullptr);
    static bool RemoveKey(const QString &path, const QString &section, const QString &key);
    static QStringList Sections(const QString &path);
    static QStringList Keys(const QString &path, const QString &section);

    // The integer at the start of a value: an optional minus sign and decimal digits; 0 when none.
    static int ParseInt(const QString &value);
};

} // namespace vexa::platform
