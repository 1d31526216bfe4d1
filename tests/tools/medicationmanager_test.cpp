// The medication engine keeps what a clinic dispensed. A record and its items must be stored
// whole or not at all, a search must give exactly the days, record type and patient asked for
// (the patient by the contact, never by a name another patient may share), and an item must keep
// pointing at the medicine it was written with, even after that name left the list and the
// program was restarted.
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "support/backend.h"
#include "tools/medicationmanager.h"
#include "toolsenginetest.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

using vexa::platform::Database;

namespace {

// Noon is the default, so a record placed on a given day sits well inside it unless a test asks
// for a time near midnight.
QDateTime At(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

QStringList ItemRows()
{
    // Each item row comes back as record id, item record id, medication id and quantity joined by
    // bars, for example "1|2|1|20", so tests can compare whole tables as string lists.
    return MainRows(
        "SELECT \"MedicationRecordID\", \"MedicationItemRecordID\", \"MedicationItemID\", "
        "\"Quantity\" FROM \"MedicationItem\" ORDER BY \"MedicationItemRecordID\"");
}

CMedicationItemEntity Item(qint32 medicationID, const QString &quantity)
{
    CMedicationItemEntity item;
    item.MedicationItemID = medicationID;
    item.Quantity = quantity;
    item.Dosage = "1";
    item.Freq = "3";
    item.Timing = "Morning";
    item.ExpiryDate = "12/2026";
    return item;
}

// Every record gets the same NRIC and appointment; only the date, contact, name, type and items
// vary between tests.
CMedicationEntity Record(const QDateTime &when, qint32 patientID = 5,
                         const QString &patient = "Tan Ah Kow", quint8 type = 0,
                         std::vector<CMedicationItemEntity> items = {})
{
    CMedicationEntity record;
    record.MedicationTypeID = type;
    record.Date = when;
    record.PatientID = patientID;
    record.PatientName = patient;
    record.NRIC = "S1234567A";
    record.ApptBookID = 2;
    record.items = std::move(items);
    return record;
}

// A started medication engine on each database backend.
class MedicationEngineTest : public ToolsEngineTest<CMedicationManager>
{
protected:
    qint32 Add(CMedicationEntity record)
    {
        // AddMedication writes the new record id back into its argument, which this helper returns
        // so tests can refer to records by id.
        EXPECT_EQ(m_engine.AddMedication(record), 0);
        return record.MedicationRecordID;
    }
    qint32 AddName(const QString &text, quint8 type = CMedDescEntity::Medication)
    {
        CMedDescEntity entry;
        entry.MedicationType = type;
        entry.Description = text;
        // The new MedicationID is likewise written back into the entry.
        EXPECT_EQ(m_engine.AddMedicationDesc(entry), 0);
        return entry.MedicationID;
    }
    std::vector<CMedicationEntity> Query(const CMedicationQuery &query)
    {
        std::vector<CMedicationEntity> found;
        EXPECT_EQ(m_engine.QueryMedications(query, found), 0);
        return found;
    }
    static CMedicationQuery Days(const QDateTime &from, const QDateTime &to)
    {
        CMedicationQuery query;
        // A Customized query uses FromDate and ToDate, and APeriodTakesWholeDaysFromTheClock shows
        // that only their days count.
        query.QueryType = CMedicationQuery::Customized;
        query.FromDate = from;
        query.ToDate = to;
        return query;
    }
    static std::vector<qint32> IDs(const std::vector<CMedicationEntity> &records)
    {
        std::vector<qint32> ids;
        for (const CMedicationEntity &record : records)
            ids.push_back(record.MedicationRecordID);
        return ids;
    }
};
VEXA_INSTANTIATE_ON_BACKENDS(MedicationEngineTest);

TEST_P(MedicationEngineTest, EmptyTablesNumberEverythingFromOne)
{
    std::vector<CMedicationEntity> none;
    // On empty tables even a wide period returns 0 and finds nothing.
    EXPECT_EQ(m_engine.QueryMedications(Days(At(2000, 1, 1), At(2100, 1, 1)), none), 0);
    EXPECT_TRUE(none.empty());
    // GetMedicationDescList clears its output first, so the stale entry is gone.
    std::vector<CMedDescEntity> names{{9, 1, "stale"}};
    m_engine.GetMedicationDescList(names);
    EXPECT_TRUE(names.empty());

    // Names, records and item records are each numbered from 1. Item record ids keep counting
    // across records: the second record's only item gets 3, not 1.
    EXPECT_EQ(AddName("Panadol"), 1);
    EXPECT_EQ(Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 0, {Item(1, "10"), Item(1, "20")})), 1);
    EXPECT_EQ(ItemRows(), (QStringList{"1|1|1|10", "1|2|1|20"}));
    EXPECT_EQ(Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 0, {Item(1, "30")})), 2);
    EXPECT_EQ(ItemRows().last(), "2|3|1|30");
}

TEST_P(MedicationEngineTest, ARecordComesBackAsItWasStored)
{
    CMedicationEntity stored
        = Record(At(2026, 3, 12, 9, 5), 5, "Tan Ah Kow", 1, {Item(3, "2 films"), Item(4, "")});
    // Clearing one Timing checks that an empty text comes back empty and does not turn into
    // another value.
    stored.items[1].Timing.clear();
    Add(stored);
    // A default query takes today from the fixture clock, so the record dated 12 March 2026 is
    // found.
    const auto found = Query(CMedicationQuery{});
    ASSERT_EQ(found.size(), 1u);
    const CMedicationEntity &record = found[0];
    EXPECT_EQ(record.MedicationRecordID, 1);
    EXPECT_EQ(record.MedicationTypeID, 1);
    EXPECT_EQ(record.Date, At(2026, 3, 12, 9, 5));
    EXPECT_EQ(record.PatientID, 5);
    EXPECT_EQ(record.PatientName, "Tan Ah Kow");
    EXPECT_EQ(record.NRIC, "S1234567A");
    EXPECT_EQ(record.ApptBookID, 2);
    ASSERT_EQ(record.items.size(), 2u);
    // Items come back in the order they were written, each with its own item record id.
    EXPECT_EQ(record.items[0].MedicationItemRecordID, 1);
    EXPECT_EQ(record.items[0].MedicationItemID, 3);
    EXPECT_EQ(record.items[0].Quantity, "2 films");
    EXPECT_EQ(record.items[0].Dosage, "1");
    EXPECT_EQ(record.items[0].Freq, "3");
    EXPECT_EQ(record.items[0].Timing, "Morning");
    EXPECT_EQ(record.items[0].ExpiryDate, "12/2026");
    EXPECT_EQ(record.items[1].MedicationItemID, 4);
    EXPECT_EQ(record.items[1].Timing, "");
}

TEST_P(MedicationEngineTest, APeriodTakesWholeDaysFromTheClock)
{
    // Five records sit around the boundaries of 1 and 2 March and one month later, so each case
    // shows which edge a period includes.
    const qint32 lastOfFebruary = Add(Record(At(2026, 2, 28, 23, 59)));
    const qint32 firstMorning = Add(Record(At(2026, 3, 1, 0, 0)));
    const qint32 firstNight = Add(Record(At(2026, 3, 1, 23, 59)));
    const qint32 secondMidnight = Add(Record(At(2026, 3, 2, 0, 0)));
    const qint32 april = Add(Record(At(2026, 4, 1, 8, 0)));

    // The first case runs from 18:00 to 06:00 on the same day; because only days count, it still
    // covers all of 1 March. An earlier end day finds nothing, and QueryType 7 is treated like
    // Customized and covers 28 February to 1 April inclusive.
    const struct
    {
        const char *name;
        QDateTime now;
        CMedicationQuery query;
        std::vector<qint32> expected;
    } cases[] = {
        {"1 March to 1 March, times of day aside",
         At(2026, 3, 12),
         Days(At(2026, 3, 1, 18, 0), At(2026, 3, 1, 6, 0)),
         {firstMorning, firstNight}},
        {"from after to finds nothing", At(2026, 3, 12), Days(At(2026, 3, 2), At(2026, 3, 1)), {}},
        {"today, just after midnight", At(2026, 3, 2, 0, 1), CMedicationQuery{}, {secondMidnight}},
        {"today, the last minute",
         At(2026, 3, 1, 23, 59),
         CMedicationQuery{},
         {firstMorning, firstNight}},
        {"this month",
         At(2026, 3, 31, 23, 0),
         [] {
             CMedicationQuery q;
             q.QueryType = CMedicationQuery::CurrentMonth;
             return q;
         }(),
         {firstMorning, firstNight, secondMidnight}},
        {"a type past 2 is a period too",
         At(2026, 3, 12),
         [] {
             CMedicationQuery q = Days(At(2026, 2, 28), At(2026, 4, 1));
             q.QueryType = 7;
             return q;
         }(),
         {lastOfFebruary, firstMorning, firstNight, secondMidnight, april}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is set before each query because today and the current month are worked out
        // from it when the query runs.
        m_clock.Set(c.now);
        EXPECT_EQ(IDs(Query(c.query)), c.expected);
    }
}

TEST_P(MedicationEngineTest, RecordTypeAndPatientAreTestedByTypeAndContact)
{
    const qint32 medication = Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 0));
    const qint32 xray = Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 1));
    const qint32 oddType = Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 7));
    const qint32 namesake = Add(Record(m_clock.Now(), 6, "TAN AH KOW", 0));
    const qint32 renamed = Add(Record(m_clock.Now(), 5, "Tan Ah Kow Alias", 1));

    // RecordType 0, or an unknown value such as 9, takes every type; 1 takes only type 0, and 2
    // takes every other type, 7 included. A PatientID of -1 or 0 filters nothing, and PatientName
    // never filters, so a contact sharing a name in other case is kept apart by id.
    const struct
    {
        const char *name;
        quint8 recordType;
        qint32 patientID;
        QString patientName;
        std::vector<qint32> expected;
    } cases[] = {
        {"everything", 0, -1, "", {medication, xray, oddType, namesake, renamed}},
        {"a name without a patient filters nothing",
         0,
         -1,
         "Tan Ah Kow",
         {medication, xray, oddType, namesake, renamed}},
        {"medication only", 1, -1, "", {medication, namesake}},
        {"X-ray is every type but medication", 2, -1, "", {xray, oddType, renamed}},
        {"an unknown record type is all", 9, 0, "", {medication, xray, oddType, namesake, renamed}},
        {"the patient by contact, not by name",
         0,
         5,
         "Tan Ah Kow",
         {medication, xray, oddType, renamed}},
        {"the namesake is another contact", 0, 6, "Tan Ah Kow", {namesake}},
        {"type and patient together", 2, 5, "", {xray, oddType, renamed}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CMedicationQuery query;
        query.RecordType = c.recordType;
        query.PatientID = c.patientID;
        query.PatientName = c.patientName;
        EXPECT_EQ(IDs(Query(query)), c.expected);
    }
}

TEST_P(MedicationEngineTest, OnlyTheMatchingRecordsGetTheirItemsInTheirOrder)
{
    Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 0, {Item(1, "a1"), Item(2, "a2")}));
    Add(Record(m_clock.Now(), 6, "Lim", 0, {Item(1, "b1")}));
    Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 0, {Item(2, "c1"), Item(1, "c2"), Item(3, "c3")}));
    Add(Record(At(2026, 3, 11), 5, "Tan Ah Kow", 0, {Item(1, "yesterday")}));

    // Only PatientID is set, so the default today period still applies: the record dated 11 March
    // is left out and records 1 and 3 come back, each with its own items in write order.
    CMedicationQuery query;
    query.PatientID = 5;
    const auto found = Query(query);
    ASSERT_EQ(IDs(found), (std::vector<qint32>{1, 3}));
    QStringList quantities;
    for (const auto &record : found) {
        QStringList mine;
        for (const auto &item : record.items)
            mine << item.Quantity;
        quantities << mine.join(",");
    }
    EXPECT_EQ(quantities, (QStringList{"a1,a2", "c1,c2,c3"}));

    // The output is appended to, not replaced.
    std::vector<CMedicationEntity> appended(1);
    // The vector already holds one default entity, so the two records found bring its size to 3.
    EXPECT_EQ(m_engine.QueryMedications(query, appended), 0);
    EXPECT_EQ(appended.size(), 3u);
}

TEST_P(MedicationEngineTest, AnUpdateReplacesTheItemsWithNewIDs)
{
    const qint32 id
        = Add(Record(At(2026, 3, 12, 9, 0), 5, "Tan Ah Kow", 0,
                     {Item(1, "1"), Item(1, "2"), Item(1, "3"), Item(1, "4"), Item(1, "5")}));
    CMedicationEntity changed = Record(At(2026, 3, 12, 10, 30), 6, "Lim Bee Leng", 1,
                                       {Item(2, "x"), Item(3, "y"), Item(2, "z")});
    changed.MedicationRecordID = id;
    changed.NRIC = "S7654321B";
    changed.ApptBookID = 3;
    // The update rewrites every record field and replaces all five items. The new items take ids 6
    // to 8, continuing after the highest id issued, rather than reusing 1 to 5.
    EXPECT_EQ(m_engine.UpdateMedication(changed), 0);

    EXPECT_EQ(ItemRows(), (QStringList{"1|6|2|x", "1|7|3|y", "1|8|2|z"}));
    EXPECT_EQ(MainRows("SELECT \"MedicationRecordID\", \"MedicationTypeID\", \"PatientID\", "
                       "\"PatientName\", \"NRIC\", \"ApptBookID\" FROM \"Medication\""),
              (QStringList{"1|1|6|Lim Bee Leng|S7654321B|3"}));
    // The date was updated too, and a default query for today still finds the record.
    EXPECT_EQ(Query(CMedicationQuery{})[0].Date, At(2026, 3, 12, 10, 30));

    // A record deleted meanwhile (at another desk) is not brought back as loose items.
    ASSERT_EQ(m_engine.DeleteMedication(id), 0);
    // Updating an id whose record is gone returns 0 but writes no item rows and no record.
    EXPECT_EQ(m_engine.UpdateMedication(changed), 0);
    EXPECT_TRUE(ItemRows().isEmpty());
    EXPECT_TRUE(MainRows("SELECT * FROM \"Medication\"").isEmpty());
}

TEST_P(MedicationEngineTest, DeletingTakesTheItemsEvenWithoutTheRecord)
{
    const qint32 kept = Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 0, {Item(1, "kept")}));
    const qint32 gone = Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 0, {Item(1, "gone")}));
    // Deleting the record row directly leaves its item behind with no record.
    ASSERT_TRUE(Database::Exec(Database::MainSource,
                               "DELETE FROM \"Medication\" WHERE \"MedicationRecordID\" = ?",
                               {gone}));
    // DeleteMedication removes items by record id even when the record row is missing, and an
    // unknown id such as 99 returns 0.
    EXPECT_EQ(m_engine.DeleteMedication(gone), 0);
    EXPECT_EQ(m_engine.DeleteMedication(99), 0);
    EXPECT_EQ(ItemRows(), (QStringList{"1|1|1|kept"}));
    EXPECT_EQ(IDs(Query(CMedicationQuery{})), (std::vector<qint32>{kept}));
}

TEST_P(MedicationEngineTest, NamesKeepTheListAndTheTableInStep)
{
    const qint32 panadol = AddName("Panadol");
    const qint32 chest = AddName("Chest", CMedDescEntity::XRay);
    // Adding does not check for duplicates, so the second Panadol gets id 3.
    EXPECT_EQ(AddName("Panadol"), 3) << "a name already there is added again";

    EXPECT_EQ(m_engine.UpdateMedicationDesc({chest, CMedDescEntity::XRay, "Chest PA"}), 0);
    // Updating or deleting an id that does not exist returns 0 and changes nothing, as the list
    // below shows.
    EXPECT_EQ(m_engine.UpdateMedicationDesc({42, 0, "nobody"}), 0);
    EXPECT_EQ(m_engine.DeleteMedicationDesc(3), 0);
    EXPECT_EQ(m_engine.DeleteMedicationDesc(42), 0);

    // Running the same checks before and after a restart shows that the in-memory list and the
    // table agree.
    const auto expectNames = [&](const CMedicationManager &engine) {
        std::vector<CMedDescEntity> names;
        engine.GetMedicationDescList(names);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].MedicationID, panadol);
        EXPECT_EQ(names[0].Description, "Panadol");
        EXPECT_EQ(names[1].MedicationID, chest);
        EXPECT_EQ(names[1].MedicationType, CMedDescEntity::XRay);
        EXPECT_EQ(names[1].Description, "Chest PA");

        CMedDescEntity lookUp{chest, 0, {}};
        engine.GetMedicationDesc(lookUp);
        EXPECT_EQ(lookUp.Description, "Chest PA");
        EXPECT_EQ(lookUp.MedicationType, CMedDescEntity::XRay);
        // For an unknown id the entry keeps both the description and the type it came in with.
        CMedDescEntity unknown{3, 1, "as it was"};
        engine.GetMedicationDesc(unknown);
        EXPECT_EQ(unknown.Description, "as it was");
        EXPECT_EQ(unknown.MedicationType, 1);
    };
    {
        SCOPED_TRACE("running");
        expectNames(m_engine);
    }
    SCOPED_TRACE("restarted");
    expectNames(*Restarted());
}

TEST_P(MedicationEngineTest, FindMedicationIDIgnoresCaseAndTakesTheFirstInTheList)
{
    const qint32 xray = AddName("Panoramic", CMedDescEntity::XRay);
    AddName("Panoramic", CMedDescEntity::Medication);
    const qint32 panadol = AddName("Panadol");
    // Matching is on the whole name, ignoring case. Of the two Panoramic entries, the one added
    // first (the X-ray) wins. A prefix or an empty name gives 0.
    EXPECT_EQ(m_engine.FindMedicationID("PANADOL"), panadol);
    EXPECT_EQ(m_engine.FindMedicationID("panoramic"), xray);
    EXPECT_EQ(m_engine.FindMedicationID("Panado"), 0);
    EXPECT_EQ(m_engine.FindMedicationID(""), 0);
}

TEST_P(MedicationEngineTest, ADeletedNamesIDIsNotIssuedAgainAfterARestart)
{
    AddName("Panadol");
    const qint32 amoxil = AddName("Amoxil");
    Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 0, {Item(amoxil, "10")}));
    // The item written with amoxil still refers to its id after the name is deleted.
    ASSERT_EQ(m_engine.DeleteMedicationDesc(amoxil), 0);

    auto restarted = Restarted();
    CMedDescEntity entry{0, 0, "Brufen"};
    ASSERT_EQ(restarted->AddMedicationDesc(entry), 0);
    // Even though the deleted id was the highest one issued, a restarted engine does not hand it
    // out again.
    EXPECT_EQ(entry.MedicationID, amoxil + 1) << "the old item would be renamed Brufen";
    CMedDescEntity old{amoxil, 0, {}};
    restarted->GetMedicationDesc(old);
    EXPECT_EQ(old.Description, "") << "the item keeps pointing at a name that is gone";
}

TEST_P(MedicationEngineTest, AFailedNameUsesUpItsID)
{
    // RefuseRowChanges makes the database reject inserting a name whose Description is 'Refused';
    // its message carries the text checked at the end.
    ASSERT_TRUE(vexa::test::RefuseRowChanges(Database::MainSource, "MedicationDesc", "INSERT",
                                             "NEW.\"Description\" = 'Refused'"));
    EXPECT_EQ(AddName("Panadol"), 1);
    CMedDescEntity refused{0, 0, "Refused"};
    EXPECT_EQ(m_engine.AddMedicationDesc(refused), CMedicationManager::DatabaseError);
    // The refused add has still taken id 2, and the next name gets 3: an id is taken before the
    // insert and not given back.
    EXPECT_EQ(refused.MedicationID, 2);
    EXPECT_EQ(AddName("Brufen"), 3);
    std::vector<CMedDescEntity> names;
    m_engine.GetMedicationDescList(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].Description, "Brufen");
    EXPECT_TRUE(m_notices.Texts().join("\n").contains("injected failure"))
        << m_notices.Texts().join("\n").toStdString();
}

TEST_P(MedicationEngineTest, AFailureHalfWayLeavesTheTablesAsTheyWere)
{
    const qint32 id = Add(Record(m_clock.Now(), 5, "Tan Ah Kow", 0, {Item(1, "old")}));
    const QStringList recordsBefore = MainRows("SELECT * FROM \"Medication\"");
    const QStringList itemsBefore = ItemRows();
    // Only the item with quantity 'refused' is rejected, so each write below fails after the
    // record row and its first item have been sent.
    ASSERT_TRUE(vexa::test::RefuseRowChanges(Database::MainSource, "MedicationItem", "INSERT",
                                             "NEW.\"Quantity\" = 'refused'"));

    CMedicationEntity added
        = Record(m_clock.Now(), 5, "Tan Ah Kow", 0, {Item(1, "fine"), Item(1, "refused")});
    EXPECT_EQ(m_engine.AddMedication(added), CMedicationManager::DatabaseError);
    CMedicationEntity changed
        = Record(At(2026, 3, 12, 8, 0), 6, "Lim", 1, {Item(2, "fine"), Item(2, "refused")});
    changed.MedicationRecordID = id;
    EXPECT_EQ(m_engine.UpdateMedication(changed), CMedicationManager::DatabaseError);

    // Compared with the snapshots, neither the add nor the update left a record or an item behind,
    // and the original item is still there; each failure posted one notice.
    EXPECT_EQ(MainRows("SELECT * FROM \"Medication\""), recordsBefore);
    EXPECT_EQ(ItemRows(), itemsBefore);
    EXPECT_EQ(m_notices.Texts().size(), 2u);

    // The lock was released: the next operation goes through.
    EXPECT_EQ(m_engine.DeleteMedication(id), 0);
    // Deleting the record also removes its item.
    EXPECT_TRUE(ItemRows().isEmpty());
}

TEST_P(MedicationEngineTest, WithoutItsTablesEveryOperationSays903)
{
    // All three tables are dropped, so every read and write that follows hits a missing table.
    for (const char *table : {"Medication", "MedicationItem", "MedicationDesc"})
        ASSERT_TRUE(
            Database::Exec(Database::MainSource, QStringLiteral("DROP TABLE \"%1\"").arg(table)));
    CMedicationEntity record = Record(m_clock.Now());
    CMedDescEntity name{0, 0, "Panadol"};
    std::vector<CMedicationEntity> found;
    EXPECT_EQ(m_engine.AddMedication(record), CMedicationManager::DatabaseError);
    EXPECT_EQ(m_engine.UpdateMedication(record), CMedicationManager::DatabaseError);
    EXPECT_EQ(m_engine.DeleteMedication(1), CMedicationManager::DatabaseError);
    EXPECT_EQ(m_engine.QueryMedications(CMedicationQuery{}, found),
              CMedicationManager::DatabaseError);
    EXPECT_EQ(m_engine.AddMedicationDesc(name), CMedicationManager::DatabaseError);
    EXPECT_EQ(m_engine.UpdateMedicationDesc(name), CMedicationManager::DatabaseError);
    EXPECT_EQ(m_engine.DeleteMedicationDesc(1), CMedicationManager::DatabaseError);
    // Each of the seven calls returns DatabaseError and posts one notice, and the failed query
    // leaves its output empty.
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(m_notices.Texts().size(), 7u);
}

} // namespace
