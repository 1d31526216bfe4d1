#pragma once

// The auto-response and campaign windows as the program runs them, on a temporary data folder
// made from the files a new data folder gets: the address book, the auto-response engine's store
// (rules, kinds and campaigns; its loop is not started, as the windows only read and write the
// store), the tools manager's vouchers, and an external interface manager whose three
// interfaces ("GSMTerminalManager", "HTTPSMS", "VexaAgent") record the jobs they get. A fixed
// clock (12 December 2026, 09:30:15), a seeded random source and a driver that plays the user.
#include "addressbook/addressbookmanager.h"
#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "defaultfiles.h"
#include "eim/eimanager.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "platform/random.h"
#include "recordinginterface.h"
#include "support/tempdatafolder.h"
#include "tools/toolsmanager.h"
#include "ui/autoresponse/autoresponsepage.h"
#include "ui/support/modaldriver.h"
#include "ui/support/picture.h"
#include "ui/widgets/mychecklistbox.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace vexa::test {

// The rule editor's action-type list, and ticking an action type in it as the user does.
inline CMyCheckListBox &ActionTypes(CAutoResponsePage &page)
{
    return *page.findChild<CMyCheckListBox *>("actionTypeList");
}
inline void TickAction(CAutoResponsePage &page, long actionID)
{
    CMyCheckListBox &types = ActionTypes(page);
    for (int line = 0; line < types.GetCount(); ++line)
        if (types.GetItemData(line) == actionID)
            types.SetCheck(line, 1);
}

class ArsUiTest : public ::testing::Test
{
public:
    ArsUiTest()
    {
        EXPECT_TRUE(platform::DataFolder::Ensure(DefaultDataFiles()));
        platform::Notifier::Install(&notices);
        platform::Random::Install(&random);
    }
    ~ArsUiTest() override
    {
        CResourceHandler *handler = CResourceHandler::GetInstance();
        if (m_eim)
            m_eim->CleanUp();
        handler->SetEIManager(nullptr);
        handler->SetAutoResponseManager(nullptr);
        handler->SetToolsManager(nullptr);
        handler->SetAddressBookManager(nullptr);
        m_ars.reset();
        if (m_tools)
            m_tools->Stop();
        if (m_addressBook)
            m_addressBook->CleanUp();
        CResourceHandler::Release();
        platform::Random::Install(nullptr);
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
        m_tools = std::make_unique<CToolsManager>();
        ASSERT_EQ(m_tools->Init(), 0);
        handler->SetToolsManager(m_tools.get());
        m_ars = std::make_unique<CAutoResponseManager>();
        m_ars->LoadSettings();
        ASSERT_EQ(m_ars->LoadRules(), 0);
        ASSERT_EQ(m_ars->LoadPatternDetails(), 0);
        ASSERT_EQ(m_ars->LoadActionDetails(), 0);
        ASSERT_EQ(m_ars->LoadCampaigns(), 0);
        handler->SetAutoResponseManager(m_ars.get());
    }

    // Starts the external interface manager with interfaces of these kinds.
    // general: lines of EIM.ini [General].
    void StartInterfaces(const QStringList &kinds = {"GSMTerminalManager", "HTTPSMS", "VexaAgent"},
                         const QByteArray &general = {})
    {
        QByteArray ini = "[ExtInterface]\nNumOfEI=" + QByteArray::number(kinds.size())
                         + "\n[General]\n" + general + "[EINames]\n";
        for (int i = 0; i < kinds.size(); ++i)
            ini += "EI" + QByteArray::number(i + 1) + "=" + kinds[i].toUtf8() + "\n";
        m_folder.WriteFile("EIM.ini", ini);
        m_kindNames = kinds;
        m_eim = std::make_unique<CEIManager>(m_kinds.Registry(kinds));
        ASSERT_EQ(m_eim->Init(), 0);
        CResourceHandler::GetInstance()->SetEIManager(m_eim.get());
    }

    // Writes General.ini keys and reads the settings again, as a new start would.
    void SetGeneral(const QString &section, const QString &key, const QString &value)
    {
        platform::IniFile::Write(m_folder.File("General.ini"), section, key, value);
        CResourceHandler::GetInstance()->LoadSettings();
    }
    void SetHasHTTPSMS(bool on) { SetGeneral("HTTPSMS", "HasHTTPSMS", on ? "1" : "0"); }

    // Every job the interfaces got so far, with the kind of interface that got it.
    struct Job
    {
        QString interface;
        JOB_HEADER header;
        SMS_JOB body;
    };
    std::vector<Job> Jobs()
    {
        std::vector<Job> jobs;
        for (int i = 0; i < m_kinds.BuiltCount(); ++i)
            for (const SubmittedJob &job : m_kinds.Built(i)->jobs.TakeAll()) {
                Job taken{m_kindNames.value(i), job.header, {}};
                if (const auto *sms = std::get_if<SMS_JOB>(&job.body))
                    taken.body = *sms;
                jobs.push_back(taken);
            }
        return jobs;
    }

    long AddContact(const QString &name, const QString &mobile = {})
    {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        contact.ContactInfoStr[1] = mobile;
        EXPECT_EQ(m_addressBook->AddContact(contact), 0);
        return contact.UserID;
    }
    long AddGroup(const QString &name)
    {
        long grpID = 0;
        EXPECT_EQ(m_addressBook->AddGroup(name, QString(), {}, &grpID), 0);
        return grpID;
    }
    // A campaign with its options; its ID.
    long AddCampaign(const QString &name, const QStringList &options)
    {
        CCampaignInfo campaign;
        campaign.CampaignName = name;
        campaign.Options = options;
        EXPECT_EQ(m_ars->AddCampaign(campaign), 0);
        return campaign.CampaignID;
    }
    void AddVote(long campaignID, const QString &option, const QString &voter, bool valid = true,
                 const QString &message = {}, const QDateTime &time = {})
    {
        CCampaignResult vote;
        vote.CampaignID = campaignID;
        vote.OptionName = option;
        vote.VoterNum = voter;
        vote.Validity = valid;
        vote.Message = message.isEmpty() ? option : message;
        vote.Time = time.isValid() ? time : clock.Now();
        EXPECT_EQ(m_ars->AddCampaignResult(vote), 0);
    }

    // The main database becomes unreachable: every engine write fails from here on.
    void BreakMainDataSource()
    {
        m_folder.WriteFile(
            "General.ini",
            "[Database]\nVexaMainDatabase=" + m_folder.File("missing/VexaMain.db").toUtf8() + "\n");
        platform::Database::CloseThreadConnections();
        platform::Database::ReloadConfig();
    }

    // Answers the next file dialog with the path, typed as the user does.
    void ChooseFile(const QString &path)
    {
        m_driver.OnNextDialog<QFileDialog>([this, path](QFileDialog &chooser) {
            m_fileFilters = chooser.nameFilters();
            m_fileMode = chooser.acceptMode();
            chooser.findChild<QLineEdit *>("fileNameEdit")->setText(path);
            static_cast<QDialog &>(chooser).accept();
        });
    }
    void CancelFileDialog()
    {
        m_driver.OnNextDialog<QFileDialog>([](QFileDialog &chooser) { chooser.reject(); });
    }

    TempDataFolder m_folder;
    platform::FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15))};
    platform::ScopedClock installedClock{&clock};
    platform::SeededRandom random{20261212};
    platform::RecordingNotifier notices;
    CallLog m_interfaceLog;
    RecordingKinds m_kinds{m_interfaceLog};
    QStringList m_kindNames;
    std::unique_ptr<CAddressBookManager> m_addressBook;
    std::unique_ptr<CToolsManager> m_tools;
    std::unique_ptr<CAutoResponseManager> m_ars;
    std::unique_ptr<CEIManager> m_eim;
    ModalDriver m_driver;
    QStringList m_fileFilters;
    QFileDialog::AcceptMode m_fileMode = QFileDialog::AcceptOpen;
};

} // namespace vexa::test
