// The whole start-up as the program runs it, offscreen: the window opens hidden in the tray or
// maximised by StartMode (and never hidden without a tray, or the program would be unreachable),
// carries its title, and closing it with SMS queued asks first; the shutdown then runs once,
// however the exit is reached.
#include "app/vexaapp.h"
#include "autoresponse/autoresponsemanager.h"
#include "eim/eimanager.h"
#include "eim/httpsmsmanager.h"
#include "modem/modemdetection.h"
#include "modem/modemdetector.h"
#include "modemsim/modemsimulator.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"
#include "ui/support/faketray.h"
#include "ui/messaging/autodetectmodemdlg.h"
#include "ui/shell/splashwnd.h"
#include "ui/support/modaldriver.h"
#include "ui/support/picture.h"
#include "ui/widgets/messageboxnotifier.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

using vexa::test::FakeTray;

namespace {

// A manager that counts how often shutdown stopped it.
class CountingStep : public IManagerStep
{
public:
    CountingStep(int initCode, int &stops) : m_initCode(initCode), m_stops(stops) {}
    ManagerSlot Slot() const override { return ManagerSlot::EIManager; }
    bool Create(CResourceHandler &) override { return m_exists = true; }
    int Init(CResourceHandler &) override { return m_initCode; }
    bool Exists(const CResourceHandler &) const override { return m_exists; }
    void Stop(CResourceHandler &) override { ++m_stops; }
    void Destroy(CResourceHandler &) override { m_exists = false; }

private:
    int m_initCode;
    int &m_stops;
    bool m_exists = false;
};

// The detection the program runs, with these devices as the serial devices present: the
// machine's own ports are never probed.
ModemDetectorFactory DevicesPresent(const QStringList &devices)
{
    return [devices] {
        return std::make_shared<CModemDetection>(
            DetectionSources{[devices] { return devices; }, QString()});
    };
}

class VexaAppTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_app)
            m_app->ExitInstance();
    }

    bool Start(const QByteArray &generalIni, FakeTray &tray, int eimCode = 0)
    {
        m_folder.WriteFile("General.ini", generalIni);
        return StartOn(m_folder.Path(), tray, eimCode);
    }

    // The program on the data folder as it stands, without modems.
    bool StartOn(const QString &data, FakeTray &tray, int eimCode = 0)
    {
        m_app = std::make_unique<CVexaApp>(QStringList{"vexa", "--data", data});
        auto steps = StandardManagerSteps();
        std::erase_if(steps,
                      [](const auto &step) { return step->Slot() == ManagerSlot::EIManager; });
        steps.push_back(std::make_unique<CountingStep>(eimCode, m_stops));
        m_app->SetManagerSteps(std::move(steps));
        m_app->SetStartupUi({});
        m_app->SetTray(&tray);
        m_app->SetFrameQueries({[] { return 3L; }, {}, {}});
        return m_app->InitInstance();
    }

    vexa::test::TempDataFolder m_folder;
    std::unique_ptr<CVexaApp> m_app;
    int m_stops = 0;
};

} // namespace

// The program's files in a folder the user chose become its owner's alone, an older version's
// included, while the folder keeps its mode and the log says once that others can read it. Other
// programs' files there (a database, a desktop.ini) keep theirs.
TEST_F(VexaAppTest, TheProgramsFilesAreTheOwnersAloneInAFolderTheUserChose)
{
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder.Path()).constData(), 0755), 0);
    m_folder.WriteFile("ARS.ini", "[ReplyCaller]\nActive=0\n");
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder.File("ARS.ini")).constData(), 0644), 0);
    for (const char *foreign : {"inventory.db", "desktop.ini"}) {
        m_folder.WriteFile(foreign, "theirs");
        ASSERT_EQ(::chmod(QFile::encodeName(m_folder.File(foreign)).constData(), 0644), 0);
    }
    FakeTray tray(true);
    ASSERT_TRUE(Start("[General]\nStartMode=1\n[Debug]\nDebugOn=1\n", tray));
    const QString log = QString::fromUtf8(m_folder.DebugLog());
    const QStringList logs = QDir(m_folder.Path()).entryList({"VexaDebug*.txt"});
    ASSERT_EQ(logs.size(), 1);
    for (const QString &name :
         {QString("General.ini"), QString("ARS.ini"), QString("EIM.ini"), QString("VexaMain.db"),
          QString("Vexa.lock"), QString("VexaMain.db.lock"), logs[0]}) {
        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(m_folder.File(name)).constData(), &info), 0)
            << name.toStdString();
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name.toStdString();
    }
    struct stat folder{};
    ASSERT_EQ(::stat(QFile::encodeName(m_folder.Path()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0755u);
    EXPECT_EQ(log.count("can be read by other users"), 1);
    EXPECT_TRUE(log.contains("ARS.ini was readable by other users")) << log.toStdString();
    for (const char *foreign : {"inventory.db", "desktop.ini"}) {
        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(m_folder.File(foreign)).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u) << foreign;
        EXPECT_FALSE(log.contains(QString(foreign) + " was readable")) << foreign;
    }
}

TEST_F(VexaAppTest, StartModeTrayAndTitle)
{
    struct Case
    {
        const char *name;
        QByteArray ini;
        bool trayAvailable;
        bool visible;
        QString title;
    };
    const std::vector<Case> cases{
        {"StartMode 0 opens maximised", "[General]\nStartMode=0\nTitle=Front Desk\n", true, true,
         "Vexa - Front Desk"},
        {"StartMode 1 lives in the tray", "[General]\nStartMode=1\n", true, false, "Vexa"},
        {"StartMode 1 without a tray shows the window", "[General]\nStartMode=1\n", false, true,
         "Vexa"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeTray tray(c.trayAvailable);
        ASSERT_TRUE(Start(c.ini, tray));
        CMainFrame *frame = m_app->MainFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->windowTitle(), c.title);
        EXPECT_EQ(frame->isVisible(), c.visible);
        if (c.visible) {
            EXPECT_TRUE(frame->isMaximized());
        }
        EXPECT_TRUE(tray.IsShown(vexa::ui::AppTrayIcon));
        m_app->ExitInstance();
        m_app.reset();
    }
}

// A newcomer's first start must not end in a tray icon alone (the shipped StartMode is "Hidden in
// System Tray"): the start that writes the data folder's settings shows the window; every later
// start follows StartMode.
TEST_F(VexaAppTest, TheFirstStartShowsTheWindowAndLaterStartsFollowStartMode)
{
    const QString data = m_folder.File("new/Vexa");
    FakeTray tray(true);
    const struct
    {
        const char *name;
        bool visible;
    } starts[] = {{"the first start", true}, {"the second start", false}};
    for (const auto &start : starts) {
        SCOPED_TRACE(start.name);
        ASSERT_TRUE(StartOn(data, tray));
        EXPECT_EQ(CResourceHandler::GetInstance()->GetStartMode(), 1);
        EXPECT_EQ(m_app->MainFrame()->isVisible(), start.visible);
        EXPECT_EQ(m_app->MainFrame()->isMaximized(), start.visible);
        EXPECT_TRUE(tray.IsShown(vexa::ui::AppTrayIcon));
        m_app->ExitInstance();
        m_app.reset();
    }
}

TEST_F(VexaAppTest, ClosingWithPendingSMSAsksAndShutdownRunsOnce)
{
    FakeTray tray;
    ASSERT_TRUE(Start("[General]\nStartMode=0\n", tray));
    ASSERT_TRUE(CResourceHandler::GetInstance()->GetToolsManager()) << "the tools manager started";
    {
        vexa::test::ModalDriver user;
        user.AnswerMessageBox("pending", QMessageBox::No);
        EXPECT_FALSE(m_app->MainFrame()->close());
        EXPECT_EQ(user.MessageBoxTexts(),
                  QStringList{"There are 3 SMS pending to send. Are you sure to exit Vexa ?"});
    }
    EXPECT_TRUE(m_app->MainFrame()->isVisible());
    EXPECT_EQ(m_stops, 0) << "No keeps the program running";
    {
        vexa::test::ModalDriver user;
        user.AnswerMessageBox("pending", QMessageBox::Yes);
        EXPECT_TRUE(m_app->MainFrame()->close());
    }
    // The program's event loop ends on the close; every way out then calls ExitInstance.
    m_app->ExitInstance();
    m_app->ExitInstance();
    EXPECT_EQ(m_stops, 1);
    EXPECT_EQ(m_app->MainFrame(), nullptr);
    EXPECT_FALSE(tray.IsShown(vexa::ui::AppTrayIcon));
}

TEST_F(VexaAppTest, AFailingManagerShowsItsMessageAndOpensNoWindow)
{
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    FakeTray tray;
    EXPECT_FALSE(Start("[General]\nStartMode=0\n", tray, 204));
    vexa::platform::Notifier::Install(nullptr);
    EXPECT_EQ(notices.Texts(), QStringList{"Error in opening serial port!"});
    EXPECT_EQ(m_app->MainFrame(), nullptr);
    EXPECT_FALSE(tray.IsShown(vexa::ui::AppTrayIcon));
    m_app->ExitInstance();
    EXPECT_EQ(m_stops, 1) << "the manager that failed is still cleaned up";
    EXPECT_EQ(CResourceHandler::GetInstance()->GetToolsManager(), nullptr);
    CResourceHandler::Release();
}

// Stored rules whose program or shutdown the rule loop skips (they are not for named senders)
// are named at start in one notice; the debug log, which says it too, is off as shipped.
TEST_F(VexaAppTest, StoredRulesThatWillNotRunAProgramAreNamedAtStart)
{
    {
        CAutoResponseManager store;
        ASSERT_EQ(store.LoadRules(), 0);
        ASSERT_EQ(store.LoadActionDetails(), 0);
        for (const auto &[name, actionID, param] :
             {std::tuple{"Door", 3L, "/usr/bin/door"}, std::tuple{"Hours", 1L, "9 to 5"}}) {
            CRule rule;
            rule.AutoResponseName = name;
            CAction action;
            action.ActionID = actionID;
            action.ActionParam = {param};
            rule.Actions = {action};
            ASSERT_EQ(store.AddRule(rule), 0);
        }
    }
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    FakeTray tray(true);
    const bool started = Start("[General]\nStartMode=1\n", tray);
    vexa::platform::Notifier::Install(nullptr);
    ASSERT_TRUE(started);
    std::vector<vexa::platform::Notice> told;
    for (const vexa::platform::Notice &notice : notices.Notices())
        if (notice.caption == "Auto Response")
            told.push_back(notice);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].text.contains("\n\n\"Door\" (##ALL##): Invoke External Application\n\n"))
        << told[0].text.toStdString();
    EXPECT_FALSE(told[0].text.contains("Hours"));
    EXPECT_EQ(told[0].kind, vexa::platform::NoticeKind::Warning);
    const auto box = vexa::ui::MessageBoxNotifier::Box(told[0]);
    box->show(); // sized as a display would show it
    vexa::test::SavePicture(*box, "startup_skipped_rules_notice.png");
}

// The real external interface manager: it starts last on the EIM.ini a new data folder gets, the
// window's status and close questions come from it, and its new-SMS notices reach the tray.
TEST_F(VexaAppTest, ExternalInterfaceManagerStartsOnTheDefaultsAndServesTheWindow)
{
    vexa::modemsim::ModemSimulator modem;
    QString error;
    ASSERT_TRUE(modem.Start(&error)) << error.toStdString();
    FakeTray tray;
    m_folder.WriteFile("General.ini", "[General]\nStartMode=0\n");
    m_app = std::make_unique<CVexaApp>(
        QStringList{"vexa", "--data", m_folder.Path(), "--mode", "agent"});
    m_app->SetManagerSteps(StandardManagerSteps(DevicesPresent({modem.DevicePath()})));
    m_app->SetStartupUi({});
    m_app->SetTray(&tray);
    ASSERT_TRUE(m_app->InitInstance());
    CResourceHandler &handler = *CResourceHandler::GetInstance();
    CEIManager *eim = handler.GetEIManager();
    ASSERT_NE(eim, nullptr);
    EXPECT_EQ(handler.IsEIManagerStarted(), 1);
    EXPECT_EQ(eim->GetNumOfEI(), 1);

    m_app->MainFrame()->UpdateStatusText();
    EXPECT_EQ(m_app->MainFrame()->StatusText(), "Status: Not Connected, Last Heart Beat: Nil");

    std::thread inbox([eim] { eim->NotifyNewSMS(2); });
    inbox.join();
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return tray.Balloons().size() == 1; }));
    EXPECT_EQ(tray.Balloons()[0].text, "2 SMS received.");
    EXPECT_TRUE(tray.IsShown(vexa::ui::NewSMSTrayIcon));

    // Nothing is queued, so closing asks nothing.
    EXPECT_TRUE(m_app->MainFrame()->close());
    m_app->ExitInstance();
}

// A new installation uses the modems plugged in, with no INI edited by hand: the default EIM.ini
// with two modems as the serial devices present finds both and numbers them in [SerialPorts]; a
// job to seven numbers leaves through both, and an SMS that reaches the second modem is answered
// by the auto-response engine.
TEST_F(VexaAppTest, TheDefaultsUseEveryModemPresentToSendAndToAnswer)
{
    std::vector<std::unique_ptr<vexa::modemsim::ModemSimulator>> modems;
    QStringList devices;
    for (const char *imsi : {"240070000000001", "240070000000002"}) {
        vexa::modemsim::ModemOptions options;
        options.imsi = imsi;
        modems.push_back(std::make_unique<vexa::modemsim::ModemSimulator>(options));
        QString error;
        ASSERT_TRUE(modems.back()->Start(&error)) << error.toStdString();
        devices << modems.back()->DevicePath();
    }
    m_folder.WriteFile("ARS.ini", "[FitNoRules]\nActive=1\nMsgType=0\nMessage=Thank you\n");
    FakeTray tray;
    m_app = std::make_unique<CVexaApp>(QStringList{"vexa", "--data", m_folder.Path()});
    m_app->SetManagerSteps(StandardManagerSteps(DevicesPresent(devices)));
    m_app->SetStartupUi({});
    m_app->SetTray(&tray);
    ASSERT_TRUE(m_app->InitInstance());
    CEIManager *eim = CResourceHandler::GetInstance()->GetEIManager();
    ASSERT_NE(eim, nullptr);
    EXPECT_EQ(eim->GetCount("GSMTerminalManager"), 2);
    QStringList numbered;
    for (const char *com : {"COM1", "COM2"})
        numbered << vexa::platform::IniFile::Read(m_folder.File("EIM.ini"), "SerialPorts", com)
                        .value_or(QString());
    std::sort(numbered.begin(), numbered.end());
    std::sort(devices.begin(), devices.end());
    EXPECT_EQ(numbered, devices);

    JOB_HEADER header;
    header.InterfaceName = "GSMTerminalManager";
    header.JobType = SMSJobType;
    SMS_JOB job;
    job.Message = "Open on Sunday";
    for (int i = 1; i <= 7; ++i)
        job.Numbers << QString("+659111000%1").arg(i);
    EXPECT_EQ(eim->SubmitJob(header, job), 0);
    ASSERT_TRUE(vexa::test::WaitUntil(
        [&] { return modems[0]->SentMessages().size() + modems[1]->SentMessages().size() == 7; }));
    EXPECT_FALSE(modems[0]->SentMessages().empty());
    EXPECT_FALSE(modems[1]->SentMessages().empty());

    ASSERT_TRUE(modems[1]->InjectSms({"+6598765432", "What time do you open?"}));
    const auto answered = [&] {
        for (const auto &modem : modems)
            for (const auto &sms : modem->SentMessages())
                if (sms.number == "+6598765432" && sms.text == "Thank you")
                    return true;
        return false;
    };
    EXPECT_TRUE(vexa::test::WaitUntil(answered));
    m_app->ExitInstance();
}

// The modem interface whose detection finds no modem stops start-up with its own message.
TEST_F(VexaAppTest, ModemInterfaceWithoutModemsStopsStartUp)
{
    // A detection that finds nothing, as on a machine without a modem.
    struct NoModems : IModemDetector
    {
        bool Detect(const QString &, std::vector<CGSMTerminalInfo> &) override { return true; }
    };
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    FakeTray tray;
    m_folder.WriteFile("EIM.ini", "[ExtInterface]\nNumOfEI=1\n[EINames]\nEI1=GSMTerminalManager\n");
    m_app = std::make_unique<CVexaApp>(QStringList{"vexa", "--data", m_folder.Path()});
    m_app->SetManagerSteps(StandardManagerSteps([] { return std::make_shared<NoModems>(); }));
    m_app->SetStartupUi({});
    m_app->SetTray(&tray);
    EXPECT_FALSE(m_app->InitInstance());
    vexa::platform::Notifier::Install(nullptr);
    ASSERT_EQ(notices.Texts().size(), 1);
    EXPECT_TRUE(notices.Texts()[0].startsWith("No modem detected."));
    m_app->ExitInstance(); // cleans up the manager that failed
}

// From the first picture to the main window a program window is on screen at every moment: the
// splash, the modem detection window in its place, the splash again while the modems open, then
// the main window. A screen left blank for seconds reads as a program that did not start.
TEST_F(VexaAppTest, AWindowIsOnScreenFromTheStartToTheMainWindow)
{
    vexa::modemsim::ModemSimulator modem;
    QString error;
    ASSERT_TRUE(modem.Start(&error)) << error.toStdString();

    // Every moment the set of windows on screen can change is a show or a hide: the set is taken
    // at each, after the program's own handling of it.
    struct Moment
    {
        QString event;
        QStringList onScreen;
    };
    class ScreenWatch : public QObject
    {
    public:
        std::vector<Moment> moments;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget || !widget->isWindow()
                || (event->type() != QEvent::Show && event->type() != QEvent::Hide))
                return false;
            QStringList onScreen;
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    onScreen << window->metaObject()->className();
            onScreen.sort();
            moments.push_back({QString(event->type() == QEvent::Show ? "show " : "hide ")
                                   + widget->metaObject()->className(),
                               onScreen});
            return false;
        }
    } watch;

    m_folder.WriteFile("General.ini", "[General]\nStartMode=0\n");
    m_app = std::make_unique<CVexaApp>(QStringList{"vexa", "--data", m_folder.Path()});
    const QStringList devices{modem.DevicePath()};
    m_app->SetManagerSteps(StandardManagerSteps([devices] {
        return std::make_shared<CModemDetectionWindow>(
            DetectionSources{[devices] { return devices; }, QString()});
    }));
    FakeTray tray;
    m_app->SetTray(&tray); // the program's own splash, detection window and progress windows
    // Installed first, so the program's own watch has handled each event when this one sees it.
    qApp->installEventFilter(&watch);
    const bool started = m_app->InitInstance();
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(started);
    ASSERT_TRUE(m_app->MainFrame()->isVisible());

    QStringList seen;
    for (const Moment &moment : watch.moments)
        seen << moment.event + ": " + moment.onScreen.join(", ");
    const std::string timeline = seen.join("\n").toStdString();
    ASSERT_FALSE(watch.moments.empty());
    EXPECT_EQ(watch.moments.front().event.toStdString(), "show CSplashWnd") << timeline;
    const auto detection = std::find_if(watch.moments.begin(), watch.moments.end(),
                                        [](const Moment &moment) {
                                            return moment.event == "hide CAutoDetectModemDlg";
                                        });
    ASSERT_NE(detection, watch.moments.end()) << "the detection window came and went\n" << timeline;
    EXPECT_TRUE(detection->onScreen.contains("CSplashWnd")) << timeline;
    for (const Moment &moment : watch.moments)
        EXPECT_FALSE(moment.onScreen.isEmpty()) << "nothing on screen at \""
                                                << moment.event.toStdString() << "\"\n"
                                                << timeline;
    EXPECT_EQ(watch.moments.back().event.toStdString(), "hide CSplashWnd")
        << "once the main window is up\n"
        << timeline;
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    m_app->ExitInstance();
}

// EIM.ini naming the web SMS gateway gives the program its gateway interface.
TEST_F(VexaAppTest, TheHTTPGatewayStartsWhenEIMIniNamesIt)
{
    FakeTray tray;
    m_folder.WriteFile("EIM.ini", "[ExtInterface]\nNumOfEI=1\n[EINames]\nEI1=HTTPSMS\n");
    m_app = std::make_unique<CVexaApp>(QStringList{"vexa", "--data", m_folder.Path()});
    m_app->SetStartupUi({});
    m_app->SetTray(&tray);
    ASSERT_TRUE(m_app->InitInstance());
    CEIManager *manager = CResourceHandler::GetInstance()->GetEIManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(dynamic_cast<CHTTPSMSManager *>(manager->GetExtInterface("HTTPSMS").get()), nullptr);
    m_app->ExitInstance();
}

// Leaves a picture of the main window beside the test program, for people to look at.
TEST_F(VexaAppTest, MainWindowPicture)
{
    FakeTray tray(false);
    ASSERT_TRUE(Start("[General]\nStartMode=0\n", tray));
    m_app->MainFrame()->resize(1000, 700);
    m_app->MainFrame()->UpdateStatusText();
    const QImage picture = m_app->MainFrame()->grab().toImage();
    EXPECT_EQ(picture.size(), QSize(1000, 700));
    EXPECT_TRUE(picture.save(QCoreApplication::applicationDirPath() + "/main-window.png"));
}
