// The history, appointment and print dialogs read appointments through these searches, and the
// printout is what goes on the reception desk: a missing day at either end of the range, a page
// overflowing, or a book run into another's page is plain to see on paper.
#include "apptfixture.h"

#include "platform/progress.h"
#include "platform/recordingprintcanvas.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

using platform::PrintFont;
using platform::RecordingPrintCanvas;

QStringList Names(const std::vector<CApptItem> &appts)
{
    // Names in result order, so comparisons check the order too.
    QStringList names;
    for (const CApptItem &appt : appts)
        names << appt.ApptName;
    return names;
}

class ApptSearchTest : public ApptBkTest
{
protected:
    CApptItem Add(const QString &name, const QDate &date, quint8 priority = CApptItem::Low,
                  int book = 0, int hour = 10)
    {
        // AddAppointment fills in the ID on the copy that is returned.
        CApptItem appt = Appt(name, date, hour);
        appt.Priority = priority;
        appt.ApptBookID = book;
        EXPECT_EQ(m_appts->AddAppointment(appt), 0);
        return appt;
    }
};

TEST_P(ApptSearchTest, FindAppointmentsByContactThroughGroupsAndBySubject)
{
    const long ann = AddContact("Ann", "+6591000001");
    const long bob = AddContact("Bob", "+6591000002");
    // Ann is in Family, so ViaGroup reaches her through the group.
    const long family = AddGroup("Family", {ann});
    StartAppts();
    CApptItem direct = Appt("Direct", QDate(2026, 6, 20));
    direct.Subject = "Eye test";
    direct.Recipients = {CRecipient(CRecipient::Contact, ann)};
    CApptItem viaGroup = Appt("ViaGroup", QDate(2026, 6, 21));
    viaGroup.Subject = "Dental";
    viaGroup.Recipients
        = {CRecipient(CRecipient::Contact, bob), CRecipient(CRecipient::Group, family)};
    CApptItem other = Appt("Other", QDate(2026, 6, 22));
    other.Subject = "eye drops";
    // A recipient of kind 7 naming Ann does not make Other hers, so only contact and group
    // recipients are matched.
    other.Recipients = {CRecipient(CRecipient::Contact, bob), CRecipient(7, ann)};
    for (CApptItem *appt : {&direct, &viaGroup, &other})
        ASSERT_EQ(m_appts->AddAppointment(*appt), 0);

    const struct
    {
        const char *name;
        QString text;
        long userID;
        bool byContact, byText;
        QStringList found;
    } cases[] = {
        {"contact, directly or through a group", "", ann, true, false, {"Direct", "ViaGroup"}},
        {"another contact", "", bob, true, false, {"ViaGroup", "Other"}},
        {"subject text, case counts", "Eye", 0, false, true, {"Direct"}},
        {"an empty text is in every subject", "", 0, false, true, {"Direct", "ViaGroup", "Other"}},
        {"both ways, each once", "Dental", ann, true, true, {"Direct", "ViaGroup"}},
        {"neither flag", "Eye", ann, false, false, {}},
    };
    // "Eye" misses "eye drops". With both flags, Dental matches ViaGroup by text and Ann matches
    // it too, yet ViaGroup is listed once.
    for (const auto &c : cases) {
        std::vector<CApptItem> found;
        m_appts->FindAppointments(c.text, c.userID, c.byContact, c.byText, found);
        EXPECT_EQ(Names(found), c.found) << c.name;
    }
    std::vector<CApptItem> found;
    m_appts->FindAppointments("", ann, true, false, found);
    // found[1] is ViaGroup, and its copy keeps both recipients.
    ASSERT_EQ(found[1].Recipients.size(), 2u); // copies carry their recipients
}

TEST_P(ApptSearchTest, NamesInUseIgnoreCaseAndTheAppointmentItself)
{
    StartAppts();
    const CApptItem first = Add("Checkup", QDate(2026, 6, 20));
    const CApptItem second = Add("Filling", QDate(2026, 6, 20));
    // An appointment's own name is not counted against it. ID 0 excludes none, so "checkup"
    // clashes.
    EXPECT_EQ(m_appts->IsApptNameInUse(first.ApptID, "Checkup"), 0);
    EXPECT_EQ(m_appts->IsApptNameInUse(first.ApptID, "FILLING"), 1);
    EXPECT_EQ(m_appts->IsApptNameInUse(0, "checkup"), 1);
    EXPECT_EQ(m_appts->IsApptNameInUse(second.ApptID, "Cleaning"), 0);
}

TEST_P(ApptSearchTest, AppointmentsOfADayAndForPrintIncludeBothEnds)
{
    StartAppts();
    Add("Before", QDate(2026, 6, 9));
    Add("From", QDate(2026, 6, 10), CApptItem::High);
    // Inside starts at 23:00 and To at 00:00 on the last day, so both ends of the range are
    // checked to the hour.
    Add("Inside", QDate(2026, 6, 15), CApptItem::Medium, 0, 23);
    Add("OtherBook", QDate(2026, 6, 15), CApptItem::Medium, 1);
    Add("To", QDate(2026, 6, 20), CApptItem::Low, 0, 0);
    Add("After", QDate(2026, 6, 21));

    std::vector<CApptItem> found;
    m_appts->GetAppointmentsByDate(QDate(2026, 6, 15), found);
    // A day search covers every book, so OtherBook, in book 1, is found.
    EXPECT_EQ(Names(found), (QStringList{"Inside", "OtherBook"}));

    const QDate from(2026, 6, 10), to(2026, 6, 20);
    const struct
    {
        std::vector<int> priorities;
        QStringList found;
    } cases[] = {
        {{0, 1, 2, 3}, {"From", "Inside", "To"}},
        {{1, 2}, {"From", "Inside"}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        // The stale line shows that the call empties the vector before filling it.
        found = {Appt("stale", from)};
        m_appts->GetApptsForPrint(from, to, 0, c.priorities, found);
        EXPECT_EQ(Names(found), c.found);
    }
    std::vector<CPrintApptBkItem> pages;
    // An empty priority list gives zero pages and adds none.
    EXPECT_EQ(m_appts->PrepareApptBookPrint(from, to, {0, 1}, {}, pages), 0);
    EXPECT_TRUE(pages.empty());
}

TEST_P(ApptSearchTest, PagesHold55SortedByDateTimeAndEachBookStartsANewPage)
{
    StartAppts();
    CApptBookItem second;
    second.ApptBookName = "Second";
    ASSERT_EQ(m_appts->AddApptBook(second), 0);
    // Added latest first, so the order of the pages comes from the sorting.
    for (int i = 55; i >= 0; --i)
        Add(QString("D%1").arg(i, 2, 10, QChar('0')), QDate(2026, 7, 1).addDays(i / 10), 0, 0,
            8 + i % 10);
    Add("S1", QDate(2026, 7, 2), 0, second.ApptBookID);
    // The book 5 appointment falls on 1 August, outside the range, so book 5 gives no page.
    Add("Out of range", QDate(2026, 8, 1), 0, 5);

    std::vector<CPrintApptBkItem> pages;
    const int count = m_appts->PrepareApptBookPrint(QDate(2026, 7, 1), QDate(2026, 7, 31),
                                                    {second.ApptBookID, 5, 0}, {0}, pages);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].ApptBookID, second.ApptBookID);
    EXPECT_EQ(Names(pages[0].ApptList), QStringList{"S1"});
    EXPECT_EQ(pages[1].ApptBookID, 0);
    ASSERT_EQ(pages[1].ApptList.size(), 55u);
    EXPECT_EQ(pages[1].ApptList.front().ApptName, "D00");
    EXPECT_EQ(pages[1].ApptList.back().ApptName, "D54");
    EXPECT_EQ(Names(pages[2].ApptList), QStringList{"D55"});
    EXPECT_EQ(pages[2].ApptBookID, 0);
}

TEST_P(ApptSearchTest, APagePrintsEachTextInItsPlaceAndFont)
{
    StartAppts();
    CApptItem early = Add("Lee", QDate(2026, 7, 3), 0, 0, 8);
    early.StartMinute = 5;
    early.EndHour = 9;
    early.EndMinute = 0;
    early.Subject = "Scale and polish";
    // The update gives start 08:05, end 09:00 and its own subject. Ong keeps EndHour hour + 1 and
    // a subject equal to its name.
    ASSERT_EQ(m_appts->UpdateAppointment(early.ApptID, early), 0);
    Add("Ong", QDate(2026, 7, 3), 0, 0, 14);

    std::vector<CPrintApptBkItem> pages;
    ASSERT_EQ(m_appts->PrepareApptBookPrint(QDate(2026, 7, 1), QDate(2026, 7, 31), {0}, {0}, pages),
              1);
    // The page number is 1-based: printing number 2 draws pages[1] and its footer "-- Page 2 --".
    pages.push_back(pages[0]); // a second page of the same book
    RecordingPrintCanvas canvas;
    const PrintFont before{"Times", 60, 400};
    canvas.SetFont(before);
    // Rows start below the headings, 100 apart, with dates as dd/MM/yyyy. The caller's font must
    // be restored afterwards.
    m_appts->PrintApptBook(canvas, 2, pages);

    const PrintFont title{"Arial", 95, 700};
    const PrintFont text{"Arial", 80, 400};
    const struct
    {
        int x, y;
        QString text;
        PrintFont font;
    } expected[] = {
        {100, 0, "Appointment Book Name: Default", title},
        {100, 120, "Date", title},
        {600, 120, "Start Time", title},
        {1100, 120, "End Time", title},
        {1600, 120, "Appt Name", title},
        {2200, 120, "Subject", title},
        {100, 220, "03/07/2026", text},
        {600, 220, "08:05", text},
        {1100, 220, "09:00", text},
        {1600, 220, "Lee", text},
        {2200, 220, "Scale and polish", text},
        {100, 320, "03/07/2026", text},
        {600, 320, "14:00", text},
        {1100, 320, "15:00", text},
        {1600, 320, "Ong", text},
        {2200, 320, "Ong", text},
        {2100, 6200, "-- Page 2 --", text},
    };
    const auto drawn = canvas.TextsOnPage(0);
    ASSERT_EQ(drawn.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(drawn[qsizetype(i)].text, expected[i].text) << i;
        EXPECT_EQ(drawn[qsizetype(i)].x, expected[i].x) << i;
        EXPECT_EQ(drawn[qsizetype(i)].y, expected[i].y) << i;
        EXPECT_EQ(drawn[qsizetype(i)].font, expected[i].font) << i;
    }
    EXPECT_EQ(canvas.Font(), before);

    // A page number with no page draws nothing; a deleted book prints with an empty name.
    RecordingPrintCanvas none;
    m_appts->PrintApptBook(none, 3, pages);
    // Numbers 3 and 0 match no page.
    m_appts->PrintApptBook(none, 0, pages);
    EXPECT_TRUE(none.Ops().isEmpty());
    pages[0].ApptBookID = 42;
    m_appts->PrintApptBook(none, 1, pages);
    // An unknown book ID prints the title with an empty name.
    EXPECT_EQ(none.TextsOnPage(0).front().text, "Appointment Book Name: ");
}

// Cancel in the progress window stops the printout between two pages.
class CancelAfter : public platform::SilentProgress
{
public:
    explicit CancelAfter(int pages) : m_left(pages) {}
    // Counts down once per step.
    void StepIt() override { --m_left; }
    // With 2, this turns true after the second step; the test expects two pages printed at that
    // point.
    bool Cancelled() const override { return m_left <= 0; }

private:
    int m_left;
};

TEST_P(ApptSearchTest, PrintingAllPagesStopsWhenCancelled)
{
    StartAppts();
    // 120 appointments on one day fill pages of 55, 55 and 10.
    for (int i = 0; i < 120; ++i)
        Add(QString("A%1").arg(i), QDate(2026, 7, 1));
    std::vector<CPrintApptBkItem> pages;
    ASSERT_EQ(m_appts->PrepareApptBookPrint(QDate(2026, 7, 1), QDate(2026, 7, 1), {0}, {0}, pages),
              3);
    RecordingPrintCanvas all;
    // Gives the number of pages printed.
    EXPECT_EQ(m_appts->PrintApptBookPages(all, pages), 3);
    EXPECT_EQ(all.PageCount(), 3);
    EXPECT_EQ(all.TextsOnPage(2).back().text, "-- Page 3 --");
    RecordingPrintCanvas cancelled;
    CancelAfter progress(2);
    EXPECT_EQ(m_appts->PrintApptBookPages(cancelled, pages, &progress), 2);
    EXPECT_EQ(cancelled.PageCount(), 2);
}

VEXA_INSTANTIATE_ON_BACKENDS(ApptSearchTest);

} // namespace
} // namespace vexa::test
