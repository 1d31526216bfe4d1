// The appointment searches of the history, appointment and print dialogs, and the printout.
#include "apptbkmanager.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "platform/printcanvas.h"
#include "platform/progress.h"

#include <algorithm>
#include <tuple>

using vexa::platform::IPrintCanvas;
using vexa::platform::PrintFont;

namespace {

// The printout's layout in logical units (600 per inch): it fits A4 and Letter alike.
constexpr int TitleX = 100;
constexpr int TitleY = 0;
constexpr int HeadY = 120;
constexpr int FirstLineY = 220;
constexpr int LineStep = 100;
constexpr int PageMarkX = 2100;
constexpr int PageMarkY = 6200;
// One x position per printed column, indexed alongside heads and cells, which both have five
// entries.
constexpr int ColumnX[] = {100, 600, 1100, 1600, 2200};
const PrintFont TitleFont{QStringLiteral("Arial"), 95, 700};
const PrintFont TextFont{QStringLiteral("Arial"), 80, 400};

// A Contact recipient matches by ID. A Group recipient asks the address book, and never matches
// when there is none. Any other type never matches.
bool HasContact(const CApptItem &appt, long userID, CBaseAddrBkManager *addressBook)
{
    return std::any_of(appt.Recipients.begin(), appt.Recipients.end(), [&](const CRecipient &r) {
        if (r.RecipientType == CRecipient::Contact)
            return r.RecipientID == userID;
        if (r.RecipientType == CRecipient::Group)
            return addressBook && addressBook->IsUserInGroup(userID, r.RecipientID);
        return false;
    });
}

// Tuples compare year, then month, then day, so range tests follow calendar order even for fields
// that form no valid QDate. For example, 30 February falls between the 1st of February and the 1st
// of March.
auto DateKey(int year, int month, int day)
{
    return std::make_tuple(year, month, day);
}

auto DateKey(const QDate &date)
{
    return DateKey(date.year(), date.month(), date.day());
}

QString TimeText(int hour, int minute)
{
    // Pads each part to two digits, so 9 and 5 give 09:05.
    return QString::asprintf("%.2d:%.2d", hour, minute);
}

} // namespace

// The address book is fetched before the list lock is taken. Either test suffices, and the subject
// test is case-sensitive. Results are appended to found rather than replacing it.
void CApptBkManager::FindAppointments(const QString &text, long userID, bool byContact, bool byText,
                                      std::vector<CApptItem> &found) const
{
    CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager();
    std::lock_guard apptLock(m_apptLock);
    for (const CApptItem &appt : m_appts)
        if ((byContact && HasContact(appt, userID, addressBook))
            || (byText && appt.Subject.contains(text)))
            found.push_back(appt);
}

// Appends matches; found is not cleared.
void CApptBkManager::GetAppointmentsByDate(const QDate &date, std::vector<CApptItem> &found) const
{
    std::lock_guard apptLock(m_apptLock);
    for (const CApptItem &appt : m_appts)
        if (DateKey(appt.ApptYr, appt.ApptMonth, appt.ApptDay) == DateKey(date))
            found.push_back(appt);
}

int CApptBkManager::IsApptNameInUse(int apptID, const QString &name) const
{
    std::lock_guard apptLock(m_apptLock);
    return std::any_of(m_appts.begin(), m_appts.end(),
                       [&](const CApptItem &appt) {
                           // The appointment itself is skipped, so keeping its own name, in any
                           // case, does not count as in use.
                           return appt.ApptID != apptID
                                  && appt.ApptName.compare(name, Qt::CaseInsensitive) == 0;
                       })
               ? 1
               : 0;
}

void CApptBkManager::GetApptsForPrint(const QDate &from, const QDate &to, int apptBookID,
                                      const std::vector<int> &priorities,
                                      std::vector<CApptItem> &appts) const
{
    // Cleared first, unlike the searches. Both ends of the range are inclusive, and an empty
    // priority list selects nothing.
    appts.clear();
    std::lock_guard apptLock(m_apptLock);
    for (const CApptItem &appt : m_appts) {
        const auto day = DateKey(appt.ApptYr, appt.ApptMonth, appt.ApptDay);
        if (appt.ApptBookID == apptBookID && day >= DateKey(from) && day <= DateKey(to)
            && IsInList(appt.Priority, priorities))
            appts.push_back(appt);
    }
}

int CApptBkManager::PrepareApptBookPrint(const QDate &from, const QDate &to,
                                         const std::vector<int> &books,
                                         const std::vector<int> &priorities,
                                         std::vector<CPrintApptBkItem> &pages) const
{
    // Each book starts its own page, in the order books lists them; a book with nothing in range
    // adds no page.
    for (const int apptBookID : books) {
        std::vector<CApptItem> appts;
        GetApptsForPrint(from, to, apptBookID, priorities, appts);
        // Earliest first by ApptDateTime; being stable, the sort keeps list order among equal
        // date-times.
        std::stable_sort(appts.begin(), appts.end());
        CPrintApptBkItem page;
        page.ApptBookID = apptBookID;
        for (CApptItem &appt : appts) {
            // A full page is pushed only when another appointment needs room. For example, if
            // ApptsPerPage were 10, 25 appointments would give pages of 10, 10 and 5.
            if (int(page.ApptList.size()) == ApptsPerPage) {
                pages.push_back(page);
                page.ApptList.clear();
            }
            page.ApptList.push_back(std::move(appt));
        }
        if (!page.ApptList.empty())
            pages.push_back(std::move(page));
    }
    // pages is not cleared, so the count includes any pages already in it.
    return int(pages.size());
}

void CApptBkManager::PrintApptBook(IPrintCanvas &canvas, int page,
                                   const std::vector<CPrintApptBkItem> &pages) const
{
    // Pages are numbered from 1; an out-of-range number draws nothing.
    if (page < 1 || page > int(pages.size()))
        return;
    const CPrintApptBkItem &printed = pages[size_t(page - 1)];
    CApptBookItem book; // a book deleted since has an empty name
    GetApptBook(printed.ApptBookID, book);

    // The caller's font is saved here and put back at the end.
    const PrintFont previous = canvas.Font();
    canvas.SetFont(TitleFont);
    canvas.DrawText(TitleX, TitleY, QStringLiteral("Appointment Book Name: ") + book.ApptBookName);
    const QString heads[]
        = {QStringLiteral("Date"), QStringLiteral("Start Time"), QStringLiteral("End Time"),
           QStringLiteral("Appt Name"), QStringLiteral("Subject")};
    for (size_t i = 0; i < std::size(heads); ++i)
        canvas.DrawText(ColumnX[i], HeadY, heads[i]);

    canvas.SetFont(TextFont);
    int y = FirstLineY;
    for (const CApptItem &appt : printed.ApptList) {
        const QString cells[] = {
            QString::asprintf("%.2d/%.2d/%d", appt.ApptDay, appt.ApptMonth, appt.ApptYr),
            TimeText(appt.StartHour, appt.StartMinute),
            TimeText(appt.EndHour, appt.EndMinute),
            appt.ApptName,
            appt.Subject,
        };
        for (size_t i = 0; i < std::size(cells); ++i)
            canvas.DrawText(ColumnX[i], y, cells[i]);
        y += LineStep;
    }
    canvas.DrawText(PageMarkX, PageMarkY, QStringLiteral("-- Page %1 --").arg(page));
    canvas.SetFont(previous);
}

// The first page uses the canvas as given, and each later page asks for a new one; a refusal or a
// cancel stops the run. Returns the number of pages drawn, with progress stepped once for each
// page.
int CApptBkManager::PrintApptBookPages(IPrintCanvas &canvas,
                                       const std::vector<CPrintApptBkItem> &pages,
                                       vexa::platform::IProgress *progress) const
{
    int printed = 0;
    for (int page = 1; page <= int(pages.size()); ++page) {
        if (progress && progress->Cancelled())
            break;
        if (page > 1 && !canvas.NewPage())
            break;
        PrintApptBook(canvas, page, pages);
        ++printed;
        if (progress)
            progress->StepIt();
    }
    return printed;
}
