// Three rules turn a workbook into a small SMS service: look a row up by the sender or a word,
// send random rows charged to the sender's SMS quota, and add a row from the message's fields.
// The cases run on real delimited and Excel files; a scripted generator makes every draw exact,
// so a wrong row, a wrong charge or a charge for a reply that never left shows at once.
#include "arsfixture.h"
#include "autoresponse/actioninfoinsert.h"
#include "autoresponse/actioninforetrieval.h"
#include "autoresponse/actionrandomssretrieval.h"
#include "core/resourcehandler.h"
#include "core/spreadsheet.h"
#include "platform/random.h"

#include <QFile>
#include <deque>

using namespace vexa::test;

namespace {

// ActionIDs handed to Entry for the retrieval, random retrieval and insertion actions; each test
// builds its action object directly and passes the matching ID with the parameter list.
constexpr long RetrievalID = 10;
constexpr long RandomID = 11;
constexpr long InsertID = 13;
constexpr int PropertyAgentLayout = 18; // a layout with an "SMS Quota" field

// Gives the draws a test lists, in order (0 once they run out), and counts the calls.
class ScriptedRandom : public vexa::platform::IRandom
{
public:
    // Draws are used front to back; once they run out every call returns 0, which the row formula
    // maps to row 2, so a test with no draws always gets the first data row.
    explicit ScriptedRandom(std::deque<quint32> draws) : m_draws(std::move(draws)) {}
    quint32 Bounded(quint32 upperExclusive) override
    {
        ++calls;
        // Every upper bound asked for is kept, so a test can check that all draws use one range;
        // the random cases expect only 32768, giving draws 0 to 32767.
        bounds.insert(upperExclusive);
        if (m_draws.empty())
            return 0;
        const quint32 draw = m_draws.front();
        m_draws.pop_front();
        return draw;
    }
    int calls = 0;
    std::set<quint32> bounds;

private:
    std::deque<quint32> m_draws;
};

// The two forms of one table: a comma-separated text file and a sheet of an Excel workbook.
struct SheetFile
{
    const char *kind;
    QString name;
    QString sheet; // the sheet, or the separator of a delimited file
};
// Each test that loops over this list runs its cases once on the csv file with the "," separator
// and once on the "Prices" sheet of the workbook.
const std::vector<SheetFile> SheetFiles{{"csv", "table.csv", ","},
                                        {"xlsx", "table.xlsx", "Prices"}};

class SpreadsheetActionsTest : public AutoResponseTest
{
protected:
    // The resource handler is cleared before the old address book is cleaned up, so it never
    // points at a manager being torn down, and is given the new one only after Init.
    SpreadsheetActionsTest()
    {
        // The default layout has no quota: start the address book again with one that has.
        CResourceHandler::GetInstance()->SetAddressBookManager(nullptr);
        addressBook->CleanUp();
        addressBook = std::make_unique<CAddressBookManager>();
        // The layout is chosen before Init; the quota calls below need the "SMS Quota" field this
        // layout has.
        addressBook->LayoutNumber = PropertyAgentLayout;
        EXPECT_EQ(addressBook->Init(), 0);
        CResourceHandler::GetInstance()->SetAddressBookManager(addressBook.get());
    }
    // Removing the generator here matters when an ASSERT ends a test early: the test's local
    // ScriptedRandom is gone, and the inline Install(nullptr) after Run would have been skipped.
    ~SpreadsheetActionsTest() override { vexa::platform::Random::Install(nullptr); }

    // rows[0] becomes the header and the rest data rows, all inside one transaction; an ASSERT
    // here returns only from this helper, and a failed Commit prints the sheet's error text.
    void WriteSheet(const SheetFile &file, const QList<QStringList> &rows)
    {
        CSpreadSheet sheet(folder.File(file.name), file.sheet, false);
        sheet.BeginTransaction();
        if (!rows.isEmpty()) {
            ASSERT_TRUE(sheet.AddHeaders(rows[0]));
        }
        for (qsizetype i = 1; i < rows.size(); ++i)
            ASSERT_TRUE(sheet.AddRow(rows[i]));
        ASSERT_TRUE(sheet.Commit()) << sheet.GetLastError().toStdString();
    }
    // Rows are numbered from 1 and row 1 is the header, so the result starts with the header just
    // as WriteSheet's input does.
    QList<QStringList> ReadSheet(const SheetFile &file)
    {
        CSpreadSheet sheet(folder.File(file.name), file.sheet, false);
        QList<QStringList> rows;
        for (int row = 1; row <= sheet.GetTotalRows(); ++row) {
            QStringList values;
            EXPECT_TRUE(sheet.ReadRow(values, row));
            rows << values;
        }
        return rows;
    }
    long AddContactWithQuota(const QString &name, const QString &mobile, const QString &quota)
    {
        const long userID = AddContact(name, mobile);
        EXPECT_EQ(addressBook->SetSMSQuota(userID, quota), 0);
        return userID;
    }
    // Returns the quota as stored text, or an empty string if GetSMSQuota leaves it unset.
    QString Quota(long userID)
    {
        QString quota;
        addressBook->GetSMSQuota(userID, quota);
        return quota;
    }
    // Runs the action on this thread and gives the replies it sent.
    std::vector<ReceivedJob> Run(CActionItem &action, const CAction &entry, const QString &sender,
                                 const QString &text)
    {
        // TakeJobs returns all jobs received so far, not only new ones, so the count taken before
        // Execute marks where this action's replies begin.
        const size_t before = TakeJobs().size();
        SMS_RCV_ITEM item = Sms(sender, text);
        action.Execute(entry, item, sender);
        std::vector<ReceivedJob> jobs = TakeJobs();
        return std::vector<ReceivedJob>(jobs.begin() + long(before), jobs.end());
    }
};

// Information retrieval ------------------------------------------------------------------------

const QList<QStringList> PriceRows{{"Mobile", "Code", "Balance"},
                                   {"91234567", "A1", "10"},
                                   {"12345", "B2", "20"},
                                   {"91234567", "C3", "30"},
                                   {"88887777", "A1", "40"}};

// Entry parameters: file, sheet or separator, key for column A, key for column B, column to answer
// from, reply header. Key 0 compares the sender, n compares word n of the text, -1 means no key.
// Example: sender +6591234567 with key A 0 matches rows 1 and 3, and column 3 gives "Bal:10;30".
TEST_F(SpreadsheetActionsTest, InformationRetrievalAnswersTheMatchingCells)
{
    StartInterfaces();
    struct Case
    {
        const char *name;
        QString keyA, keyB, column, header, sender, text, reply;
    };
    const std::vector<Case> cases{
        {"sender with a country prefix matches the eight-digit number", "0", "-1", "3",
         "Bal:", "+6591234567", "bal", "Bal:10;30"},
        {"five digits match only those five digits", "0", "-1", "3", "", "12345", "", "20"},
        {"five digits do not match a longer cell", "0", "-1", "3", "", "9912345", "",
         "Not Available"},
        {"both keys must match", "0", "1", "3", "", "+6591234567", "c3 please", "30"},
        {"a word key ignores case", "2", "-1", "2", "", "1", "BAL 88887777", "A1"},
        {"a key equal to the header returns the header row's cell", "1", "-1", "2", "", "1",
         "mobile", "Code"},
        {"a key on column B alone matches nothing", "-1", "1", "3", "", "1", "A1", "Not Available"},
        {"two blanks make an empty word, which is no key", "2", "-1", "3", "", "1", "x  88887777",
         "Not Available"},
        {"word ten is the last place", "10", "-1", "3", "", "1", "1 2 3 4 5 6 7 8 9 12345", "20"},
        {"an eleventh word has no place", "11", "-1", "3", "", "1", "1 2 3 4 5 6 7 8 9 10 88887777",
         "Not Available"},
        {"no column asked gives nothing", "0", "-1", "0", "", "+6591234567", "", "Not Available"},
        {"a column past the row gives empty values", "0", "-1", "9", "", "+6591234567", "", ";"},
    };
    // The same cases run on both files, so every expected reply must hold for the csv separator
    // and the workbook sheet alike.
    for (const SheetFile &file : SheetFiles) {
        WriteSheet(file, PriceRows);
        CActionInfoRetrieval retrieval;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(file.kind) + ": " + c.name);
            const auto jobs = Run(
                retrieval,
                Entry(RetrievalID, {file.name, file.sheet, c.keyA, c.keyB, c.column, c.header}),
                c.sender, c.text);
            // Even when nothing matches exactly one reply leaves, carrying "Not Available"; a
            // matched column past the row's end gives empty values joined by ";".
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(jobs[0].body.Message, c.reply);
            EXPECT_EQ(jobs[0].body.Numbers, QStringList{c.sender});
            // With no default HTTP device set, replies go out through the GSM terminal interface
            // with no sender ID.
            EXPECT_EQ(jobs[0].interface, "GSMTerminalManager");
            EXPECT_TRUE(jobs[0].header.SenderID.isEmpty());
        }
    }
}

TEST_F(SpreadsheetActionsTest, InformationRetrievalUsesTheDefaultDeviceAndNeedsTheWorkbook)
{
    StartInterfaces();
    WriteSheet(SheetFiles[1], PriceRows);
    // With default device 3 set, the reply leaves through HTTPSMS and the device number shows as
    // the job's DCS; +6588887777 matches row 4 and column 2 gives "A1".
    CResourceHandler::GetInstance()->SetHTTPSMSDefaultDevice(3);
    CActionInfoRetrieval retrieval;
    const auto jobs
        = Run(retrieval, Entry(RetrievalID, {"table.xlsx", "Prices", "0", "-1", "2", ""}),
              "+6588887777", "");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].interface, "HTTPSMS");
    EXPECT_EQ(jobs[0].body.DCS, 3);
    EXPECT_EQ(jobs[0].body.Message, "A1");

    // A workbook that cannot be opened gives no reply at all, not "Not Available", only a log line
    // naming its full path.
    EXPECT_TRUE(Run(retrieval, Entry(RetrievalID, {"missing.xlsx", "Prices", "0", "-1", "2", ""}),
                    "+6588887777", "")
                    .empty());
    EXPECT_TRUE(DebugLog().contains(
        ("Information Retrieval: " + folder.File("missing.xlsx") + " cannot be opened; no reply")
            .toUtf8()));
}

TEST(InformationRetrieval, MatchRowUsesTheLastDigitsOnlyForTheSender)
{
    // With mobile set, key and cell are compared by their last digits: +6591234567 and 91234567
    // match either way, 1234567 misses 91234567, and a five-digit key matches only five digits.
    // Without it the text is compared whole, ignoring case, so the prefixed number fails.
    struct Case
    {
        QString key, cell;
        bool mobile, match;
    };
    const std::vector<Case> cases{
        {"+6591234567", "91234567", true, true},
        {"91234567", "+6591234567", true, true},
        {"1234567", "91234567", true, false},
        {"12345", "12345", true, true},
        {"abc", "ABC", false, true},
        {"+6591234567", "91234567", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CActionInfoRetrieval::MatchRow(c.key, c.cell, c.mobile), c.match)
            << c.key.toStdString() << " / " << c.cell.toStdString();
}

// Random retrieval -----------------------------------------------------------------------------

const QList<QStringList> TipRows{{"Tip", "No"}, {"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}};

// With five rows a draw r takes row r * 3 / 32767 + 2.
constexpr quint32 Row2 = 0, Row3 = 10923, Row4 = 21845, Row5 = 32767;

TEST_F(SpreadsheetActionsTest, RandomRetrievalSendsTheDrawnRowsAndChargesTheQuota)
{
    StartInterfaces();
    const long alice = AddContactWithQuota("Alice", "+6591234567", "10");
    // Alice's quota is reset to 10 once per file, not per case, so each case's expected quota is
    // one below the last. Example: wanted 2 with draws Row5, Row5, Row2 takes d, draws d again and
    // discards it, then takes a: three calls, one message charged.
    struct Case
    {
        const char *name;
        QString wanted;
        std::deque<quint32> draws;
        QString reply;
        QString quota;
        int calls;
    };
    // Each row is sent as its cells joined by "," and closed by ";", after the header "Tips:".
    const std::vector<Case> cases{
        {"two rows, a repeat draws again", "2", {Row5, Row5, Row2}, "Tips:d,4;a,1;", "9", 3},
        {"no row wanted still sends one", "0", {Row3}, "Tips:b,2;", "8", 1},
        {"more rows wanted than exist: each row once",
         "9",
         {Row4, Row2, Row5, Row3},
         "Tips:c,3;a,1;d,4;b,2;",
         "7",
         4},
        {"rows no draw reaches in 10000 tries are dropped",
         "3",
         {},
         "Tips:a,1;",
         "6",
         1 + 2 * CActionRandomSSRetrieval::TriesPerRow},
    };
    for (const SheetFile &file : SheetFiles) {
        WriteSheet(file, TipRows);
        ASSERT_EQ(addressBook->SetSMSQuota(alice, "10"), 0);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(file.kind) + ": " + c.name);
            // The generator lives on this loop's stack and is removed right after Run, before the
            // assertions can end the test.
            ScriptedRandom random(c.draws);
            vexa::platform::Random::Install(&random);
            CActionRandomSSRetrieval action;
            const auto jobs
                = Run(action, Entry(RandomID, {file.name, file.sheet, c.wanted, "Tips:"}),
                      "91234567", "tip");
            vexa::platform::Random::Install(nullptr);
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(jobs[0].body.Message, c.reply);
            EXPECT_EQ(jobs[0].body.Numbers, QStringList{"91234567"});
            EXPECT_EQ(Quota(alice), c.quota);
            EXPECT_EQ(random.calls, c.calls);
            // Draws thus run from 0 to 32767, so the top draw Row5 reaches the last row.
            EXPECT_EQ(random.bounds, std::set<quint32>{32768});
        }
    }
}

TEST_F(SpreadsheetActionsTest, RandomRetrievalChargesByMessageCountEvenBelowZero)
{
    StartInterfaces();
    WriteSheet(SheetFiles[0], {{"Tip"}, {"x"}});
    const long alice = AddContactWithQuota("Alice", "+6591234567", "3");
    ScriptedRandom random({});
    vexa::platform::Random::Install(&random);
    CActionRandomSSRetrieval action;
    // "x;" after a header of 198 characters: 200 characters cost 2.
    const QString header(198, QChar('h'));
    // The 198-character header makes the reply exactly 200 characters, two messages: quota 3 drops
    // to 1, and the next run takes it to -1 since a positive quota lets the reply go before the
    // charge.
    auto jobs = Run(action, Entry(RandomID, {"table.csv", ",", "1", header}), "+6591234567", "");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].body.Message.size(), 200);
    EXPECT_EQ(Quota(alice), "1");
    jobs = Run(action, Entry(RandomID, {"table.csv", ",", "1", header}), "+6591234567", "");
    EXPECT_EQ(Quota(alice), "-1");
    // Nothing is left: no reply, no charge.
    EXPECT_TRUE(
        Run(action, Entry(RandomID, {"table.csv", ",", "1", ""}), "+6591234567", "").empty());
    EXPECT_EQ(Quota(alice), "-1");

    // Up to 160 characters cost one message; beyond that each started 148 characters cost one, so
    // 161 and 296 cost 2 and 297 costs 3.
    const std::vector<std::pair<qsizetype, long>> counts{{1, 1},   {160, 1}, {161, 2}, {296, 2},
                                                         {297, 3}, {444, 3}, {445, 4}};
    for (const auto &[length, count] : counts)
        EXPECT_EQ(CActionRandomSSRetrieval::MessageCount(length), count) << length;
}

// With only a header row there is nothing to draw: the generator is never called, the reply says
// so after the header, and no quota is taken.
TEST_F(SpreadsheetActionsTest, RandomRetrievalOnAHeaderOnlySheetDrawsNothingAndCostsNothing)
{
    StartInterfaces();
    WriteSheet(SheetFiles[1], {{"Tip", "No"}});
    const long alice = AddContactWithQuota("Alice", "+6591234567", "5");
    ScriptedRandom random({Row2});
    vexa::platform::Random::Install(&random);
    CActionRandomSSRetrieval action;
    const auto jobs
        = Run(action, Entry(RandomID, {"table.xlsx", "Prices", "2", "Tips:"}), "+6591234567", "");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].body.Message, "Tips:No data available");
    EXPECT_EQ(Quota(alice), "5");
    EXPECT_EQ(random.calls, 0);
}

TEST_F(SpreadsheetActionsTest,
       RandomRetrievalAnswersOnlyContactsWithAQuotaAndChargesOnlySentReplies)
{
    WriteSheet(SheetFiles[0], TipRows);
    const long alice = AddContactWithQuota("Alice", "+6591234567", "5");
    AddContactWithQuota("Bob", "+6592222222", "0");
    AddContactWithQuota("Carol", "+6593333333", "");
    ScriptedRandom random({});
    vexa::platform::Random::Install(&random);
    CActionRandomSSRetrieval action;
    const CAction entry = Entry(RandomID, {"table.csv", ",", "1", ""});

    // The interfaces have not started: the reply is dropped and the quota stays.
    EXPECT_TRUE(Run(action, entry, "+6591234567", "").empty());
    EXPECT_EQ(Quota(alice), "5");

    // The modems' interface refuses the job: nothing left, nothing charged.
    StartInterfaces();
    // A non-zero submitCode makes the interface refuse submitted jobs; it goes back to 0 so the
    // runs below can send.
    kinds.Built(0)->submitCode = 223;
    EXPECT_TRUE(Run(action, entry, "+6591234567", "").empty());
    EXPECT_EQ(Quota(alice), "5");
    kinds.Built(0)->submitCode = 0;

    // An unknown number, a quota of "0" and an empty quota all get no reply; only Alice, at 5, is
    // answered and charged one message.
    for (const QString &sender : QStringList{"+6599999999", "+6592222222", "+6593333333"})
        EXPECT_TRUE(Run(action, entry, sender, "").empty()) << sender.toStdString();
    EXPECT_EQ(Run(action, entry, "+6591234567", "").size(), 1u);
    EXPECT_EQ(Quota(alice), "4");
}

// Information insertion ------------------------------------------------------------------------

TEST_F(SpreadsheetActionsTest, InsertionAddsARowFromTheFieldsWithTheHeaderOnANewSheet)
{
    // Parameters a, b and c fill columns A, B and C: 0 takes the sender, n takes field n, -1
    // leaves the cell empty. The delimiter code picks the separator: 0 blank, 1 comma, 2
    // semicolon. Example: "a;b;;c" splits into a, b, "", c, so sources 2, 3, 2 give b, "", b.
    struct Case
    {
        const char *name;
        QString a, b, c, delimiter, text;
        QStringList row;
        QStringList workbookRow; // where an Excel sheet differs: cells never written read " "
    };
    const std::vector<Case> cases{
        {"sender and two fields by comma, trimmed",
         "0",
         "1",
         "2",
         "1",
         " O'Brien , 42 ,",
         {"+65'91234567", "O'Brien", "42"}},
        {"semicolons, a field used twice, an empty middle field",
         "2",
         "3",
         "2",
         "2",
         "a;b;;c",
         {"b", "", "b"}},
        {"blanks, fewer fields than a source",
         "1",
         "4",
         "-1",
         "0",
         "one two",
         {"one", "", ""},
         {"one", " ", " "}},
        {"no limit on fields",
         "12",
         "0",
         "1",
         "1",
         "1,2,3,4,5,6,7,8,9,10,11,twelve",
         {"twelve", "+65'91234567", "1"}},
    };
    for (const SheetFile &file : SheetFiles) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(file.kind) + ": " + c.name);
            // The file is removed before each case, so every insertion creates it and writes the
            // Column A to C header first; insertion itself sends no reply.
            QFile::remove(folder.File(file.name));
            CActionInfoInsert insert;
            EXPECT_TRUE(Run(insert,
                            Entry(InsertID, {file.name, file.sheet, c.a, c.b, c.c, c.delimiter}),
                            "+65'91234567", c.text)
                            .empty());
            const QList<QStringList> rows = ReadSheet(file);
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows[0], QStringList({"Column A", "Column B", "Column C"}));
            EXPECT_EQ(rows[1],
                      file.sheet != "," && !c.workbookRow.isEmpty() ? c.workbookRow : c.row);
        }
    }
}

TEST_F(SpreadsheetActionsTest, InsertionAppendsAfterTheLastRowAndKeepsTheWorkbookCellGapRule)
{
    // An Excel sheet of one field refuses a cell two columns past it: column C stays empty.
    const SheetFile book{"xlsx", "members.xlsx", "Members"};
    WriteSheet(book, {{"Name"}, {"Ann"}});
    CActionInfoInsert insert;
    // Column B has no source, so "Builder" would land two columns past the sheet's single field;
    // the row reads back as just "Bob".
    Run(insert, Entry(InsertID, {book.name, book.sheet, "1", "-1", "2", "1"}), "+6591234567",
        "Bob,Builder");
    EXPECT_EQ(ReadSheet(book), QList<QStringList>({{"Name"}, {"Ann"}, {"Bob"}}));

    // A new sheet of an existing workbook starts with the header; the other sheet stays.
    const SheetFile other{"xlsx", "members.xlsx", "Guests"};
    // Same workbook, new sheet: Dee fills column A and the unwritten B and C read back as " ".
    Run(insert, Entry(InsertID, {other.name, other.sheet, "1", "-1", "-1", "0"}), "+6591234567",
        "Dee");
    EXPECT_EQ(ReadSheet(other),
              QList<QStringList>({{"Column A", "Column B", "Column C"}, {"Dee", " ", " "}}));
    EXPECT_EQ(ReadSheet(book).size(), 3);
}

TEST_F(SpreadsheetActionsTest, ARowInsertedUnderALegacyNameIsFoundThereAgain)
{
    // A ".xls" name is written as ".xlsx" beside it: the retrieval must still find the workbook.
    StartInterfaces();
    CActionInfoInsert insert;
    // Column A gets the sender +6591234567 and column B "widgets"; the retrieval's sender 91234567
    // then matches by last digits and column 2 returns it.
    Run(insert, Entry(InsertID, {"orders.xls", "Orders", "0", "1", "-1", "0"}), "+6591234567",
        "widgets");
    EXPECT_FALSE(QFile::exists(folder.File("orders.xls")));
    CActionInfoRetrieval retrieval;
    const auto jobs
        = Run(retrieval, Entry(RetrievalID, {"orders.xls", "Orders", "0", "-1", "2", ""}),
              "91234567", "");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].body.Message, "widgets");
}

TEST(InformationInsertion, FieldsSplitAtTheDelimiterWithoutAnEmptyLastField)
{
    struct Case
    {
        QString text, delimiter;
        QStringList fields;
    };
    // Each field is trimmed and only an empty last field is dropped: leading and middle empties
    // stay, as in ",a" and "x  y" with a blank delimiter, and empty text gives no fields.
    const std::vector<Case> cases{
        {"", ",", {}},
        {"a", ",", {"a"}},
        {"a,b,", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"a,,b", ",", {"a", "", "b"}},
        {" a ; b ", ";", {"a", "b"}},
        {"x  y", " ", {"x", "", "y"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CActionInfoInsert::Fields(c.text, c.delimiter), c.fields) << c.text.toStdString();
}

} // namespace
