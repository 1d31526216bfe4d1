#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace vexa::platform {

// INI files with the rules of the Windows private-profile functions: section and key names match
// without regard to case, the first of duplicate sections or keys wins, values are trimmed and lose
// one pair of enclosing quotes, lines the writer does not touch are kept byte for byte.
//
// Encodings: UTF-16 with a byte-order mark, or 8-bit text. An 8-bit line is UTF-8 when it is
// valid UTF-8 and Latin-1 otherwise (settings files of older installs), so "José" in Latin-1
// reads as "José" and is written back as the same bytes. A line the writer changes in a Latin-1
// file stays Latin-1 where its text allows.
//
// Every call goes to the file. A write builds the new text in a temporary file and renames it over
// the old one, holding an in-process lock and an advisory lock on the folder, so concurrent writers
// in several threads and processes never leave a torn file and never lose each other's keys; a
// write that fails (a full disk, a quota) leaves the old file as it was.
class IniFile
{
public:
    // The file read and parsed once, for reading several keys: a reader of many settings takes
    // one of these instead of going to the file for each key. It does not see later writes.
    class Snapshot
    {
    public:
        explicit Snapshot(const QString &path);
        bool Exists() const { return m_exists; }
        std::optional<QString> Value(const QString &section, const QString &key) const;
        QStringList Sections() const;
        QStringList Keys(const QString &section) const;

    private:
        struct Section
        {
            QString name;
            std::vector<std::pair<QString, QString>> keys; // name, value; in file order
        };
        const Section *Find(const QString &section) const;

        bool m_exists = false;
        std::vector<Section> m_sections; // in file order, duplicates included
    };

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

    // How many times a file has been parsed in this process (for tests of readers that must
    // parse a file once however many keys they read).
    static long ParseCount();
};

} // namespace vexa::platform
