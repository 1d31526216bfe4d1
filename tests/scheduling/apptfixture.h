#pragma once

#include "schedulerfixture.h"

#include "addressbook/addressbookmanager.h"
#include "scheduling/apptbkmanager.h"
#include "support/backend.h"

#include <QStringList>
#include <memory>

namespace vexa::test {

// The scheduler fixture (data folder, clock, recording external interface manager) with a real
// address book and the appointment book manager registered in the resource handler, on a backend.
class ApptBkFixture : public SchedulerTest
{
protected:
    ~ApptBkFixture() override;

    // Puts the data folder on the backend (or skips the test) and starts the address book.
    void Begin(Backend backend);

    // A new manager on the same folder (a restart), started. Unless the worker is kept, it is
    // stopped after its first pass, so the test runs the passes itself.
    CApptBkManager &StartAppts(bool keepWorker = false);
    long AddContact(const QString &name, const QString &mobile);
    long AddGroup(const QString &name, const std::vector<long> &members);
    // An appointment with reminders on and reminder 1 set, 2 days before at 09:30, "first".
    static CApptItem Appt(const QString &name, const QDate &date, int hour = 10, int minute = 0);
    // Every job the two interfaces received, as "message: number, number".
    QStringList SentTexts() const;
    // One column of a table in insertion order, as text.
    static QStringList TableColumn(const QString &table, const QString &column);
    // Runs a statement on the main data source (to break a table).
    static void ExecSql(const QString &sql);

    Backend m_backend = Backend::Sqlite;
    std::unique_ptr<CAddressBookManager> m_addressBook;
    std::unique_ptr<CApptBkManager> m_appts;
};

// The fixture on each backend (VEXA_INSTANTIATE_ON_BACKENDS).
class ApptBkTest : public ApptBkFixture, public ::testing::WithParamInterface<Backend>
{
protected:
    void SetUp() override { Begin(GetParam()); }
};

} // namespace vexa::test
