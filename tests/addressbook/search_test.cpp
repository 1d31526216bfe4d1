// The advanced search picks the recipients of campaigns: an algorithm that matches the wrong
// dates or a condition that crashes on a misconfigured table sends SMS to the wrong people.
#include "addrbkfixture.h"
#include "addressbook/searchalgorithms.h"
#include "addressbook/searchcontact.h"

using namespace vexa::addressbook;

namespace {

// Builds a valid date-time on the given day at 9:00.
QDateTime D(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(9, 0));
}

// One row: the algorithm name, its pattern, the contact's value and whether Match should accept
// it. The variant's alternative picks which column array of the contact gets the value, and which
// Kind the algorithm must report.
struct Case
{
    const char *algo;
    QString pattern;
    std::variant<QString, long, QDateTime> value;
    bool matches;
};

bool Matches(const Case &c)
{
    // The name is upper-cased first, so every row also checks that lookup ignores case.
    const auto algo = CreateSearchAlgo(QString::fromLatin1(c.algo).toUpper());
    EXPECT_NE(algo, nullptr) << c.algo;
    // A missing algorithm is recorded as a failure and reported as no match rather than
    // dereferenced.
    if (!algo)
        return false;
    CUser contact;
    if (auto text = std::get_if<QString>(&c.value)) {
        EXPECT_EQ(algo->Kind(), FieldText) << c.algo;
        // All kinds use column 3; the other arrays stay unset.
        contact.ContactInfoStr[3] = *text;
    } else if (auto choice = std::get_if<long>(&c.value)) {
        EXPECT_EQ(algo->Kind(), FieldChoice) << c.algo;
        contact.ContactInfoInt[3] = *choice;
    } else {
        EXPECT_EQ(algo->Kind(), FieldDate) << c.algo;
        contact.ContactInfoDate[3] = std::get<QDateTime>(c.value);
    }
    return algo->Match(contact, 3, c.pattern);
}

} // namespace

TEST(SearchAlgorithms, TextAndChoice)
{
    // Numeric comparisons read the leading integer, so "12abc" counts as 12 and "abc" fails. The
    // plain Greater than and Smaller than compare text without case, so "99" is above "100" and
    // "abd" is not below "ABC". Excludes accepts 0 and the unset -1, refusing only 1 itself.
    const Case cases[] = {
        {"Begin With", "ta", QString("Tan Ah Kow"), true},
        {"Begin With", "ta", QString("TAY"), true},
        {"Begin With", "", QString(""), true},
        {"Begin With", "tan ah kow!", QString("Tan Ah Kow"), false},
        {"End With", "kow", QString("Tan Ah Kow"), true},
        {"End With", "ah", QString("Tan Ah Kow"), false},
        {"Contains", "AH", QString("Tan Ah Kow"), true},
        {"Contains", "", QString(""), true},
        {"Match Exact", "tan ah kow", QString("Tan Ah Kow"), true},
        {"Match Exact", "tan ah", QString("Tan Ah Kow"), false},
        {"Greater than (Numeric)", "100", QString("150"), true},
        {"Greater than (Numeric)", "100", QString("99"), false},
        {"Greater than (Numeric)", "100", QString("abc"), false},
        {"Smaller than (Numeric)", "100", QString("12abc"), true},
        {"Greater than", "100", QString("99"), true},
        {"Smaller than", "abc", QString("ab"), true},
        {"Smaller than", "ABC", QString("abd"), false},
        {"Includes", "1", 1L, true},
        {"Includes", "1", 0L, false},
        {"Excludes", "1", -1L, true},
        {"Excludes", "1", 0L, true},
        {"Excludes", "1", 1L, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Matches(c), c.matches) << c.algo << " / " << c.pattern.toStdString();
}

TEST(SearchAlgorithms, DatesAgainstAFixedToday)
{
    // Today is 15 March 2013 at 23:59 while the installed clock is in scope.
    vexa::platform::FixedClock march(QDateTime(QDate(2013, 3, 15), QTime(23, 59)));
    vexa::platform::ScopedClock installed(&march);
    const QDateTime unset;
    // Months before today counts calendar months: pattern 15 takes December 2011 (March 2013 minus
    // 15) but not December 2012. Years before today subtracts years, so 1975 gives 38 whatever the
    // day, fitting 30-40 but not 30-35. The anniversary cases refuse a date in the current year
    // itself.
    const Case cases[] = {
        {"Is Today", "", D(2013, 3, 15), true},
        {"Is Today", "", D(2012, 3, 15), false},
        {"Is within current month", "", D(2013, 3, 1), true},
        {"Is within current month", "", D(2012, 3, 1), false},
        {"Is within next month", "", D(2013, 4, 2), true},
        {"Is within next month", "", D(2012, 4, 2), false},
        {"Number of months before today", "0", D(2013, 3, 2), true},
        {"Number of months before today", "2", D(2013, 1, 31), true},
        {"Number of months before today", "3", D(2012, 12, 1), true},
        {"Number of months before today", "15", D(2011, 12, 1), true},
        {"Number of months before today", "15", D(2012, 12, 1), false},
        {"Today is anniversary", "", D(1980, 3, 15), true},
        {"Today is anniversary", "", D(2013, 3, 15), false},
        {"Today is anniversary", "", unset, false},
        {"Current month is anniversary", "", D(2000, 3, 1), true},
        {"Current month is anniversary", "", D(2013, 3, 1), false},
        {"Next month is anniversary", "", D(2012, 4, 30), true},
        {"Next month is anniversary", "", D(2013, 4, 30), false},
        {"Number of years before today", "30-40", D(1975, 1, 1), true},
        {"Number of years before today", "38", D(1975, 12, 31), true},
        {"Number of years before today", "1", D(2012, 12, 31), true},
        {"Number of years before today", "30-35", D(1975, 1, 1), false},
        // The other date algorithms treat an unset date as 30 December 1899.
        {"Number of years before today", "114", unset, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Matches(c), c.matches) << c.algo << " / " << c.pattern.toStdString() << " / "
                                         << std::get<QDateTime>(c.value).toString().toStdString();

    // A second clock is installed while the first is still in scope; the cases below expect 10
    // December 2013 as today.
    vexa::platform::FixedClock december(QDateTime(QDate(2013, 12, 10), QTime(8, 0)));
    vexa::platform::ScopedClock later(&december);
    // Next month wraps to January 2014: a January 2014 date is within next month, while the
    // anniversary case takes 2012 but refuses both 2013 and 2014.
    const Case yearEnd[] = {
        {"Is within next month", "", D(2014, 1, 5), true},
        {"Is within next month", "", D(2013, 1, 5), false},
        {"Next month is anniversary", "", D(2012, 1, 31), true},
        {"Next month is anniversary", "", D(2013, 1, 31), false},
        {"Next month is anniversary", "", D(2014, 1, 31), false},
    };
    for (const Case &c : yearEnd)
        EXPECT_EQ(Matches(c), c.matches) << c.algo;
}

TEST(SearchAlgorithms, EveryNameHasItsClass)
{
    // The table holds 18 names. Each must create an algorithm of the table's kind whose Init
    // returns 0.
    ASSERT_EQ(SearchAlgoTable().size(), 18u);
    for (const SearchAlgoInfo &info : SearchAlgoTable()) {
        const auto algo = CreateSearchAlgo(info.name);
        ASSERT_NE(algo, nullptr) << info.name;
        EXPECT_EQ(algo->Kind(), info.kind) << info.name;
        EXPECT_EQ(algo->Init(), 0);
    }
    // An empty name and the near miss "Begins With" both give null.
    EXPECT_EQ(CreateSearchAlgo(""), nullptr);
    EXPECT_EQ(CreateSearchAlgo("Begins With"), nullptr);
}

class SearchTable : public vexa::test::AddrBkTest
{
};

TEST_F(SearchTable, LoadsTheIniTableAndTrustsTheAlgorithmsKind)
{
    // Algo2 is listed as type 0 although Is Today is a date algorithm.
    folder.WriteFile("AddressBook.ini",
                     "[SearchAlgo]\nNumOfAlgo=3\n[AlgoNames]\nAlgo1=contains\n"
                     "Algo2=Is Today\nAlgo3=Includes\n[AlgoTypes]\nAlgo1=0\nAlgo2=0\nAlgo3=1\n");
    CSearchContact table;
    QStringList log;
    EXPECT_EQ(table.LoadSearchAlgos([&](const QString &line) { log << line; }), 0);
    EXPECT_EQ(table.TextAlgoNames, QStringList{"contains"});
    EXPECT_EQ(table.DateAlgoNames, QStringList{"Is Today"})
        << "listed under the algorithm's own kind";
    EXPECT_EQ(table.IntAlgoNames, QStringList{"Includes"});
    EXPECT_EQ(table.NumOfAlgo, 3);
    // The kind mismatch produces exactly one log line, which names the algorithm.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("Is Today"));
    // Names keep the file's spelling but lookup ignores case. A known algorithm that is absent
    // from the file is not found.
    EXPECT_NE(table.GetSearchAlgo("CONTAINS"), nullptr);
    EXPECT_EQ(table.GetSearchAlgo("Begin With"), nullptr);
}

TEST_F(SearchTable, UnknownOrMissingNamesGive105AndNoTableGivesNothing)
{
    // NumOfAlgo promises three names but only two are listed, which fails the load with 105.
    folder.WriteFile("AddressBook.ini",
                     "[SearchAlgo]\nNumOfAlgo=3\n[AlgoNames]\nAlgo1=Contains\nAlgo2=Is Today\n");
    CSearchContact table;
    EXPECT_EQ(table.LoadSearchAlgos(), 105);
    folder.WriteFile("AddressBook.ini",
                     "[SearchAlgo]\nNumOfAlgo=1\n[AlgoNames]\nAlgo1=Begins With\n");
    // The same table object is reloaded; an unknown algorithm name also gives 105.
    EXPECT_EQ(table.LoadSearchAlgos(), 105);
    folder.WriteFile("AddressBook.ini", "[General]\n");
    // Without a [SearchAlgo] section the load succeeds and leaves the name list empty.
    EXPECT_EQ(table.LoadSearchAlgos(), 0);
    EXPECT_TRUE(table.AllAlgoNames.isEmpty());
}

TEST_F(SearchTable, AFreshDataFolderOffersAllEighteen)
{
    // A fresh data folder offers 8 text, 2 choice and 8 date algorithms and logs nothing.
    auto engine = Start();
    EXPECT_EQ(engine->ContactInfo->GetTextSearchAlgoNames().size(), 8);
    EXPECT_EQ(engine->ContactInfo->GetIntSearchAlgoNames().size(), 2);
    EXPECT_EQ(engine->ContactInfo->GetDateSearchAlgoNames().size(), 8);
    EXPECT_EQ(engine->ContactInfo->SearchContact.AllAlgoNames.size(), 18);
    EXPECT_TRUE(host.LogLines().isEmpty()) << host.LogLines().join('\n').toStdString();
}

TEST_F(SearchTable, AdvancedQueryAndsItsConditions)
{
    auto engine = Start();
    CUser mary = Contact("Mary Tan", "91234567");
    mary.ContactInfoInt[0] = 1;               // Gender: Female
    mary.ContactInfoDate[0] = D(1980, 3, 15); // Date Of Birth
    CUser john = Contact("John Tan", "91234568");
    john.ContactInfoInt[0] = 0;
    john.ContactInfoDate[0] = D(1980, 3, 15);
    CUser tanya = Contact("Tanya", "91234569");
    tanya.ContactInfoInt[0] = 1;
    std::vector<CUser> contacts{mary, john, tanya};
    // The expected recipients below read each contact's UserID from this vector after AddContacts.
    ASSERT_EQ(engine->AddContacts(contacts, 0), 0);

    CAdvContactQuery query;
    // Add takes the field name, the algorithm, the pattern, the field kind (0 text, 1 choice, 2
    // date) and a last argument left at 0.
    query.Add("Full Name", "Contains", "tan", 0, 0);
    query.Add("Gender", "Includes", "1", 1, 0);
    // The group entry already in the vector stays first. Each contact passing every condition is
    // appended as a type-1 recipient, so John fails on gender and Tanya passes because Contains
    // ignores case.
    std::vector<CRecipient> found{CRecipient(CRecipient::Group, 99)};
    engine->RunAdvContactQuery(query, found);
    EXPECT_EQ(found, (std::vector<CRecipient>{CRecipient(0, 99), CRecipient(1, contacts[0].UserID),
                                              CRecipient(1, contacts[2].UserID)}));

    // The third condition drops Tanya, who has no date of birth, leaving Mary.
    query.Add("Date Of Birth", "Today is anniversary", "", 2, 0);
    found.clear();
    engine->RunAdvContactQuery(query, found);
    EXPECT_EQ(found, std::vector<CRecipient>{CRecipient(1, contacts[0].UserID)});

    found.clear();
    engine->RunAdvContactQuery(CAdvContactQuery(), found);
    EXPECT_EQ(found.size(), 3u) << "no conditions let every contact pass";

    CAdvContactQuery other;
    other.Add("Full Name", "Contains", "tan", 0, 0);
    other.Add("Odd", "Nothing", "", 3, 0); // not a field kind: skipped
    found.clear();
    engine->RunAdvContactQuery(other, found);
    // With the odd condition skipped, every contact contains "tan", so all three pass.
    EXPECT_EQ(found.size(), 3u);

    // An unknown algorithm, or one of another kind than the field, fails the condition.
    for (auto [algo, type] : {std::pair{"Begins With", 0}, std::pair{"Is Today", 0}}) {
        CAdvContactQuery broken;
        // Is Today is a date algorithm, so on a text field it fails the condition just as the
        // unknown name does.
        broken.Add("Full Name", algo, "tan", type, 0);
        found.clear();
        engine->RunAdvContactQuery(broken, found);
        EXPECT_TRUE(found.empty()) << algo;
    }
}
