#pragma once

#include "addressbook/addressbookmanager.h"
#include "autoresponse/autoresponsemanager.h"
#include "eim/eimanager.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "recordinginterface.h"
#include "support/tempdatafolder.h"

#include <gtest/gtest.h>
#include <memory>

namespace vexa::test {

// One reply job as an interface received it, with the label of that interface.
struct ReceivedJob
{
    QString interface;
    JOB_HEADER header;
    SMS_JOB body;               // a job of numbers
    RECIPIENT_JOB recipientJob; // a job of groups and contacts
};

// A data folder with the default files, a fixed clock, a recording notifier, a started address
// book and, in the resource handler, an external interface manager whose three interfaces
// ("GSMTerminalManager", "HTTPSMS", "VexaAgent") record the jobs they get.
class AutoResponseTest : public ::testing::Test
{
protected:
    AutoResponseTest();
    ~AutoResponseTest() override;

    // Starts the external interface manager (replies are dropped until then).
    void StartInterfaces();
    // The address book again, on the data source the test's backend gave the folder.
    void RestartAddressBook();
    // A new manager with the loop running, as start-up makes it (the maker makes the actions).
    void StartManager(CActionFactory::Maker makeAction = CActionFactory::CreateAction);
    // A new manager with only the store loaded (no loop), as after a restart.
    std::unique_ptr<CAutoResponseManager> LoadedStore();

    // Adds the rule to the running manager's store.
    void Add(CRule rule) { ASSERT_EQ(ars->AddRule(rule), 0); }
    long AddContact(const QString &name, const QString &mobile);
    long AddGroup(const QString &name, const std::vector<long> &members);
    void Sql(const QString &statement);
    void BreakMainDataSource();

    // Posts the SMS and waits until the interfaces together hold at least count jobs; every job
    // taken so far, in the order each interface got them (interfaces in table order).
    std::vector<ReceivedJob> PostAndWait(const QString &sender, const QString &text, size_t count);
    std::vector<ReceivedJob> TakeJobs();
    QByteArray DebugLog() const;

    TempDataFolder folder;
    platform::FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
    platform::ScopedClock installedClock{&clock};
    platform::RecordingNotifier notices;
    CallLog interfaceLog;
    RecordingKinds kinds{interfaceLog};
    std::unique_ptr<CAddressBookManager> addressBook;
    std::unique_ptr<CEIManager> eim;
    std::unique_ptr<CAutoResponseManager> ars;
    std::vector<ReceivedJob> m_taken;
};

// Records each notice and whether another thread could take the global database lock at that
// moment: the user must be told with the lock already free again.
class LockCheckingNotifier : public platform::INotifier
{
public:
    void Notify(const platform::Notice &notice) override;
    QStringList texts;
    bool lockFree = false;
};

// Rule-building helpers.
CMsgPattern Pattern(long kind, const QString &words);
CAction Reply(const QString &text, int msgType = 0, const QString &senderID = QString());
// One action entry and one received SMS, for actions run on the test's own thread.
CAction Entry(long actionID, const QStringList &params);
SMS_RCV_ITEM Sms(const QString &sender, const QString &text);
CRule MakeRule(const QString &name, std::vector<CMsgPattern> patterns, std::vector<CAction> actions,
               quint8 senderType = CRule::AnySender, std::vector<CRecipient> senders = {});

} // namespace vexa::test
