// Date events go out every year or month to whole address books: the page must store the timing
// the user chose (by field name for address-book dates), store no recipients for "Everyone",
// never carry a previous event's recipients into another, and refuse what cannot be sent.
#include "schedulinguifixture.h"

#include "ui/addressbook/addrbkuifixture.h"
#include "ui/addressbook/checklistmodel.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/scheduling/eventpage.h"
#include "ui/scheduling/eventrules.h"
#include "ui/shell/mainsheet.h"
#include "ui/support/picture.h"
#include "ui/widgets/mychecklistbox.h"

#include "addressbook/contactinfo.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTimeEdit>

using vexa::test::ClickOn;
using vexa::test::ComboItems;
using vexa::test::Find;
using vexa::test::TextOf;
using vexa::test::TypeInto;

namespace {

class EventPageTest : public vexa::test::SchedulingUiTest
{
protected:
    EventPageTest()
    {
        ann = AddContact("Ann");
        staff = AddGroup("Staff");
    }
    // Shows the page at 940 x 620; the unique_ptr destroys it when the test ends, and tests that
    // need it gone earlier put it in an inner scope.
    std::unique_ptr<CEventPage> Page() { return vexa::test::Shown<CEventPage>(940, 620); }
    static QString Buttons(QWidget &page) { return vexa::test::EditButtonStates(page); }
    // Picks the "Staff" group and the contact Ann through the recipient dialog; the recipients
    // edit then shows "#Staff;Ann;", with the group marked by '#' and each name followed by ';'.
    void PickRecipients(QWidget &page) { SchedulingUiTest::PickRecipients(page, {"Staff"}, {ann}); }
    // Fills the name and message, which validation checks before anything else, and the sender id.
    // Message type index 2 is what comes back as stored.DCS == 2.
    static void FillCommon(QWidget &page, const QString &name)
    {
        TypeInto(page, "nameEdit", name);
        Find<QPlainTextEdit>(page, "messageEdit")->setPlainText("Happy birthday {Name}!");
        Find<QComboBox>(page, "messageTypeCombo")->setCurrentIndex(2);
        TypeInto(page, "senderIdEdit", "Shop");
    }
    // Reads the events from the event store, not from the page, so assertions see what was
    // written. Each call returns a fresh copy.
    std::vector<CEventItem> Stored() const
    {
        std::vector<CEventItem> events;
        m_events.GetEventList(events);
        return events;
    }
    static void Select(QWidget &page, const QString &name)
    {
        vexa::test::SelectEntry(page, "eventList", name);
    }
    // The two timing groups are exclusive: the specific-date edit and the field combo must never
    // be enabled together. The result says whether the specific-date group is the live one.
    static bool SpecificGroupOn(QWidget &page)
    {
        const bool on = Find<QDateEdit>(page, "specificDateEdit")->isEnabled();
        EXPECT_NE(Find<QComboBox>(page, "fieldCombo")->isEnabled(), on) << "one group at a time";
        return on;
    }
    // The recipients and advanced buttons go on and off together; the result is their shared
    // state.
    static bool RecipientButtonsOn(QWidget &page)
    {
        const bool on = Find<QPushButton>(page, "recipientsButton")->isEnabled();
        EXPECT_EQ(Find<QPushButton>(page, "advancedButton")->isEnabled(), on);
        return on;
    }
    // Stores an event directly, without the page, so loading tests begin with known records;
    // AddEvent must return 0.
    void AddStored(CEventItem event) { ASSERT_EQ(m_events.AddEvent(event), 0); }

    // Zero until the constructor adds the contact and the group; the tests compare stored
    // recipients against these ids.
    long ann = 0, staff = 0;
};

// A minimal event with only the two texts validation checks first; every other field keeps its
// CEventItem default.
CEventItem Named(const QString &name)
{
    CEventItem event;
    event.EventName = name;
    event.EventMessage = "Hello";
    return event;
}

} // namespace

// Each case changes one thing in an otherwise valid event, and only the first failing check is
// reported: the unnamed case fails on the name even with nothing selected. The cases show the four
// EventSelections values are the indexes of the status, message type, specific-date period and
// address-book period, with -1 meaning nothing chosen.
TEST(EventRules, ValidationInOrder)
{
    using vexa::ui::EventSelections;
    // Starts from the valid "Birthday"/"Hello" event and applies one change, so each case differs
    // from the valid one in a single field.
    const auto with = [](auto change) {
        CEventItem event = Named("Birthday");
        change(event);
        return event;
    };
    // Index 0 is the first item of each combo, a valid choice in every one.
    const EventSelections all{0, 0, 0, 0};
    const struct
    {
        const char *name;
        CEventItem event;
        EventSelections selected;
        QString error; // empty: accepted
    } cases[] = {
        {"valid", with([](CEventItem &) {}), all, {}},
        {"no name, the first check", with([](CEventItem &e) { e.EventName.clear(); }),
         EventSelections{}, "Please enter an event name!"},
        {"no message", with([](CEventItem &e) { e.EventMessage.clear(); }), EventSelections{},
         "Message content cannot be empty!"},
        {"no status", with([](CEventItem &) {}), EventSelections{-1, -1, -1, -1},
         "Please select a valid status!"},
        {"no message type", with([](CEventItem &) {}), EventSelections{0, -1, -1, -1},
         "Please select a valid message type!"},
        {"specific date without its period", with([](CEventItem &) {}),
         EventSelections{0, 0, -1, 0}, "Please select a valid period!"},
        {"specific date ignores the other period",
         with([](CEventItem &) {}),
         EventSelections{0, 0, 0, -1},
         {}},
        {"address book without its period",
         with([](CEventItem &e) { e.EventTimingType = 1, e.AddrBkFieldIndex = "Date Of Birth"; }),
         EventSelections{0, 0, 0, -1}, "Please select a valid period!"},
        {"address book without a field", with([](CEventItem &e) { e.EventTimingType = 1; }), all,
         "Please select a valid Address Book field!"},
        {"address book with a field",
         with([](CEventItem &e) { e.EventTimingType = 1, e.AddrBkFieldIndex = "Date Of Birth"; }),
         EventSelections{0, 0, -1, 0},
         {}},
        {"another timing", with([](CEventItem &e) { e.EventTimingType = 2; }), all,
         "Invalid event timing type!"},
        {"selected recipients, none", with([](CEventItem &e) { e.RecipientType = 1; }), all,
         "Please select at least one valid recipient!"},
        {"selected recipients",
         with([](CEventItem &e) { e.RecipientType = 1, e.recipients = {CRecipient(0, 4)}; }),
         all,
         {}},
        {"a blank name is a name", with([](CEventItem &e) { e.EventName = " "; }), all, {}},
    };
    // The return value must be true exactly when no error is expected, and the error text must
    // match; it stays empty for an accepted event.
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(vexa::ui::ValidateEventEntries(c.event, c.selected, error), c.error.isEmpty())
            << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// Days past the end of a month clamp to its last day: 29 February becomes the 28th in 2026 but
// stays in leap 2028, and 31 April becomes 30 April. A month past 12 falls back to 1 January, and
// day 0 becomes the 1st.
TEST(EventRules, TheSpecificDateInTheCurrentYear)
{
    using vexa::ui::SpecificDateInYear;
    EXPECT_EQ(SpecificDateInYear(2026, 2, 29), QDate(2026, 2, 28));
    EXPECT_EQ(SpecificDateInYear(2028, 2, 29), QDate(2028, 2, 29));
    EXPECT_EQ(SpecificDateInYear(2026, 4, 31), QDate(2026, 4, 30));
    EXPECT_EQ(SpecificDateInYear(2026, 12, 25), QDate(2026, 12, 25));
    EXPECT_EQ(SpecificDateInYear(2026, 13, 5), QDate(2026, 1, 1));
    EXPECT_EQ(SpecificDateInYear(2026, 3, 0), QDate(2026, 3, 1));
}

TEST_F(EventPageTest, OpensWithTheSpecificDateTimingAndNoRecipients)
{
    auto page = Page();
    EXPECT_EQ(Buttons(*page), "A--C");
    EXPECT_TRUE(SpecificGroupOn(*page));
    EXPECT_FALSE(RecipientButtonsOn(*page));
    EXPECT_TRUE(Find<QRadioButton>(*page, "specificDateRadio")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(*page, "everyoneRadio")->isChecked());
    // Both period combos list Annually then Monthly, so index 1 is stored as Monthly.
    EXPECT_EQ(ComboItems(*page, "statusCombo"), QStringList({"Active", "Suspend"}));
    EXPECT_EQ(ComboItems(*page, "specificPeriodCombo"), QStringList({"Annually", "Monthly"}));
    EXPECT_EQ(ComboItems(*page, "addrBkPeriodCombo"), QStringList({"Annually", "Monthly"}));
    for (const char *list : {"statusCombo", "specificPeriodCombo", "addrBkPeriodCombo",
                             "fieldCombo", "messageTypeCombo"})
        EXPECT_EQ(Find<QComboBox>(*page, list)->currentIndex(), 0) << list;
    // The expected field list comes from the address-book layout: only date fields that are
    // searchable, in layout order.
    QStringList dateFields;
    const CContactInfo &layout = *AddressBook().ContactInfo;
    for (int i = 0; i < layout.FieldCount; ++i)
        if (layout.Fields[i].Type == FieldDate && layout.Fields[i].Searchable)
            dateFields << layout.Fields[i].Name;
    ASSERT_TRUE(dateFields.contains("Date Of Birth"));
    EXPECT_EQ(ComboItems(*page, "fieldCombo"), dateFields);
    // The year is not shown. The date and both times start from the fixture's clock.
    EXPECT_EQ(Find<QDateEdit>(*page, "specificDateEdit")->displayFormat(), "MMM dd");
    EXPECT_EQ(Find<QDateEdit>(*page, "specificDateEdit")->date(), Now.date());
    for (const char *time : {"specificTimeEdit", "addrBkTimeEdit"}) {
        EXPECT_EQ(Find<QTimeEdit>(*page, time)->displayFormat(), "HH:mm");
        EXPECT_EQ(Find<QTimeEdit>(*page, time)->time(), Now.time());
    }
    // Zero characters reads in the singular, "[0 character]"; other counts are plural, as "[5
    // characters]" shows.
    EXPECT_EQ(Find<QLabel>(*page, "counterLabel")->text(), "[0 character]");

    EXPECT_EQ(vexa::test::OfferedTags(*page),
              QStringList({"Recipient Name", "Recipient Mobile", "Remarks 1", "Remarks 2",
                           "Remarks 3", "Remarks 4", "Remarks 5"}));

    // The radios switch groups: address-book timing disables the specific-date group. Selected
    // recipients enables the buttons and the recipients edit, and Everyone disables them again.
    Find<QRadioButton>(*page, "addrBkRadio")->click();
    EXPECT_FALSE(SpecificGroupOn(*page));
    Find<QRadioButton>(*page, "selectedRadio")->click();
    EXPECT_TRUE(RecipientButtonsOn(*page));
    EXPECT_TRUE(Find<QPlainTextEdit>(*page, "recipientsEdit")->isEnabled());
    Find<QRadioButton>(*page, "everyoneRadio")->click();
    EXPECT_FALSE(RecipientButtonsOn(*page));
    EXPECT_FALSE(Find<QPlainTextEdit>(*page, "recipientsEdit")->isEnabled());
}

TEST_F(EventPageTest, AddASpecificDateEventForChosenRecipients)
{
    auto page = Page();
    FillCommon(*page, "Anniversary");
    // Only month 8 and day 17 are stored; the year is dropped.
    Find<QDateEdit>(*page, "specificDateEdit")->setDate(QDate(2026, 8, 17));
    Find<QComboBox>(*page, "specificPeriodCombo")->setCurrentIndex(1);
    Find<QTimeEdit>(*page, "specificTimeEdit")->setTime(QTime(8, 45));
    // Status index 1 is stored as Suspended.
    Find<QComboBox>(*page, "statusCombo")->setCurrentIndex(1);
    Find<QRadioButton>(*page, "selectedRadio")->click();
    PickRecipients(*page);
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "#Staff;Ann;");
    ClickOn(*page, "addButton");
    // m_driver records message boxes rather than showing them. A single information box means
    // validation passed.
    ASSERT_EQ(m_driver.MessageBoxTexts(), QStringList{"New event added!"});
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Add Event");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Information);

    ASSERT_EQ(Stored().size(), 1u);
    const CEventItem stored = Stored()[0];
    EXPECT_EQ(stored.EventName, "Anniversary");
    EXPECT_EQ(stored.EventMessage, "Happy birthday {Name}!");
    EXPECT_EQ(stored.EventStatus, CEventItem::Suspended);
    EXPECT_EQ(stored.EventTimingType, CEventItem::SpecificDate);
    EXPECT_EQ(stored.Period, CEventItem::Monthly);
    EXPECT_EQ(stored.SpecificMonth, 8);
    EXPECT_EQ(stored.SpecificDay, 17);
    EXPECT_EQ(stored.PreferredHour, 8);
    EXPECT_EQ(stored.PreferredMinute, 45);
    // Specific-date timing stores an empty field name.
    EXPECT_EQ(stored.AddrBkFieldIndex, "");
    EXPECT_EQ(stored.RecipientType, CEventItem::SelectedRecipients);
    EXPECT_EQ(stored.DCS, 2);
    EXPECT_EQ(stored.SenderID, "Shop");
    // Recipients are stored in the order they were picked, group then contact, as Group and
    // Contact entries carrying the fixture's ids.
    EXPECT_EQ(stored.recipients, (std::list<CRecipient>{CRecipient(CRecipient::Group, staff),
                                                        CRecipient(CRecipient::Contact, ann)}));
    // Zero: the event has never been sent.
    EXPECT_EQ(stored.LastSentYr, 0);

    // A clean form for the next event.
    EXPECT_EQ(Buttons(*page), "A--C");
    EXPECT_EQ(TextOf(*page, "nameEdit"), "");
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "");
    // The page's own recipient list is emptied too, not just the edit, so the next Add cannot
    // reuse it.
    EXPECT_TRUE(page->m_recipients.empty());
    EXPECT_TRUE(Find<QRadioButton>(*page, "everyoneRadio")->isChecked());
    EXPECT_FALSE(RecipientButtonsOn(*page));
    // The message type returns to DefaultDCS, not to index 2 chosen before.
    EXPECT_EQ(Find<QComboBox>(*page, "messageTypeCombo")->currentIndex(), DefaultDCS);
    EXPECT_EQ(Find<QListWidget>(*page, "eventList")->count(), 1);

    // Selected again, it shows what was stored.
    Select(*page, "Anniversary");
    // Selecting a stored event changes the button states from the fresh-form string.
    EXPECT_EQ(Buttons(*page), "-DUC");
    EXPECT_EQ(Find<QDateEdit>(*page, "specificDateEdit")->date(), QDate(2026, 8, 17));
    EXPECT_EQ(Find<QTimeEdit>(*page, "specificTimeEdit")->time(), QTime(8, 45));
    EXPECT_EQ(Find<QComboBox>(*page, "specificPeriodCombo")->currentIndex(), 1);
    EXPECT_EQ(Find<QComboBox>(*page, "statusCombo")->currentIndex(), 1);
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "#Staff;Ann;");
    EXPECT_TRUE(RecipientButtonsOn(*page));
    // 22 is the length of "Happy birthday {Name}!" as typed; the tag is counted as text, not
    // expanded.
    EXPECT_EQ(Find<QLabel>(*page, "counterLabel")->text(), "[22 characters]");
    vexa::test::SavePicture(*page, "event-page.png");
}

// As on the scheduler page: an event for everyone in the address book names the contacts it will
// skip as not subscribed before it is stored, and the user may keep the form instead.
TEST_F(EventPageTest, RecipientsLeftOutAsNotSubscribedAreSaidBeforeTheEventIsStored)
{
    // With default subscription set to 1, Cat is subscribed, Dan's subscription is unset and Eve's
    // is off. The notice names Dan and Eve as left out, 2 of 3.
    AddressBook().SetDefaultSMSSubscribe(1);
    AddSubscriber("Cat", "91110003", true);
    AddSubscriber("Dan", "91110004", std::nullopt);
    AddSubscriber("Eve", "91110005", false);
    m_driver.PictureOfMessageBox("When the event is sent", "event-page-not-subscribed.png");
    auto page = Page();
    // First pass: answering No keeps the form and stores nothing. Second pass refills the form and
    // answers Yes, which stores the event. That gives two identical notices and one success box,
    // three in all.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        m_driver.AnswerMessageBox("will be left out", answer);
        FillCommon(*page, "Anniversary");
        ClickOn(*page, "addButton");
        EXPECT_EQ(Stored().size(), answer == QMessageBox::Yes ? 1u : 0u);
    }
    ASSERT_EQ(m_driver.MessageBoxTexts().size(), 3);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Recipients not subscribed");
    const QString notice = m_driver.MessageBoxTexts()[0];
    EXPECT_TRUE(notice.startsWith("When the event is sent, 2 of the 3 recipients will be left out "
                                  "as not subscribed to SMS: Dan, Eve.\n\n"))
        << notice.toStdString();
    EXPECT_TRUE(notice.endsWith("tick \"Event Manager Page\" under Tools > Configuration Settings "
                                "> Basic > SMS Subscription.\n\nStore the event all the same?"));
    EXPECT_EQ(m_driver.MessageBoxTexts()[1], notice);
    EXPECT_EQ(m_driver.MessageBoxTexts()[2], "New event added!");
}

// An event set to address-book timing and Everyone should store the chosen field name, the
// address-book time and no recipients.
TEST_F(EventPageTest, AddressBookTimingStoresTheFieldNameAndEveryoneStoresNoRecipients)
{
    auto page = Page();
    FillCommon(*page, "Birthday");
    Find<QRadioButton>(*page, "selectedRadio")->click();
    PickRecipients(*page);
    // Recipients were picked and then given up; Everyone must store none of them.
    Find<QRadioButton>(*page, "everyoneRadio")->click(); // recipients picked, then given up
    Find<QRadioButton>(*page, "addrBkRadio")->click();
    auto *fields = Find<QComboBox>(*page, "fieldCombo");
    fields->setCurrentIndex(fields->findText("Date Of Birth"));
    Find<QComboBox>(*page, "addrBkPeriodCombo")->setCurrentIndex(0);
    Find<QTimeEdit>(*page, "addrBkTimeEdit")->setTime(QTime(7, 5));
    // A different time in the specific-date group shows that only the active group's time is
    // stored.
    Find<QTimeEdit>(*page, "specificTimeEdit")->setTime(QTime(23, 0));
    ClickOn(*page, "addButton");
    ASSERT_EQ(m_driver.MessageBoxTexts(), QStringList{"New event added!"});
    ASSERT_EQ(Stored().size(), 1u);
    const CEventItem stored = Stored()[0];
    EXPECT_EQ(stored.EventTimingType, CEventItem::AddressBookDate);
    EXPECT_EQ(stored.AddrBkFieldIndex, "Date Of Birth");
    EXPECT_EQ(stored.Period, CEventItem::Annually);
    EXPECT_EQ(stored.PreferredHour, 7) << "the address-book group's time";
    EXPECT_EQ(stored.PreferredMinute, 5);
    // With address-book timing, the unused specific date is stored as 1 January.
    EXPECT_EQ(stored.SpecificMonth, 1);
    EXPECT_EQ(stored.SpecificDay, 1);
    EXPECT_EQ(stored.RecipientType, CEventItem::EveryoneInAddressBook);
    EXPECT_TRUE(stored.recipients.empty());

    // Loaded again, in the address-book group.
    Select(*page, "Birthday");
    EXPECT_FALSE(SpecificGroupOn(*page));
    EXPECT_EQ(fields->currentText(), "Date Of Birth");
    EXPECT_EQ(Find<QTimeEdit>(*page, "addrBkTimeEdit")->time(), QTime(7, 5));
    EXPECT_FALSE(RecipientButtonsOn(*page));
}

// Loading a stored event fills the form for the current year and keeps each event's own
// recipients.
TEST_F(EventPageTest, LoadingShowsTheStoredDayThisYearAndEachEventsOwnRecipients)
{
    // A 29 February event at 18:30 for Ann alone.
    CEventItem leap = Named("Leap day");
    leap.SpecificMonth = 2;
    leap.SpecificDay = 29;
    leap.PreferredHour = 18;
    leap.PreferredMinute = 30;
    leap.RecipientType = CEventItem::SelectedRecipients;
    leap.recipients = {CRecipient(CRecipient::Contact, ann)};
    AddStored(leap);
    CEventItem everyone = Named("Everyone");
    everyone.EventTimingType = CEventItem::AddressBookDate;
    // The field name is stored in another case; loading matches it against the combo ignoring
    // case.
    everyone.AddrBkFieldIndex = "date of BIRTH";
    everyone.Period = CEventItem::Monthly;
    AddStored(everyone);
    CEventItem gone = Named("Gone field");
    gone.EventTimingType = CEventItem::AddressBookDate;
    // A field the layout does not have: loading leaves the combo with no selection (-1), so Update
    // is refused.
    gone.AddrBkFieldIndex = "Wedding Day";
    AddStored(gone);

    auto page = Page();
    EXPECT_EQ(Find<QListWidget>(*page, "eventList")->item(0)->text(), "Leap day")
        << "the event manager's order";
    Select(*page, "Leap day");
    // The current year here is 2026, which has no 29 February, so SpecificDateInYear shows the
    // 28th.
    EXPECT_EQ(Find<QDateEdit>(*page, "specificDateEdit")->date(), QDate(2026, 2, 28))
        << "29 February shows as 28 February outside a leap year";
    EXPECT_EQ(Find<QTimeEdit>(*page, "specificTimeEdit")->time(), QTime(18, 30));
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "Ann;");

    Select(*page, "Everyone");
    EXPECT_EQ(Find<QComboBox>(*page, "fieldCombo")->currentText(), "Date Of Birth")
        << "the field found ignoring case";
    EXPECT_EQ(Find<QComboBox>(*page, "addrBkPeriodCombo")->currentIndex(), 1);
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "");
    // Loading the Everyone event clears the list the leap-day event filled.
    EXPECT_TRUE(page->m_recipients.empty()) << "the previous event's recipients are not kept";

    // Switched to "Selected Recipients", the event has none to store, so Update refuses.
    Find<QRadioButton>(*page, "selectedRadio")->click();
    // The error box uses the caption "Error in updating event", which differs from the Add
    // caption.
    ClickOn(*page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList{"Please select at least one valid recipient!"});
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in updating event");

    Select(*page, "Gone field");
    EXPECT_EQ(Find<QComboBox>(*page, "fieldCombo")->currentIndex(), -1);
    ClickOn(*page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().back(), "Please select a valid Address Book field!");
}

// A layout whose only date field is not searchable offers no field, so address-book timing can
// never be stored.
TEST_F(EventPageTest, ALayoutWithoutDateFieldsRefusesTheAddressBookTiming)
{
    // Swaps the layout for a three-field one and puts the original back at the end of the test.
    std::unique_ptr<CContactInfo> general = std::move(AddressBook().ContactInfo);
    auto layout = std::make_unique<CContactInfo>();
    layout->Fields
        = {CContactField("Full Name", FieldText, 0), CContactField("Mobile Number", FieldText, 1),
           CContactField("Visited", FieldDate, 0)};
    // Leaves the date field unsearchable, so no date field can be offered.
    layout->Fields[2].Searchable = 0;
    layout->FieldCount = 3;
    AddressBook().ContactInfo = std::move(layout);
    {
        // The page lives in its own scope and is destroyed before the original layout is put back.
        auto page = Page();
        EXPECT_TRUE(ComboItems(*page, "fieldCombo").isEmpty())
            << "no date field offered as searchable";
        FillCommon(*page, "Visit");
        Find<QRadioButton>(*page, "addrBkRadio")->click();
        // Adding fails with a warning box captioned "Error in adding event", and nothing is
        // stored.
        ClickOn(*page, "addButton");
        EXPECT_EQ(m_driver.MessageBoxTexts(),
                  QStringList{"Please select a valid Address Book field!"});
        EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in adding event");
        EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(Stored().empty());
    }
    AddressBook().ContactInfo = std::move(general);
}

// A successful update clears the form. When the database refuses writes, there is no success box,
// the form stays and a notice goes out instead.
TEST_F(EventPageTest, UpdateAndDeleteAndARefusedWrite)
{
    AddStored(Named("Promotion"));
    auto page = Page();
    Select(*page, "Promotion");
    TypeInto(*page, "nameEdit", "Promotion day");
    ClickOn(*page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Event updated!"});
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Update Event");
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].EventName, "Promotion day");
    EXPECT_EQ(Buttons(*page), "A--C");

    // RefuseWrites makes writes to the Event table fail; its delete trigger, refuse_Event_DELETE,
    // is dropped by name further down.
    RefuseWrites("Event");
    Select(*page, "Promotion day");
    TypeInto(*page, "nameEdit", "Refused");
    ClickOn(*page, "updateButton");
    // The delete confirmation is answered Yes in advance.
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(*page, "deleteButton");
    // The refused update shows no second "Event updated!", and the refused delete shows only its
    // confirmation. The failures are reported through notices instead.
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList({"Event updated!", "Are you sure to delete this event?"}))
        << "no success for a refused write";
    EXPECT_EQ(TextOf(*page, "nameEdit"), "Refused") << "the form stays";
    EXPECT_EQ(Stored()[0].EventName, "Promotion day");
    EXPECT_EQ(notices.Texts(), QStringList({"The event could not be saved in the database.",
                                            "The event could not be deleted from the database."}));

    // Dropping only the delete trigger lets the delete go through.
    ASSERT_TRUE(vexa::platform::Database::Exec(vexa::platform::Database::MainSource,
                                               "DROP TRIGGER \"refuse_Event_DELETE\""));
    ClickOn(*page, "deleteButton");
    // mid(2) skips the first update's success box and the first delete's confirmation.
    EXPECT_EQ(m_driver.MessageBoxTexts().mid(2),
              QStringList({"Are you sure to delete this event?", "Event deleted!"}));
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Delete Event");
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(Find<QListWidget>(*page, "eventList")->count(), 0);
}

TEST_F(EventPageTest, InTheMainSheetEachMessageBoxCountsInItsOwnPage)
{
    // In the full main sheet with the standard pages, each page keeps its own message counter.
    CMainSheet sheet(CResourceHandler::Standalone, StandardMainSheetPages());
    sheet.resize(1100, 700);
    sheet.show();
    QStringList tabs;
    for (int i = 0; i < sheet.count(); ++i)
        tabs << sheet.tabText(i);
    EXPECT_TRUE(tabs.contains("Scheduler") && tabs.contains("Event Manager")
                && tabs.contains("Template Editor"))
        << tabs.join(", ").toStdString();
    // The event page is found by type and the scheduler page by object name. Both contain widgets
    // named messageEdit and counterLabel, so each lookup is scoped to its page.
    auto *events = sheet.findChild<CEventPage *>();
    auto *schedules = sheet.findChild<QWidget *>("CSchedulerPage");
    ASSERT_TRUE(events && schedules);
    // Typing in one page's message changes only that page's counter; 5 characters here and 2 there
    // are counted apart.
    Find<QPlainTextEdit>(*events, "messageEdit")->setPlainText("Hello");
    EXPECT_EQ(Find<QLabel>(*events, "counterLabel")->text(), "[5 characters]");
    EXPECT_EQ(Find<QLabel>(*schedules, "counterLabel")->text(), "[0 character]");
    Find<QPlainTextEdit>(*schedules, "messageEdit")->setPlainText("Hi");
    EXPECT_EQ(Find<QLabel>(*schedules, "counterLabel")->text(), "[2 characters]");
    EXPECT_EQ(Find<QLabel>(*events, "counterLabel")->text(), "[5 characters]");
}
