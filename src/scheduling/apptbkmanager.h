#pragma once

#include "apptbookitem.h"
#include "apptitem.h"
#include "apptset.h"
#include "printapptbkitem.h"
#include "tablehelpers.h"

#include "platform/database.h"
#include "platform/workerthread.h"

#include <QDate>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace vexa::platform {
class IPrintCanvas;
class IProgress;
} // namespace vexa::platform

// The appointment books: every book and every appointment (with its recipients and responses) in
// memory for the life of the process, backed by [AppointmentBook], [Appointment],
// [AppointmentRecipient] and [AppointmentResponse]; the appointment defaults of ApptBk.ini; a
// worker that every 10 seconds sends the reminders that have fallen due, as number-list jobs to the
// external interface manager; and the replies people send back.
//
// Every change is written to the tables in one transaction first and made in memory only when that
// succeeded, so a failed write leaves memory and tables as they were. Locks, always in this order:
// the resource handler's database lock, then one list lock (appointments or books), held only for
// the change or copy of the list. The worker holds the appointment-list lock for its walk and takes
// the database lock only after releasing it; it then writes the statuses memory holds by then.
class CApptBkManager
{
public:
    enum Result
    {
        Ok = 0,
        CreateFailed = 801,
        DatabaseFailed = 802
    };

    static constexpr auto Period = std::chrono::milliseconds(10000);
    static constexpr int ApptsPerPage = 55;

    CApptBkManager();
    virtual ~CApptBkManager(); // stops and joins the worker first
    CApptBkManager(const CApptBkManager &) = delete;
    CApptBkManager &operator=(const CApptBkManager &) = delete;

    // Reads the settings, loads books (making "Default" in an empty table) and appointments, then
    // starts the worker; 0, or 802 with nothing started when a table cannot be used.
    int Start();
    // Stops the worker and joins it, so nothing it uses goes away under it.
    void Stop();

    // ApptBk.ini [Default]. Each setter keeps the value and writes its key at once.
    quint8 GetStartHour() const { return m_startHour; }
    void SetStartHour(quint8 value) { Store(m_startHour, "StartHour", value); }
    quint8 GetStartMinute() const { return m_startMinute; }
    void SetStartMinute(quint8 value) { Store(m_startMinute, "StartMinute", value); }
    quint8 GetEndHour() const { return m_endHour; }
    void SetEndHour(quint8 value) { Store(m_endHour, "EndHour", value); }
    quint8 GetEndMinute() const { return m_endMinute; }
    void SetEndMinute(quint8 value) { Store(m_endMinute, "EndMinute", value); }
    quint8 GetPreferHour() const { return m_preferHour; }
    void SetPreferHour(quint8 value) { Store(m_preferHour, "PreferHour", value); }
    quint8 GetPreferMinute() const { return m_preferMinute; }
    void SetPreferMinute(quint8 value) { Store(m_preferMinute, "PreferMinute", value); }
    int GetDefaultNum() const { return m_defaultNum; }
    void SetDefaultNum(int value) { Store(m_defaultNum, "DefaultNum", value); }
    quint8 GetDefaultDateType() const { return m_defaultDateType; }
    void SetDefaultDateType(quint8 value) { Store(m_defaultDateType, "DefaultDateType", value); }
    quint8 GetPriority() const { return m_priority; }
    void SetPriority(quint8 value) { Store(m_priority, "Priority", value); }
    int GetAutoApptName() const { return m_autoApptName; }
    void SetAutoApptName(int value) { Store(m_autoApptName, "AutoApptName", value); }
    // 0 everyone, 1 confirmed recipients only, 2 recipients who never answered (apptdue.h).
    quint8 GetSendSubsequentReminder() const { return m_sendSubsequentReminder; }
    void SetSendSubsequentReminder(quint8 value)
    {
        Store(m_sendSubsequentReminder, "SendSubsequentReminder", value);
    }
    QString GetApptNameIni() const;
    void SetApptNameIni(const QString &value) { Store(m_apptNameIni, "ApptNameIni", value); }
    QString GetImportLogPath() const;
    void SetImportLogPath(const QString &value) { Store(m_importLogPath, "ImportLogPath", value); }

    int GetLastApptNumber() const; // the highest ApptID given or loaded

    // Appointments. Writers return 0 or 802; an ApptID that does not exist changes nothing.
    // Gives the appointment the next ApptID (written back) and stores it with its recipients.
    int AddAppointment(CApptItem &appt);
    // Rewrites the appointment from appt. A reminder whose unit, number or preferred time changed
    // takes those and its status from appt; the others keep theirs. Responses stay.
    int UpdateAppointment(int apptID, const CApptItem &appt);
    int DeleteAppointment(int apptID); // with its recipients and responses
    // Moves the appointment (book, date, times); all three reminders become pending again.
    int ChangeAppointmentDate(int apptID, int apptBookID, int year, quint8 month, quint8 day,
                              quint8 startHour, quint8 startMinute, quint8 endHour,
                              quint8 endMinute);
    // Adds every appointment with the next ApptIDs, each named ApptNameIni and its ApptID; the
    // vector receives IDs, names and date-times (unchanged on failure).
    int ImportAppointments(std::vector<CApptItem> &appts);
    // 1 with every field but ApptID copied into appt; 0 with appt untouched.
    int GetAppointment(int apptID, CApptItem &appt) const;
    void GetAllAppointments(std::vector<CApptItem> &appts) const;

    // Books.
    int AddApptBook(CApptBookItem &book); // the next ApptBookID (written back); the first gets 0
    int UpdateApptBook(int apptBookID, const CApptBookItem &book);
    int DeleteApptBook(int apptBookID); // with every appointment filed in it
    // 1 with name and description copied (ApptBookID untouched); 0 with book untouched.
    int GetApptBook(int apptBookID, CApptBookItem &book) const;
    int GetApptBookID(const QString &name) const; // case ignored; -1 when none
    void GetApptBookList(std::vector<CApptBookItem> &books) const;
    static int IsInList(int value, const std::vector<int> &list);

    // Records one reply for each listed appointment: one response per appointment and number
    // (case ignored), a later reply replacing the earlier one's response and time. 0 or 802.
    int StoreResponses(const CApptResponseItem &response, const std::vector<int> &apptIDs);

    // Searches, each giving copies in list order.
    // Appointments with the contact among their recipients, directly or through a group, and/or
    // whose Subject contains the text (case counts).
    void FindAppointments(const QString &text, long userID, bool byContact, bool byText,
                          std::vector<CApptItem> &found) const;
    void GetAppointmentsByDate(const QDate &date, std::vector<CApptItem> &found) const;
    // 1 when an appointment other than apptID bears that name, case ignored (0 for a new one).
    int IsApptNameInUse(int apptID, const QString &name) const;

    // The printout: the book's appointments dated from..to (both included) with one of the
    // priorities; an empty priority list selects nothing.
    void GetApptsForPrint(const QDate &from, const QDate &to, int apptBookID,
                          const std::vector<int> &priorities, std::vector<CApptItem> &appts) const;
    // Pages of up to ApptsPerPage appointments, each book's sorted by date-time and starting on a
    // page of its own; the number of pages.
    int PrepareApptBookPrint(const QDate &from, const QDate &to, const std::vector<int> &books,
                             const std::vector<int> &priorities,
                             std::vector<CPrintApptBkItem> &pages) const;
    // Draws page number page (from 1); nothing for a number with no page.
    void PrintApptBook(vexa::platform::IPrintCanvas &canvas, int page,
                       const std::vector<CPrintApptBkItem> &pages) const;
    // Draws every page, a new page between two, until the progress is cancelled; the number drawn.
    int PrintApptBookPages(vexa::platform::IPrintCanvas &canvas,
                           const std::vector<CPrintApptBkItem> &pages,
                           vexa::platform::IProgress *progress = nullptr) const;

    // One pass of the worker: sends what is due now, at most one reminder per appointment, each
    // with its status written in the transaction that hands its job over.
    void ProcessReminders();

private:
    void LoadSettings();
    int EnsureDefaultApptBook();
    int LoadAppointments();
    // Sends the reminder due now, if any, and records it as sent in the same write: 1 when both
    // were committed, else 0 with nothing changed. A reminder whose job no interface can take
    // (RefusedForGood) is recorded as sent with its failed rows, and added to refused, to be told
    // after the pass.
    int CheckAndSendReminder(CApptItem &appt, const QDateTime &now,
                             std::vector<RefusedJob> &refused) const;
    // Every write of the four appointment tables holds this lock, so two programs sharing one
    // database never hand out one ID twice.
    static QString LockName() { return QStringLiteral("Appointment"); }
    // Runs the writes in one transaction, one program after the other on a shared database: true
    // when all were written and committed, else false with nothing written and the failure logged.
    bool WriteAll(const QString &what,
                  const std::function<vexa::platform::SqlResult()> &writes) const;

    template <class T> void Store(std::atomic<T> &member, const char *key, T value)
    {
        member = value;
        WriteSetting(key, QString::number(value));
    }
    void Store(QString &member, const char *key, const QString &value);
    void SetText(QString &member, const QString &value);
    void WriteSetting(const char *key, const QString &value) const;

    std::vector<CApptItem> m_appts;
    std::vector<CApptBookItem> m_books;
    mutable std::mutex m_apptLock; // m_appts, every appointment in it, m_highestApptID
    mutable std::mutex m_bookLock; // m_books, m_highestApptBookID
    int m_highestApptID = 0;
    int m_highestApptBookID = -1;

    // Settings: written by the user-interface thread, read by the worker and the import.
    std::atomic<quint8> m_startHour{0};
    std::atomic<quint8> m_startMinute{0};
    std::atomic<quint8> m_endHour{0};
    std::atomic<quint8> m_endMinute{0};
    std::atomic<quint8> m_preferHour{0};
    std::atomic<quint8> m_preferMinute{0};
    std::atomic<int> m_defaultNum{0};
    std::atomic<quint8> m_defaultDateType{0};
    std::atomic<quint8> m_priority{0};
    std::atomic<int> m_autoApptName{0};
    std::atomic<quint8> m_sendSubsequentReminder{0};
    mutable std::mutex m_textLock; // the two texts
    QString m_apptNameIni;
    QString m_importLogPath;

    vexa::platform::WorkerThread m_worker;
};
