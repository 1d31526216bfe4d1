#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <functional>
#include <vector>

namespace vexa::ui {

// One line of a check list: its text, the ID it stands for (UserID or GrpID) and its tick.
struct CheckListEntry
{
    QString text;
    long id = 0;
};

// The lines of a sorted check list, filled in one pass however many there are (an address book
// of 100,000 contacts): sorted by text ignoring case, equal texts in the order given, all
// unticked. A line is found again by its ID after every refill.
class CheckListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int IDRole = Qt::UserRole;

    explicit CheckListModel(QObject *parent = nullptr);

    // Replaces every line.
    void Fill(std::vector<CheckListEntry> entries);
    void Clear() { Fill({}); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int Count() const { return int(m_entries.size()); }
    const QString &Text(int row) const { return m_entries[size_t(row)].text; }
    long ItemData(int row) const { return m_entries[size_t(row)].id; }
    bool Checked(int row) const { return m_checked[size_t(row)] != 0; }
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    // Ticks each line as the rule says for its ID, in one change.
    void SetChecksByID(const std::function<bool(long id)> &ticked);
    // The first line from the top with the ID, -1 when none.
    int FindItemData(long id) const;
    // The IDs of the ticked lines, top to bottom.
    std::vector<long> CheckedIDs() const;

    // The order that sorts the texts ignoring case, equal texts keeping their order.
    static std::vector<int> SortedOrder(const std::vector<QString> &texts);

Q_SIGNALS:
    // A person ticked or cleared the line (not the owner's SetChecked).
    void CheckToggled(int row, bool checked);

private:
    std::vector<CheckListEntry> m_entries;
    std::vector<char> m_checked;
    QHash<long, int> m_firstRow; // ID to the first line with it
};

} // namespace vexa::ui
