/*
 * Keeps the appointment books and appointments in memory and loads them from the scheduling
 * database at start. Start reads ApptBk.ini, then the book table (creating a default book when
 * none exists), then the appointment, recipient and response tables. Only when all of that
 * succeeded does it start the worker that runs ProcessReminders every period. Table reads hold the
 * resource handler's database lock and publish into the lists under their own locks only after it
 * is released. Setters keep a value in memory and write it straight to the ini file, and WriteAll
 * puts table changes through one serialised transaction.
 */
#include "apptbkmanager.h"

#include "apptbookset.h"
#include "apptrecipientset.h"
#include "apptresponseset.h"
#include "tablehelpers.h"

#include "core/configmanager.h"
#include "core/debugtool.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "platform/serialisedwrite.h"

#include <map>

using vexa::platform::Database;
using vexa::platform::SerialisedWrite;
using vexa::platform::SqlResult;

namespace {

const QString IniFile = QStringLiteral("ApptBk.ini");
const QString Section = QStringLiteral("Default");

void Log(int level, const QString &text)
{
    CResourceHandler::GetInstance()->Log(level, text);
}

} // namespace

CApptBkManager::CApptBkManager() = default;

CApptBkManager::~CApptBkManager()
{
    // The worker is joined before the lists it walks are freed.
    m_worker.Stop();
}

int CApptBkManager::Start()
{
    LoadSettings();
    // Any nonzero code ends start-up here, before appointments are read and with no worker
    // running.
    if (const int code = EnsureDefaultApptBook())
        return code;
    if (const int code = LoadAppointments())
        return code;
    m_worker.Start(
        QStringLiteral("ApptBkManager"), Period, [this] { ProcessReminders(); },
        [] {
            Log(CDebugTool::Note, QStringLiteral("Appointment Book Manager Worker Thread exited"));
        });
    return Ok;
}

void CApptBkManager::Stop()
{
    m_worker.Stop();
}

void CApptBkManager::LoadSettings()
{
    const CConfigManager ini(IniFile);
    // Each byte setting is cut to 8 bits: a stored 300 reads back as 44, and a missing key gives
    // 0.
    const auto byte = [&](const char *key) { return quint8(ini.Int(Section, key, 0)); };
    m_startHour = byte("StartHour");
    m_startMinute = byte("StartMinute");
    m_endHour = byte("EndHour");
    m_endMinute = byte("EndMinute");
    m_preferHour = byte("PreferHour");
    m_preferMinute = byte("PreferMinute");
    m_defaultNum = ini.Int(Section, "DefaultNum", 0);
    m_defaultDateType = byte("DefaultDateType");
    m_priority = byte("Priority");
    m_autoApptName = ini.Int(Section, "AutoApptName", 0);
    m_sendSubsequentReminder = byte("SendSubsequentReminder");
    // The texts go through SetText so readers, which copy them under m_textLock, see either the
    // old or the new text.
    SetText(m_apptNameIni, ini.String(Section, "ApptNameIni"));
    SetText(m_importLogPath, ini.String(Section, "ImportLogPath"));
}

QString CApptBkManager::GetApptNameIni() const
{
    std::lock_guard textLock(m_textLock);
    return m_apptNameIni;
}

QString CApptBkManager::GetImportLogPath() const
{
    std::lock_guard textLock(m_textLock);
    return m_importLogPath;
}

void CApptBkManager::SetText(QString &member, const QString &value)
{
    // The old text is released after the lock, so no reader waits on a free.
    QString old = value;
    std::lock_guard textLock(m_textLock);
    member.swap(old);
}

void CApptBkManager::Store(QString &member, const char *key, const QString &value)
{
    SetText(member, value);
    WriteSetting(key, value);
}

void CApptBkManager::WriteSetting(const char *key, const QString &value) const
{
    // The result is not looked at: a failed write keeps the new value for this run.
    CConfigManager(IniFile).WriteString(Section, QLatin1String(key), value);
}

// Read under m_apptLock, where LoadAppointments updates it.
int CApptBkManager::GetLastApptNumber() const
{
    std::lock_guard apptLock(m_apptLock);
    return m_highestApptID;
}

bool CApptBkManager::WriteAll(const QString &what, const std::function<SqlResult()> &writes) const
{
    QString error;
    // Opening a connection first separates an unreachable database, which the user is told about,
    // from a failed write, which is only logged.
    if (!Database::Connection(SchedulingSource(), &error).isOpen()) {
        // The database cannot be reached at all: the user is told why.
        vexa::platform::Notifier::Post(error);
        Log(CDebugTool::Attention,
            QStringLiteral("Appointment Book Manager: %1 failed: %2").arg(what, error));
        return false;
    }
    // done converts to false when the transaction did not commit; its error text goes to the log.
    const SqlResult done = SerialisedWrite::Run(SchedulingSource(), LockName(), writes);
    if (!done)
        Log(CDebugTool::Attention,
            QStringLiteral("Appointment Book Manager: %1 failed; nothing was written: %2")
                .arg(what, done.error));
    return done.ok;
}

int CApptBkManager::EnsureDefaultApptBook()
{
    std::vector<CApptBookItem> books;
    {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        const CApptBookSet bookSet(SchedulingSource());
        // InOrder combines the two steps into one result; a failure of either returns 802 before
        // the book list is touched.
        const SqlResult read = InOrder([&] { return bookSet.EnsureTable(); },
                                       [&] { return bookSet.ReadAll(books); });
        if (!read) {
            Log(CDebugTool::Attention,
                QStringLiteral("Appointment Book Manager: [AppointmentBook] cannot be used: %1")
                    .arg(read.error));
            return DatabaseFailed;
        }
    }
    {
        std::lock_guard bookLock(m_bookLock);
        // The highest ID is carried forward from the rows read; with an empty table it stays at
        // its starting -1.
        for (const CApptBookItem &book : books)
            m_highestApptBookID = std::max(m_highestApptBookID, book.ApptBookID);
        m_books = std::move(books);
        if (!m_books.empty())
            return Ok;
    }
    // Without a book the program has nowhere to file an appointment; a failure is logged by
    // AddApptBook and start-up goes on.
    CApptBookItem defaultBook;
    defaultBook.ApptBookName = QStringLiteral("Default");
    defaultBook.ApptBookDesc = QStringLiteral("Default Appointment Book");
    // Called after m_bookLock is released, and its result is ignored.
    AddApptBook(defaultBook);
    return Ok;
}

int CApptBkManager::LoadAppointments()
{
    std::vector<CApptItem> appts;
    std::vector<std::pair<int, CRecipient>> recipientRows;
    std::vector<CApptSortedResponse> responseRows;
    {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        const CApptResponseSet responseSet(SchedulingSource());
        const CApptSet apptSet(SchedulingSource());
        const CApptRecipientSet recipientSet(SchedulingSource());
        QString error;
        // All three tables are ensured before any is read. The recipient check, which reports
        // through a bool and an error text, is wrapped into a SqlResult like the other steps.
        const SqlResult read = InOrder([&] { return responseSet.EnsureTable(); },
                                       [&] { return apptSet.EnsureTable(); },
                                       [&] {
                                           SqlResult made = Succeeded();
                                           made.ok = recipientSet.EnsureTable(&error);
                                           made.error = error;
                                           return made;
                                       },
                                       [&] { return recipientSet.ReadAll(recipientRows); },
                                       [&] { return responseSet.ReadAll(responseRows); },
                                       [&] { return apptSet.ReadAll(appts); });
        if (!read) {
            Log(CDebugTool::Attention,
                QStringLiteral(
                    "Appointment Book Manager: the appointment tables cannot be used: %1")
                    .arg(read.error));
            return DatabaseFailed;
        }
    }

    // Rows of one appointment in insertion order; the first appointment row with that ApptID takes
    // them, so rows of an appointment that no longer exists are attached to nothing.
    std::map<int, std::vector<CRecipient>> recipients;
    // Grouping by ApptID lets each appointment find its rows with one map search instead of a scan
    // of every row.
    for (auto &[apptID, recipient] : recipientRows)
        recipients[apptID].push_back(recipient);
    std::map<int, std::vector<CApptResponseItem>> responses;
    for (CApptSortedResponse &row : responseRows)
        responses[row.ApptID].push_back(std::move(row.Response));

    int highest = 0;
    for (CApptItem &appt : appts) {
        // The date is computed once at load; an invalid one is only logged, and the appointment is
        // still kept.
        appt.ComputeApptDateTime();
        if (!appt.ApptDateTime.isValid())
            Log(CDebugTool::Attention,
                QStringLiteral("Appointment Book Manager: appointment %1 has no valid date "
                               "(%2-%3-%4); it sends no reminder")
                    .arg(appt.ApptID)
                    .arg(appt.ApptYr)
                    .arg(appt.ApptMonth)
                    .arg(appt.ApptDay));
        // IDs 3, 7 and 5 give 7; an empty table leaves 0.
        highest = std::max(highest, appt.ApptID);
        if (const auto found = recipients.find(appt.ApptID); found != recipients.end()) {
            appt.Recipients = std::move(found->second);
            recipients.erase(found);
        }
        if (const auto found = responses.find(appt.ApptID); found != responses.end()) {
            appt.Responses = std::move(found->second);
            responses.erase(found);
        }
    }

    // The list lock is taken only now, after the database lock was dropped; max keeps any higher
    // ID already given out in this run.
    std::lock_guard apptLock(m_apptLock);
    m_highestApptID = std::max(m_highestApptID, highest);
    m_appts = std::move(appts);
    return Ok;
}
