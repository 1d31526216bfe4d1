/*
 * Converts import rows into CUser records. The constructor resolves each mapped column once into
 * its cell index, field type, record column and choices, so Convert only walks that list per row.
 * Group names are resolved through a case-folded cache shared by all rows of one converter. A
 * group the address book lacks gets the negative placeholder -1-k and is appended to m_newGroups.
 * After the user agrees, CreateNewGroups stores the groups that are actually referred to, and
 * ResolvePlaceholders swaps in their real IDs. HeaderMapping decides whether a first row names
 * columns.
 */
#include "importconvert.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/contactinfo.h"

#include <QLocale>
#include <algorithm>

namespace vexa::ui {

const QString CImportConverter::GroupColumn = QStringLiteral("Contact Group");

CImportConverter::CImportConverter(const CContactInfo &layout, CBaseAddrBkManager &addrBk,
                                   const QStringList &mapping, bool autoFirstName, bool stripQuotes)
    : m_addrBk(addrBk), m_autoFirstName(autoFirstName), m_stripQuotes(stripQuotes)
{
    // The cell index is kept with each column, so mapped columns may sit in any order in the file.
    for (int cell = 0; cell < mapping.size(); ++cell) {
        const QString &name = mapping[cell];
        if (name.isEmpty())
            continue;
        if (name.compare(GroupColumn, Qt::CaseInsensitive) == 0) {
            // Type -1 matches no field case, so Convert sends this column to AddGroups.
            m_columns.push_back({cell, -1, 0, {}});
            continue;
        }
        const int index = layout.FindFieldIndex(name);
        // Names that are no longer in the layout are ignored rather than refused.
        if (index < 0)
            continue;
        const CContactField &field = layout.Fields[index];
        m_columns.push_back({cell, field.Type, field.Column, field.Choices});
        // A column of its own for the first name switches the automatic one off.
        if (field.Type == FieldText && field.Column == 2)
            m_autoFirstName = false;
    }
}

QDate CImportConverter::ParseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The first ten characters cover a "yyyy-MM-dd" date followed by a time.
    QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
    if (date.isValid())
        return date;
    const QLocale c = QLocale::c(), system = QLocale::system();
    // The system locale is tried before C, and the formats in list order; the first valid reading
    // wins. An ambiguous "3/4/yyyy" is therefore read by the system's short format before the
    // day-first "d/M/yyyy".
    for (const QLocale &locale : {system, c}) {
        for (const QString &format :
             {locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat),
              QStringLiteral("d/M/yyyy"), QStringLiteral("d-M-yyyy"), QStringLiteral("d.M.yyyy"),
              QStringLiteral("d MMMM yyyy"), QStringLiteral("d MMM yyyy"),
              QStringLiteral("MMMM d, yyyy")}) {
            date = locale.toDate(trimmed, format);
            if (date.isValid())
                return date;
        }
    }
    return {};
}

void CImportConverter::AddGroups(const QString &cell, CUser &record)
{
    QStringList names = cell.split(QLatin1Char(';'));
    // For example, "Sales;VIP;" gives Sales and VIP. An empty cell gives no group at all.
    if (names.back().isEmpty())
        names.removeLast(); // what follows the last ";" is a name only when it is not empty
    for (const QString &name : std::as_const(names)) {
        // Case folding makes "Sales" and "SALES" one cache entry, so both resolve to the same ID
        // or placeholder.
        const QString key = name.toCaseFolded();
        auto known = m_groupIDs.find(key);
        if (known == m_groupIDs.end()) {
            long grpID = 0;
            if (!m_addrBk.FindGroupIDByName(grpID, name)) {
                // The placeholder takes the next index in m_newGroups: the first unknown name gets
                // -1 and the second gets -2.
                grpID = Placeholder(int(m_newGroups.size()));
                m_newGroups << name;
            }
            known = m_groupIDs.insert(key, grpID);
        }
        record.GrpIDs.push_back(*known);
    }
}

CUser CImportConverter::Convert(const QStringList &cells)
{
    CUser record;
    // Reset gives every field its empty value, so an unmapped or unmatched field stays empty.
    record.Reset();
    for (const Column &column : m_columns) {
        // value() returns an empty string past the row's end, so a short row just leaves its
        // remaining fields empty.
        QString text = cells.value(column.cell);
        if (m_stripQuotes) {
            // Quotes are removed only at the two ends, any number of them: ""Smith"" becomes
            // Smith, while inner quotes stay.
            qsizetype from = 0, to = text.size();
            while (from < to && text[from] == QLatin1Char('"'))
                ++from;
            while (to > from && text[to - 1] == QLatin1Char('"'))
                --to;
            text = text.mid(from, to - from);
        }
        switch (column.type) {
        case FieldText:
            record.SetStrColumn(text, unsigned(column.column));
            break;
        case FieldChoice:
            // The choice's position is stored, matched without regard to letter case. A cell that
            // matches no choice leaves the field as Reset set it.
            for (int k = 0; k < column.choices.size(); ++k)
                if (column.choices[k].compare(text, Qt::CaseInsensitive) == 0) {
                    record.SetIntColumn(k, unsigned(column.column));
                    break;
                }
            break;
        case FieldDate: {
            const QDate date = ParseDate(text);
            const QDateTime value(date, QTime(0, 0));
            // An unparsed or empty date clears the field instead of storing an invalid date.
            record.SetDateColumn(date.isValid() ? &value : nullptr, unsigned(column.column));
            break;
        }
        default:
            AddGroups(text, record);
            break;
        }
    }
    const QString &name = record.ContactInfoStr[0];
    if (m_autoFirstName && !name.isEmpty()) {
        const qsizetype blank = name.indexOf(QLatin1Char(' '));
        // The first name is the text before the first space: "Ann Lee" gives "Ann", and a name
        // with no space is used whole.
        record.ContactInfoStr[2] = blank < 0 ? name : name.left(blank);
    }
    return record;
}

bool CreateNewGroups(CBaseAddrBkManager &addrBk, const QStringList &names,
                     const std::vector<CUser> &records, std::vector<long> &ids, QString &failedName)
{
    ids.assign(size_t(names.size()), 0);
    std::vector<bool> used(size_t(names.size()), false);
    // Placeholder -1-k marks index k as used, so -3 marks the third name. Names that no record
    // refers to are skipped, and their ids stay 0.
    for (const CUser &record : records)
        for (long grpID : record.GrpIDs)
            if (grpID < 0 && size_t(-1 - grpID) < used.size())
                used[size_t(-1 - grpID)] = true;
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (!used[size_t(k)])
            continue;
        // ids[k] receives the stored group's ID.
        if (addrBk.AddGroup(names[k], QString(), {}, &ids[size_t(k)]) != CBaseAddrBkManager::Ok) {
            failedName = names[k];
            // Groups already stored before the failing one stay stored.
            return false;
        }
    }
    return true;
}

void ResolvePlaceholders(std::vector<CUser> &records, const std::vector<long> &ids)
{
    for (CUser &record : records)
        for (long &grpID : record.GrpIDs)
            if (grpID < 0 && size_t(-1 - grpID) < ids.size())
                grpID = ids[size_t(-1 - grpID)];
}

std::optional<QStringList> HeaderMapping(const QStringList &firstRow, const QStringList &choices)
{
    QStringList mapping;
    bool named = false;
    for (const QString &cell : firstRow) {
        const QString name = cell.trimmed();
        // An empty cell keeps its column position and maps to nothing.
        if (name.isEmpty()) {
            mapping << QString();
            continue;
        }
        const auto choice = std::find_if(choices.begin(), choices.end(), [&](const QString &c) {
            return c.compare(name, Qt::CaseInsensitive) == 0;
        });
        // A single non-empty cell that names no choice makes the whole row data.
        if (choice == choices.end())
            return std::nullopt;
        // The choice's own spelling is stored, so " full NAME " maps exactly like the layout's
        // name.
        mapping << *choice;
        named = true;
    }
    // A row whose cells are all empty is data, not a header.
    if (!named)
        return std::nullopt;
    return mapping;
}

} // namespace vexa::ui
