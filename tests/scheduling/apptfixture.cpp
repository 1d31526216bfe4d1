/*
 * Sets up and tears down the appointment fixture on a chosen backend. Begin points the data folder
 * at that backend and starts a real address book registered in the resource handler. StartAppts
 * builds a fresh appointment book manager over the same folder, which acts as a restart. The
 * destructor clears both registrations before it releases the managers. The helpers read results
 * back: SentTexts flattens the jobs recorded for every built interface, while TableColumn and
 * ExecSql go straight to the main data source under the database lock, so tests can check, and
 * break, the tables behind the managers.
 */
#include "apptfixture.h"

#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/schema.h"

namespace vexa::test {

namespace {

QString MainSource()
{
    // The Database calls below take the source name as a QString.
    return QString::fromLatin1(platform::Database::MainSource);
}

} // namespace

void ApptBkFixture::Begin(Backend backend)
{
    m_backend = backend;
    VEXA_USE_BACKEND(backend, m_folder.Path());
    m_addressBook = std::make_unique<CAddressBookManager>();
    // An ASSERT in a void helper returns from Begin only. On failure the address book is left
    // unregistered, and the test body still runs.
    ASSERT_EQ(m_addressBook->Init(), 0);
    CResourceHandler::GetInstance()->SetAddressBookManager(m_addressBook.get());
}

ApptBkFixture::~ApptBkFixture()
{
    // Order matters: the worker is stopped, then both handler pointers are cleared, and only then
    // are the managers freed. This way the handler never points at a freed manager.
    if (m_appts)
        m_appts->Stop();
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetApptBkManager(nullptr);
    handler->SetAddressBookManager(nullptr);
    m_appts.reset();
    if (m_addressBook)
        m_addressBook->CleanUp();
}

CApptBkManager &ApptBkFixture::StartAppts(bool keepWorker)
{
    // The earlier worker is stopped first. The old manager is freed when m_appts is reassigned,
    // after the new one has been constructed over the same folder.
    if (m_appts)
        m_appts->Stop();
    m_appts = std::make_unique<CApptBkManager>();
    // The handler is pointed at the new manager before Start. A failed Start only records a
    // failure, and the manager is still returned.
    CResourceHandler::GetInstance()->SetApptBkManager(m_appts.get());
    EXPECT_EQ(m_appts->Start(), 0);
    if (!keepWorker)
        m_appts->Stop();
    return *m_appts;
}

long ApptBkFixture::AddContact(const QString &name, const QString &mobile)
{
    CUser contact;
    contact.ContactInfoStr[0] = name;
    contact.ContactInfoStr[1] = mobile;
    EXPECT_EQ(m_addressBook->AddContact(contact), 0);
    // The ID is read back from the contact after AddContact has run.
    return contact.UserID;
}

long ApptBkFixture::AddGroup(const QString &name, const std::vector<long> &members)
{
    EXPECT_EQ(m_addressBook->AddGroup(name, QString(), members), 0);
    // Stays 0 if no group of that name is found.
    long grpID = 0;
    EXPECT_TRUE(m_addressBook->FindGroupIDByName(grpID, name));
    return grpID;
}

CApptItem ApptBkFixture::Appt(const QString &name, const QDate &date, int hour, int minute)
{
    CApptItem appt;
    appt.ApptName = name;
    appt.Subject = name;
    appt.ApptYr = date.year();
    appt.ApptMonth = quint8(date.month());
    appt.ApptDay = quint8(date.day());
    appt.StartHour = quint8(hour);
    appt.StartMinute = quint8(minute);
    appt.EndHour = quint8(hour + 1);
    appt.SMSReminder = 1;
    appt.IsFirstSMS = 1;
    appt.FirstNum = 2;
    appt.FirstPreferHour = 9;
    appt.FirstPreferMinute = 30;
    appt.Message1 = "first";
    appt.Message2 = "second";
    appt.Message3 = "third";
    appt.SenderID = "Clinic";
    return appt;
}

QStringList ApptBkFixture::SentTexts() const
{
    QStringList texts;
    // Jobs are gathered interface by interface in build order, and each is read as an SMS job.
    for (int built = 0; built < m_kinds.BuiltCount(); ++built)
        for (const SubmittedJob &job : Jobs(built)) {
            const auto &body = std::get<SMS_JOB>(job.body);
            texts << body.Message + ": " + body.Numbers.join(", ");
        }
    return texts;
}

QStringList ApptBkFixture::TableColumn(const QString &table, const QString &column)
{
    QStringList values;
    // The lock is held for the whole select. Column and table are quoted, and rows come back in
    // insertion order, so lists compare in the order they were written.
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    EXPECT_TRUE(platform::Database::Select(MainSource(),
                                           QString("SELECT %1 FROM %2 ORDER BY %3")
                                               .arg(platform::Schema::Quote(column),
                                                    platform::Schema::Quote(table),
                                                    platform::Schema::InsertionOrder(MainSource())),
                                           {}, [&](const QSqlQuery &row) {
                                               values << row.value(0).toString();
                                               return true;
                                           }));
    return values;
}

void ApptBkFixture::ExecSql(const QString &sql)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    const auto result = platform::Database::Exec(MainSource(), sql);
    // The backend's error text is shown when the statement fails.
    EXPECT_TRUE(result.ok) << result.error.toStdString();
}

} // namespace vexa::test
