/*
 * Turns engine data into text-and-data entries and puts them, sorted by text without regard to
 * letter case, into combo boxes and list widgets. Entries converts a reference map. ContactEntries
 * and BookEntries read the address book and the appointment books through the resource handler,
 * and give an empty vector when that manager is missing. FillSorted takes its entries by value, so
 * sorting never reorders the caller's vector.
 */
#include "accountsfill.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "scheduling/apptbkmanager.h"

#include <QComboBox>
#include <QListWidget>
#include <algorithm>

namespace vexa::ui::accounts {

namespace {

void SortByText(std::vector<ListEntry> &entries)
{
    // stable_sort keeps entries whose texts differ only in case, such as "abc" and "ABC", in the
    // order they were given.
    std::stable_sort(entries.begin(), entries.end(), [](const ListEntry &a, const ListEntry &b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
}

} // namespace

void FillSorted(QComboBox &combo, std::vector<ListEntry> entries)
{
    SortByText(entries);
    for (const ListEntry &entry : entries)
        combo.addItem(entry.text, entry.data);
}

void FillSorted(QListWidget &list, std::vector<ListEntry> entries)
{
    SortByText(entries);
    for (const ListEntry &entry : entries) {
        auto *item = new QListWidgetItem(entry.text, &list);
        item->setData(Qt::UserRole, entry.data);
    }
}

std::vector<ListEntry> Entries(const std::map<qint32, QString> &list)
{
    std::vector<ListEntry> entries;
    for (const auto &[id, text] : list)
        entries.push_back({text, id});
    return entries;
}

std::vector<ListEntry> ContactEntries()
{
    std::vector<ListEntry> entries;
    CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
    if (!book)
        return entries;
    std::vector<CUser> contacts;
    book->GetAllContacts(contacts);
    entries.reserve(contacts.size());
    for (const CUser &contact : contacts)
        entries.push_back({contact.ContactInfoStr[0], qlonglong(contact.UserID)});
    return entries;
}

std::vector<ListEntry> BookEntries()
{
    std::vector<ListEntry> entries;
    CApptBkManager *manager = CResourceHandler::GetInstance()->GetApptBkManager();
    if (!manager)
        return entries;
    std::vector<CApptBookItem> books;
    manager->GetApptBookList(books);
    for (const CApptBookItem &book : books)
        entries.push_back({book.ApptBookName, book.ApptBookID});
    return entries;
}

bool HasChosenEntry(const QComboBox &combo)
{
    const int index = combo.currentIndex();
    // Typing in an editable combo changes currentText while currentIndex can stay on an item, so
    // the exact, case-sensitive comparison catches typed text. "smith" typed over "Smith" counts
    // as not chosen, and an empty combo gives index -1.
    return index >= 0 && combo.currentText() == combo.itemText(index);
}

} // namespace vexa::ui::accounts
