#pragma once

// The messaging windows as the program runs them, on a temporary data folder made from the files
// a new data folder gets: the address book, the agent list and the transaction log, real and
// started, and an external interface manager whose interfaces record the jobs they get. A fixed
// clock (10 June 2014, 09:15:00), recorded notices and a driver that plays the user.
#include "addressbook/addressbookmanager.h"
#include "agents/agentmanager.h"
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "defaultfiles.h"
#include "eim/eimanager.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "recordinginterface.h"
#include "support/tempdatafolder.h"
#include "ui/support/modaldriver.h"

#include <QFileDialog>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace vexa::test {

class MessagingUiFixture : public ::testing::Test
{
public:
    static QDateTime At(int day, int hour, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2014, 6, day), QTime(hour, minute, second));
    }

    MessagingUiFixture()
    {
        EXPECT_TRUE(platform::DataFolder::Ensure(DefaultDataFiles()));
        platform::Notifier::Install(&notices);
    }
    ~MessagingUiFixture() override
    {
        CResourceHandler *handler = CResourceHandler::GetInstance();
        if (m_eim)
            m_eim->CleanUp();
        if (m_log)
            m_log->CleanUp();
        handler->SetEIManager(nullptr);
        handler->SetTransactionManager(nullptr);
        handler->SetAgentManager(nullptr);
        handler->SetAddressBookManager(nullptr);
        if (m_addressBook)
            m_addressBook->CleanUp();
        CResourceHandler::Release();
        platform::Notifier::Install(nullptr);
    }

    void SetUp() override { Start(); }

    // The engines as start-up leaves them, with General.ini read.
    void Start()
    {
        CResourceHandler *handler = CResourceHandler::GetInstance();
        handler->LoadSettings();
        m_addressBook = std::make_unique<CAddressBookManager>();
        ASSERT_EQ(m_addressBook->Init(), 0);
        handler->SetAddressBookManager(m_addressBook.get());
        m_agents = std::make_unique<CAgentManager>();
        ASSERT_EQ(m_agents->LoadAgents(), 0);
        handler->SetAgentManager(m_agents.get());
        m_log = std::make_unique<CTransactionManager>();
        ASSERT_EQ(m_log->Init(), 0);
        handler->SetTransactionManager(m_log.get());
    }

    // Starts the external interface manager with recording interfaces of these kinds.
    void StartInterfaces(const QStringList &kinds = {"GSMTerminalManager", "HTTPSMS"})
    {
        QByteArray ini
            = "[ExtInterface]\nNumOfEI=" + QByteArray::number(kinds.size()) + "\n[EINames]\n";
        for (int i = 0; i < kinds.size(); ++i)
            ini += "EI" + QByteArray::number(i + 1) + "=" + kinds[i].toUtf8() + "\n";
        m_folder.WriteFile("EIM.ini", ini);
        m_kindNames = kinds;
        m_eim = std::make_unique<CEIManager>(m_kinds.Registry(kinds));
        ASSERT_EQ(m_eim->Init(), 0);
        CResourceHandler::GetInstance()->SetEIManager(m_eim.get());
    }

    // Writes a General.ini key and reads the settings again, as a new start would.
    void SetGeneral(const QString &section, const QString &key, const QString &value)
    {
        platform::IniFile::Write(m_folder.File("General.ini"), section, key, value);
        CResourceHandler::GetInstance()->LoadSettings();
    }

    // Every job the interfaces got so far, with the name of the interface that got it.
    struct Job
    {
        QString interface;
        JOB_HEADER header;
        JOB_BODY body;
    };
    std::vector<Job> Jobs()
    {
        std::vector<Job> jobs;
        for (int i = 0; i < m_kinds.BuiltCount(); ++i)
            for (const SubmittedJob &job : m_kinds.Built(i)->jobs.TakeAll())
                jobs.push_back({m_kindNames.value(i), job.header, job.body});
        return jobs;
    }

    long AddContact(const QString &name, const QString &mobile)
    {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        contact.ContactInfoStr[1] = mobile;
        EXPECT_EQ(m_addressBook->AddContact(contact), 0);
        return contact.UserID;
    }
    long AddGroup(const QString &name, const std::vector<long> &members)
    {
        long grpID = 0;
        EXPECT_EQ(m_addressBook->AddGroup(name, QString(), members, &grpID), 0);
        return grpID;
    }
    int AddAgent(const QString &name)
    {
        CAgent agent(name, QString());
        EXPECT_EQ(m_agents->AddAgent(agent), 0);
        return agent.AgentID;
    }
    // One row of the transaction log; its TransactionID.
    long AddRecord(quint8 type, long agentID, const QString &message, const QString &number,
                   int success, const QString &imsi, const QDateTime &at)
    {
        EXPECT_EQ(m_log->AddRecord(agentID, type, message, number, success, imsi, at), 0);
        return m_log->GetLastTransactionID();
    }

    // Answers the next file dialog with the path, typed as the user does, and keeps what it
    // offered.
    void ChooseFile(const QString &path)
    {
        m_driver.OnNextDialog<QFileDialog>([this, path](QFileDialog &chooser) {
            m_fileFilters = chooser.nameFilters();
            m_selectedFilter = chooser.selectedNameFilter();
            m_defaultSuffix = chooser.defaultSuffix();
            chooser.findChild<QLineEdit *>("fileNameEdit")->setText(path);
            static_cast<QDialog &>(chooser).accept();
        });
    }

    TempDataFolder m_folder;
    platform::FixedClock clock{At(10, 9, 15)};
    platform::ScopedClock installedClock{&clock};
    platform::RecordingNotifier notices;
    CallLog m_interfaceLog;
    RecordingKinds m_kinds{m_interfaceLog};
    QStringList m_kindNames;
    std::unique_ptr<CAddressBookManager> m_addressBook;
    std::unique_ptr<CAgentManager> m_agents;
    std::unique_ptr<CTransactionManager> m_log;
    std::unique_ptr<CEIManager> m_eim;
    ModalDriver m_driver;
    QStringList m_fileFilters;
    QString m_selectedFilter;
    QString m_defaultSuffix;
};

} // namespace vexa::test
