/*
 * Sorts a list model by one column through a proxy. The proxy reads each row's sort key once into
 * m_keys and answers every comparison from that cache. SortBy stores each source row's current
 * shown position in m_rank and marks the keys unread, so the first lessThan calls ReadKeys.
 * Signals from the source model keep both vectors in step: inserted and removed rows are spliced
 * in or out, changed cells are read again, and moves, resets and layout changes drop both vectors.
 * Ties fall back to m_rank, so equal rows keep their earlier order.
 */
#include "sortlistproxy.h"

#include <limits>

namespace vexa::ui {

namespace {

// Rows added after a sort come after every row that was shown, in their own order.
constexpr qint64 NewRowRank = qint64(1) << 40;

// Needs only operator<, so it serves both the qint64 values and the int that QString::compare
// returns.
template <class T> int Compare(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int CompareSortKeys(int kind, const SortKey &a, const SortKey &b)
{
    switch (kind) {
    case SortAsDateTime:
        // A date that cannot be read compares lower than any readable one.
        if (a.valid != b.valid)
            return a.valid ? 1 : -1;
        // Two unreadable dates tie, which leaves their order to the rank.
        return a.valid ? Compare(a.value, b.value) : 0;
    case SortAsNumber:
        return Compare(a.value, b.value);
    default:
        // QString::compare may return any negative or positive number; comparing it with 0 folds
        // it to -1, 0 or 1.
        return Compare(QString::compare(a.text, b.text, Qt::CaseSensitive), 0);
    }
}

qint64 LeadingInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    // A sign counts only right after the leading blanks. "- 5" reads 0, because the blank after
    // the sign stops the digit loop.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Before each step it checks whether value * 10 + digit would pass Max, and if so stays at
        // Max. "12a" gives 12, and a twenty-digit number gives Max (or -Max with a minus).
        value = value > (Max - digit) / 10 ? Max : value * 10 + digit;
    }
    return negative ? -value : value;
}

QStringList LocaleDateTimeFormats(const QLocale &locale)
{
    QStringList formats;
    // Six forms in this order: short date with long time, short date with short time, short date
    // alone, then the same three for the long date. The first form that parses wins, so this order
    // settles text that more than one form accepts.
    for (const QLocale::FormatType date : {QLocale::ShortFormat, QLocale::LongFormat}) {
        for (const QLocale::FormatType time : {QLocale::LongFormat, QLocale::ShortFormat})
            formats << locale.dateFormat(date) + u' ' + locale.timeFormat(time);
        formats << locale.dateFormat(date);
    }
    return formats;
}

QDateTime ParseLocaleDateTime(const QString &text, const QStringList &formats)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Parses with the default locale, the same locale ReadKey's callers build the formats from.
    const QLocale locale;
    for (const QString &format : formats) {
        const QDateTime parsed = locale.toDateTime(trimmed, format);
        if (parsed.isValid())
            return parsed;
    }
    const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
    // Falls back to an ISO date and time, then to an ISO date taken at the start of its day. An
    // invalid QDate gives an invalid QDateTime, so unreadable text ends invalid.
    return iso.isValid() ? iso : QDate::fromString(trimmed, Qt::ISODate).startOfDay();
}

SortListProxy::SortListProxy(QObject *parent) : QSortFilterProxyModel(parent) {}

void SortListProxy::setSourceModel(QAbstractItemModel *model)
{
    // Drops the handlers on the previous source, so its signals no longer touch this proxy's
    // vectors.
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    ForgetKeys();
    // Connected before the base class connects its own handlers, so the keys are up to date by
    // the time it sorts changed or added rows in.
    if (model) {
        // Moves, resets and layout changes reorder rows wholesale, so both vectors are thrown away
        // rather than patched.
        const auto forget = [this] { ForgetKeys(); };
        m_connections << connect(model, &QAbstractItemModel::dataChanged, this,
                                 &SortListProxy::OnDataChanged)
                      << connect(model, &QAbstractItemModel::rowsInserted, this,
                                 [this](const QModelIndex &, int first, int last) {
                                     OnRowsInserted(first, last);
                                 })
                      << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                 [this](const QModelIndex &, int first, int last) {
                                     OnRowsRemoved(first, last);
                                 })
                      << connect(model, &QAbstractItemModel::rowsMoved, this, forget)
                      << connect(model, &QAbstractItemModel::modelReset, this, forget)
                      << connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    }
    QSortFilterProxyModel::setSourceModel(model);
}

void SortListProxy::SortBy(int column, int kind, Qt::SortOrder order)
{
    // Any value other than the two known non-text kinds becomes text, the third case ReadKey
    // handles.
    m_kind = kind == SortAsDateTime || kind == SortAsNumber ? kind : SortAsText;
    // Remember the order shown now: ties keep it.
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    // Every source row starts with NewRowRank; the loop then gives each shown row its place on
    // screen. For example, source row 5 shown third gets rank 2.
    m_rank.assign(size_t(rows), NewRowRank);
    // With no columns, index(row, 0) would not be a valid index to map.
    if (columnCount() > 0)
        for (int row = 0; row < rowCount(); ++row)
            m_rank[size_t(mapToSource(index(row, 0)).row())] = row;
    // The column or kind may have changed, so the keys are read again on the first comparison.
    m_keysRead = false;
    // With the same column and order, invalidate resorts with the current settings, so the new
    // ranks and kind still apply.
    if (sortColumn() == column && sortOrder() == order)
        invalidate();
    else
        sort(column, order);
}

bool SortListProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Keys are read on the first comparison after they were dropped, which is why the cache and
    // its flag are mutable.
    if (!m_keysRead)
        ReadKeys();
    const size_t l = size_t(left.row());
    const size_t r = size_t(right.row());
    // Rows outside the cache skip the key comparison and are ordered by rank alone.
    if (l < m_keys.size() && r < m_keys.size())
        if (const int order = CompareSortKeys(m_kind, m_keys[l], m_keys[r]))
            return order < 0;
    // The base class sorts descending by asking the other way round; ties keep their shown
    // order either way.
    return sortOrder() == Qt::AscendingOrder ? Rank(left.row()) < Rank(right.row())
                                             : Rank(right.row()) < Rank(left.row());
}

qint64 SortListProxy::Rank(int sourceRow) const
{
    // A row past the end of m_rank follows every ranked row, in source order: unranked source row
    // 7 gets NewRowRank + 7.
    return size_t(sourceRow) < m_rank.size() ? m_rank[size_t(sourceRow)] : NewRowRank + sourceRow;
}

SortKey SortListProxy::ReadKey(int row, const QStringList &dateFormats) const
{
    SortKey key;
    const QModelIndex cell = sourceModel()->index(row, sortColumn());
    // Text columns never ask for SortValueRole; they always compare the display text.
    const QVariant sortValue = m_kind == SortAsText ? QVariant() : cell.data(SortValueRole);
    if (m_kind == SortAsDateTime && sortValue.isValid()) {
        // A QDate value counts from the start of that day.
        const QDateTime when = sortValue.typeId() == QMetaType::QDate
                                   ? sortValue.toDate().startOfDay()
                                   : sortValue.toDateTime();
        key.valid = when.isValid();
        // An unreadable date gets 0, but CompareSortKeys never compares the values of two
        // unreadable dates.
        key.value = key.valid ? when.toMSecsSinceEpoch() : 0;
        return key;
    }
    if (m_kind == SortAsNumber && sortValue.isValid()) {
        key.value = sortValue.toLongLong();
        return key;
    }
    // Without a SortValueRole value the display text is parsed, so in a number column "42 kB"
    // sorts as 42.
    key.text = cell.data(Qt::DisplayRole).toString();
    if (m_kind == SortAsNumber) {
        key.value = LeadingInteger(key.text);
    } else if (m_kind == SortAsDateTime) {
        const QDateTime when = ParseLocaleDateTime(key.text, dateFormats);
        key.valid = when.isValid();
        key.value = key.valid ? when.toMSecsSinceEpoch() : 0;
    }
    return key;
}

void SortListProxy::ReadKeys() const
{
    m_keys.clear();
    m_keysRead = true;
    // With no source or no sort column the cache stays empty while marked as read, so lessThan
    // orders by rank alone until something drops it.
    if (!sourceModel() || sortColumn() < 0)
        return;
    const QStringList formats
        = m_kind == SortAsDateTime ? LocaleDateTimeFormats(QLocale()) : QStringList();
    const int rows = sourceModel()->rowCount();
    m_keys.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row)
        m_keys.push_back(ReadKey(row, formats));
}

void SortListProxy::OnRowsInserted(int first, int last)
{
    // New rows go in unranked at their source position, which keeps the later entries lined up
    // with their source rows.
    if (size_t(first) <= m_rank.size())
        m_rank.insert(m_rank.begin() + first, size_t(last - first + 1), NewRowRank);
    // If the cache is unread or cannot be spliced at that position, it is left for a full read
    // instead.
    if (!m_keysRead || size_t(first) > m_keys.size() || sortColumn() < 0) {
        m_keysRead = false;
        return;
    }
    const QStringList formats
        = m_kind == SortAsDateTime ? LocaleDateTimeFormats(QLocale()) : QStringList();
    std::vector<SortKey> added;
    // Only the new rows are read, so one appended row costs one key, not the whole list.
    for (int row = first; row <= last; ++row)
        added.push_back(ReadKey(row, formats));
    m_keys.insert(m_keys.begin() + first, added.begin(), added.end());
}

void SortListProxy::OnRowsRemoved(int first, int last)
{
    // A removal that reaches past a vector's end clears that vector, since its indices would no
    // longer match the source rows.
    const auto erase = [first, last](auto &rows) {
        if (size_t(last) < rows.size())
            rows.erase(rows.begin() + first, rows.begin() + last + 1);
        else
            rows.clear();
    };
    erase(m_rank);
    // Keys cleared this way must also be marked unread, or the next sort would order by rank
    // alone.
    if (m_keysRead && size_t(last) >= m_keys.size())
        m_keysRead = false;
    erase(m_keys);
}

void SortListProxy::OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Only changes that span the sorted column matter; rows past the cache wait for the next full
    // read.
    if (!m_keysRead || sortColumn() < topLeft.column() || sortColumn() > bottomRight.column())
        return;
    const QStringList formats
        = m_kind == SortAsDateTime ? LocaleDateTimeFormats(QLocale()) : QStringList();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        if (size_t(row) < m_keys.size())
            m_keys[size_t(row)] = ReadKey(row, formats);
}

void SortListProxy::ForgetKeys()
{
    // After this, the next comparison reads every key again, and ties follow source order because
    // no row has a rank.
    m_keysRead = false;
    m_keys.clear();
    m_rank.clear();
}

} // namespace vexa::ui
