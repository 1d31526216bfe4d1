#pragma once

#include "addressbook/user.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

class CBaseAddrBkManager;
class CContactInfo;

namespace vexa::ui {

// Turns the cells of an import row into a contact record by the column mapping the user chose:
// each column mapped to a layout field feeds that field, left to right, and a column mapped to
// "Contact Group" adds groups. Group names are only looked up: a name the address book lacks
// becomes a new group (one for all spellings of it, letter case ignored) that the record refers to
// by a placeholder until CreateNewGroups stored it, after the user said "Proceed".
class CImportConverter
{
public:
    static const QString GroupColumn; // "Contact Group"

    // mapping: the chosen name of each column, empty for a column that is not imported.
    // stripQuotes: cells keep quotes around their text (workbook cells) that are not part of it.
    CImportConverter(const CContactInfo &layout, CBaseAddrBkManager &addrBk,
                     const QStringList &mapping, bool autoFirstName, bool stripQuotes);

    CUser Convert(const QStringList &cells);
    // The names of the groups to create, in the order the rows first named them.
    const QStringList &NewGroups() const { return m_newGroups; }
    // The placeholder group ID a record carries for the k-th new group.
    static long Placeholder(int k) { return -1 - k; }

    // Parses a date cell, date part only: the workbook's "yyyy-MM-dd hh:mm:ss", the export's
    // "dd MMMM yyyy", and the usual day-first and locale forms. Invalid when none fits.
    static QDate ParseDate(const QString &text);

private:
    struct Column
    {
        int cell;
        int type; // a field type, or -1 for the group column
        int column;
        QStringList choices;
    };
    void AddGroups(const QString &cell, CUser &record);

    CBaseAddrBkManager &m_addrBk;
    std::vector<Column> m_columns;
    bool m_autoFirstName;
    bool m_stripQuotes;
    QHash<QString, long> m_groupIDs; // case-folded name -> GrpID or placeholder
    QStringList m_newGroups;
};

// The mapping a file's first row names when it is a header: every cell that is not empty equals a
// mapping choice (blanks around it and letter case ignored) and at least one is. Gives the choice
// each column names (empty for an empty cell); nothing when the row is data.
std::optional<QStringList> HeaderMapping(const QStringList &firstRow, const QStringList &choices);

// Stores the new groups that the records refer to, in the order the file named them (a group
// named only by records that failed validation is not made). ids gets each new group's GrpID by
// its placeholder index. False at the first that cannot be stored, with its name.
bool CreateNewGroups(CBaseAddrBkManager &addrBk, const QStringList &names,
                     const std::vector<CUser> &records, std::vector<long> &ids,
                     QString &failedName);
// Puts the stored groups' IDs in place of the records' placeholders.
void ResolvePlaceholders(std::vector<CUser> &records, const std::vector<long> &ids);

} // namespace vexa::ui
