#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <vector>

class QComboBox;
class QListWidget;

// How the accounts windows fill their lists from the engines.
namespace vexa::ui::accounts {

struct ListEntry
{
    QString text;
    QVariant data;
};

// Fills the combo with the entries sorted by text, letter case aside, as a sorted Windows list
// keeps them ("** All **" before any name that starts with a letter or a digit).
void FillSorted(QComboBox &combo, std::vector<ListEntry> entries);
// The same for a sorted list box: each entry's data under Qt::UserRole.
void FillSorted(QListWidget &list, std::vector<ListEntry> entries);

// A reference list of the accounts engine as entries: its text, its ID as data.
std::vector<ListEntry> Entries(const std::map<qint32, QString> &list);

// Every contact's name with its UserID: nothing when there is no address book.
std::vector<ListEntry> ContactEntries();

// Every appointment book's name with its ApptBookID, in the book manager's order.
std::vector<ListEntry> BookEntries();

// Whether the user picked one of the combo's entries, rather than typing a text over it.
bool HasChosenEntry(const QComboBox &combo);

} // namespace vexa::ui::accounts
