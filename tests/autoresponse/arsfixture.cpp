/*
 * Builds and tears down the shared fixture for the auto-response tests. The constructor writes the
 * default data files, installs the recording notifier, and starts an address book. It also creates
 * an interface manager over three recording interfaces and registers both in the resource handler
 * singleton. The destructor stops the manager, clears each registration and releases the handler.
 * Helpers start a manager, add contacts and groups, run SQL on the main source, break that source,
 * and gather the jobs the interfaces recorded into m_taken. The free functions build patterns,
 * actions, SMS items and rules for tests that run actions on their own thread.
 */
#include "arsfixture.h"

#include "core/resourcehandler.h"
#include "defaultfiles.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "support/waituntil.h"

#include <QDate>
#include <future>

namespace vexa::test {

AutoResponseTest::AutoResponseTest()
{
    // The default files are put in place before the address book and interfaces below are created
    // over the folder.
    EXPECT_TRUE(platform::DataFolder::Ensure(DefaultDataFiles()));
    platform::Notifier::Install(&notices);
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // Debug output is switched on so DebugLog() has lines for tests to search.
    handler->GetDebugTool().SetOn(1);
    addressBook = std::make_unique<CAddressBookManager>();
    EXPECT_EQ(addressBook->Init(), 0);
    handler->SetAddressBookManager(addressBook.get());
    // EIM.ini names three interfaces. The registry gets the same names in the same order, and
    // TakeJobs labels the built interface at index i with the i-th name, so all three lists must
    // stay aligned.
    folder.WriteFile("EIM.ini", "[ExtInterface]\nNumOfEI=3\n[EINames]\nEI1=GSMTerminalManager\n"
                                "EI2=HTTPSMS\nEI3=VexaAgent\n");
    // The interface manager is created here but not initialised. StartInterfaces runs its Init.
    eim = std::make_unique<CEIManager>(
        kinds.Registry({"GSMTerminalManager", "HTTPSMS", "VexaAgent"}));
    handler->SetEIManager(eim.get());
}

AutoResponseTest::~AutoResponseTest()
{
    // The manager is stopped and its registration cleared before it is reset. The handler
    // therefore never points at a destroyed manager.
    if (ars)
        ars->Stop();
    eim->CleanUp();
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetAutoResponseManager(nullptr);
    handler->SetEIManager(nullptr);
    handler->SetAddressBookManager(nullptr);
    ars.reset();
    // Releasing the singleton gives the next test a fresh handler with nothing registered.
    CResourceHandler::Release();
    platform::Notifier::Install(nullptr);
}

void AutoResponseTest::StartInterfaces()
{
    ASSERT_EQ(eim->Init(), 0);
}

void AutoResponseTest::RestartAddressBook()
{
    addressBook = std::make_unique<CAddressBookManager>();
    ASSERT_EQ(addressBook->Init(), 0);
    CResourceHandler::GetInstance()->SetAddressBookManager(addressBook.get());
}

void AutoResponseTest::StartManager(CActionFactory::Maker makeAction)
{
    // A running manager is stopped before the assignment below destroys it.
    if (ars)
        ars->Stop();
    ars = std::make_unique<CAutoResponseManager>(std::move(makeAction));
    CResourceHandler::GetInstance()->SetAutoResponseManager(ars.get());
    ASSERT_EQ(ars->Init(), 0);
}

std::unique_ptr<CAutoResponseManager> AutoResponseTest::LoadedStore()
{
    // The store is neither registered in the handler nor started. Only the rule, pattern and
    // action tables are loaded.
    auto store = std::make_unique<CAutoResponseManager>();
    EXPECT_EQ(store->LoadRules(), 0);
    EXPECT_EQ(store->LoadPatternDetails(), 0);
    EXPECT_EQ(store->LoadActionDetails(), 0);
    return store;
}

long AutoResponseTest::AddContact(const QString &name, const QString &mobile)
{
    CUser contact;
    // Index 0 holds the name and index 1 the mobile number. AddContact fills UserID, which is read
    // back afterwards.
    contact.ContactInfoStr[0] = name;
    contact.ContactInfoStr[1] = mobile;
    EXPECT_EQ(addressBook->AddContact(contact), 0);
    return contact.UserID;
}

long AutoResponseTest::AddGroup(const QString &name, const std::vector<long> &members)
{
    // AddGroup gives no ID, so the group is found again by its name. If that lookup fails, 0 is
    // returned.
    EXPECT_EQ(addressBook->AddGroup(name, QString(), members), 0);
    long grpID = 0;
    EXPECT_TRUE(addressBook->FindGroupIDByName(grpID, name));
    return grpID;
}

void AutoResponseTest::Sql(const QString &statement)
{
    ASSERT_TRUE(platform::Database::Exec(platform::Database::MainSource, statement).ok)
        << statement.toStdString();
}

void AutoResponseTest::BreakMainDataSource()
{
    // Points the main database at a file in a folder that does not exist. Closing this thread's
    // connections and reloading the configuration make the next access use that path.
    folder.WriteFile("General.ini", "[Database]\nVexaMainDatabase="
                                        + folder.File("missing/VexaMain.db").toUtf8() + "\n");
    platform::Database::CloseThreadConnections();
    platform::Database::ReloadConfig();
}

std::vector<ReceivedJob> AutoResponseTest::TakeJobs()
{
    // Each interface's jobs are taken once and appended to m_taken. The returned vector therefore
    // holds every job since the fixture began, not just the new ones.
    for (int i = 0; i < kinds.BuiltCount(); ++i) {
        RecordingInterface *each = kinds.Built(i);
        for (const SubmittedJob &job : each->jobs.TakeAll()) {
            ReceivedJob received;
            // value(i) gives an empty label for any interface built beyond the three names.
            received.interface = QStringList{"GSMTerminalManager", "HTTPSMS", "VexaAgent"}.value(i);
            received.header = job.header;
            // A job body holds either a number job or a recipient job. The other field of
            // ReceivedJob keeps its default.
            if (const auto *sms = std::get_if<SMS_JOB>(&job.body))
                received.body = *sms;
            if (const auto *recipients = std::get_if<RECIPIENT_JOB>(&job.body))
                received.recipientJob = *recipients;
            m_taken.push_back(received);
        }
    }
    return m_taken;
}

std::vector<ReceivedJob> AutoResponseTest::PostAndWait(const QString &sender, const QString &text,
                                                       size_t count)
{
    SMS_RCV_ITEM item;
    item.Sender = sender;
    item.Message = text;
    // The receive time comes from the fixed clock, so stored times are predictable.
    item.ReceivedTime = clock.Now();
    item.AgentID = -1;
    ars->PostReceivedSms(item);
    // count is compared with the running total of jobs taken, not with jobs new to this call.
    EXPECT_TRUE(WaitUntil([&] { return TakeJobs().size() >= count; }));
    return m_taken;
}

QByteArray AutoResponseTest::DebugLog() const
{
    // Reads the debug log file named for the fixed clock's date.
    return folder.ReadFile(CDebugTool::FileNameFor(clock.Now().date()));
}

void LockCheckingNotifier::Notify(const platform::Notice &notice)
{
    texts << notice.text;
    // Another thread tries the lock without waiting for it.
    lockFree = std::async(std::launch::async, [] {
                   std::recursive_mutex &lock = CResourceHandler::GetInstance()->GetDatabaseLock();
                   if (!lock.try_lock())
                       return false;
                   lock.unlock();
                   return true;
               }).get();
}

CMsgPattern Pattern(long kind, const QString &words)
{
    CMsgPattern entry;
    entry.MsgPatternID = kind;
    // Only the first of the six parameters carries the words.
    entry.PatternParam = {words, "", "", "", "", ""};
    return entry;
}

CAction Reply(const QString &text, int msgType, const QString &senderID)
{
    CAction entry;
    entry.ActionID = 1;
    // Action ID 1 is given the reply text, the message type as a number and the sender ID, in that
    // order.
    entry.ActionParam = {text, QString::number(msgType), senderID};
    return entry;
}

CAction Entry(long actionID, const QStringList &params)
{
    CAction entry;
    entry.ActionID = actionID;
    entry.ActionParam = params;
    return entry;
}

SMS_RCV_ITEM Sms(const QString &sender, const QString &text)
{
    SMS_RCV_ITEM item;
    item.Sender = sender;
    item.Message = text;
    // ReceivedTime stays default here, unlike PostAndWait.
    item.AgentID = -1;
    return item;
}

CRule MakeRule(const QString &name, std::vector<CMsgPattern> patterns, std::vector<CAction> actions,
               quint8 senderType, std::vector<CRecipient> senders)
{
    CRule rule;
    rule.AutoResponseName = name;
    rule.SenderType = senderType;
    rule.Senders = std::move(senders);
    rule.MsgPatterns = std::move(patterns);
    rule.Actions = std::move(actions);
    return rule;
}

} // namespace vexa::test
