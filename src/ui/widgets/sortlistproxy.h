#pragma once

#include <QLocale>
#include <QSortFilterProxyModel>
#include <array>
#include <vector>

namespace vexa::ui {

// How a list column compares.
enum SortColumnKind
{
    SortAsText = 0,     // case-sensitive, character code by character code
    SortAsDateTime = 1, // a date and time; unreadable dates before every readable one
    SortAsNumber = 2    // the whole number the text starts with; no number reads as 0
};

// A date or number column may give its value for sorting under this role (a QDateTime or QDate,
// an integer); without one the column's text is read, once per row and sort.
inline constexpr int SortValueRole = Qt::UserRole + 0x5000;

// One row's value in the sorted column.
struct SortKey
{
    QString text;
    qint64 value = 0;
    bool valid = true; // false: a date that cannot be read
};

// Negative, 0 or positive. Equal values compare 0 in every kind, so ties keep their order.
int CompareSortKeys(int kind, const SortKey &a, const SortKey &b);
// The base-10 whole number at the start of the text (after blanks, with its sign), as the C
// library reads it; 0 when the text does not start with one; out-of-range values are clamped.
qint64 LeadingInteger(const QString &text);
// The forms a date (and time) takes in the locale: long and short, with and without the time.
QStringList LocaleDateTimeFormats(const QLocale &locale);
// A date and time in one of those forms, or in ISO form; invalid when the text is none of these.
QDateTime ParseLocaleDateTime(const QString &text, const QStringList &formats);

// Sorts a list model by one column of a given kind. Keys are read once per sort (and again only
// for rows that change), never per comparison, so lists of 100,000 rows sort at once. Equal rows
// keep the order they were shown in before the sort.
class SortListProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SortListProxy(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    // Sorts by the column as the given kind; an unknown kind sorts as text.
    void SortBy(int column, int kind, Qt::SortOrder order);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    SortKey ReadKey(int row, const QStringList &dateFormats) const;
    void ReadKeys() const;
    void OnRowsInserted(int first, int last);
    void OnRowsRemoved(int first, int last);
    void OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void ForgetKeys();
    qint64 Rank(int sourceRow) const;

    int m_kind = SortAsText;
    mutable std::vector<SortKey> m_keys; // by source row, for the sorted column
    mutable bool m_keysRead = false;
    std::vector<qint64> m_rank; // by source row: its place before the current sort
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vexa::ui
