#include "vexaapp.h"

#include "autoresponse/autoresponsemanager.h"
#include "autoresponse/skippedactions.h"
#include "core/configmanager.h"
#include "defaultfiles.h"
#include "eim/eimanager.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/notifier.h"
#include "platform/sqlitecopy.h"
#include "quitonsignal.h"
#include "simcountrycode.h"
#include "startuperrors.h"
#include "ui/shell/passworddlg.h"
#include "ui/shell/startwaitnotice.h"
#include "ui/shell/systemtray.h"
#include "ui/shell/takeoverquestion.h"
#include "ui/widgets/messageboxnotifier.h"
#include "ui/widgets/progresswnd.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

using vexa::platform::Database;
using vexa::platform::DataFolder;
using vexa::platform::NoticeKind;
using vexa::platform::Notifier;

namespace {

CEIManager *EIManager()
{
    return CResourceHandler::GetInstance()->GetEIManager();
}

// The frame's questions, answered by the external interface manager while it exists.
FrameQueries EIManagerFrameQueries()
{
    FrameQueries queries;
    queries.pendingCount = [] {
        std::vector<int> perTerminal;
        CEIManager *eim = EIManager();
        return eim ? long(eim->GetPendingCount(ExtInterfaceName::GSMTerminalManager, perTerminal))
                   : 0L;
    };
    queries.agentState = [] {
        CEIManager *eim = EIManager();
        return eim ? eim->GetAgentState() : 0;
    };
    queries.agentLastHeartBeat = [] {
        QString heartBeat = QStringLiteral("Nil");
        if (CEIManager *eim = EIManager())
            eim->GetAgentLastHeartBeat(heartBeat);
        return heartBeat;
    };
    return queries;
}

} // namespace

CVexaApp::CVexaApp(const QStringList &arguments)
    : m_arguments(arguments), m_steps(StandardManagerSteps()), m_pages(StandardMainSheetPages()),
      m_queries(EIManagerFrameQueries())
{
    m_ui.splash = &m_splash;
    m_ui.makeProgress = [] { return std::make_unique<vexa::ui::ProgressWnd>(); };
    m_ui.login = [] {
        if (!vexa::ui::MessageBoxNotifier::HasDisplay()) {
            Notifier::Post(QStringLiteral("The start-up password cannot be asked for without a "
                                          "display."));
            return false;
        }
        CPasswordDlg login;
        return login.exec() == QDialog::Accepted;
    };
    m_ui.stopRequested = [] { return QuitRequested(); };
    m_ui.makeWaitNotice = []() -> std::unique_ptr<vexa::platform::IWaitNotice> {
        if (!vexa::ui::MessageBoxNotifier::HasDisplay())
            return nullptr;
        return std::make_unique<vexa::ui::StartWaitNotice>();
    };
    if (vexa::ui::MessageBoxNotifier::HasDisplay())
        m_ui.takeOver = vexa::ui::AskToTakeOver;
}

void CVexaApp::SetManagerSteps(std::vector<std::unique_ptr<IManagerStep>> steps)
{
    m_steps = std::move(steps);
}

void CVexaApp::SetStartupUi(StartupUi ui)
{
    m_ui = std::move(ui);
}

void CVexaApp::SetTray(vexa::ui::ITray *tray)
{
    m_tray = tray;
}

void CVexaApp::SetMainSheetPages(MainSheetPages pages)
{
    m_pages = std::move(pages);
}

void CVexaApp::SetFrameQueries(FrameQueries queries)
{
    m_queries = std::move(queries);
}

CVexaApp::~CVexaApp()
{
    ExitInstance();
}

int CVexaApp::ModeFromArguments(const QStringList &arguments)
{
    const QString mode = DataFolder::OptionValue(arguments, QStringLiteral("--mode"));
    if (mode.isEmpty() || mode == QLatin1String("standalone"))
        return CResourceHandler::Standalone;
    if (mode == QLatin1String("agent"))
        return CResourceHandler::Agent;
    if (mode == QLatin1String("server"))
        return CResourceHandler::Server;
    return 0;
}

bool CVexaApp::InitInstance()
{
    const ProgramLocks::TakeOver takeOver{
        DataFolder::OptionValue(m_arguments, QStringLiteral("--take-over")), m_ui.takeOver};
    // A wait of the start ends on a stop or on Quit in its notice, and so does the start-up.
    m_wait = std::make_unique<StartWait>(m_ui.makeWaitNotice, m_ui.stopRequested);
    StartupUi ui = std::move(m_ui);
    ui.stopRequested = [wait = m_wait.get()] { return wait->EndAsked(); };
    m_sequence = std::make_unique<StartupSequence>(std::move(m_steps), std::move(ui));

    const int mode = ModeFromArguments(m_arguments);
    if (!mode) {
        Notifier::Post(QStringLiteral("Unknown operating mode: use --mode standalone, agent or "
                                      "server."),
                       QStringLiteral("Vexa"), NoticeKind::Error);
        return false;
    }

    DataFolder::SetPath(
        DataFolder::Resolve(DataFolder::OptionValue(m_arguments, QStringLiteral("--data"))));
    // The start that writes the default settings (a new data folder, or one made empty for the
    // program) is the user's first.
    m_firstStart = !QFileInfo::exists(DataFolder::FilePath(QStringLiteral("General.ini")));
    QString error;
    if (!DataFolder::Ensure(DefaultDataFiles(), &error)) {
        Notifier::Post(error, QStringLiteral("Vexa"), NoticeKind::Error);
        return false;
    }

    // One copy per data folder and per main database, taken before anything loads the queue.
    if (!m_locks.Take(*m_wait, takeOver))
        return false;

    // A restore waits for this moment: no copy runs on the folder and no connection is open.
    bool restoreFailed = false;
    const QString restored
        = vexa::platform::SqliteCopy::PutStagedInPlace(Database::MainSource, &restoreFailed);
    if (restoreFailed)
        Notifier::Post(restored, QStringLiteral("Vexa"), NoticeKind::Error);

    CConfigManager::StoreAppFolder();
    CResourceHandler *handler = CResourceHandler::GetInstance();
    int code = 0;
    {
        // A start-up statement that waits on a lock another session holds (a PC that lost its
        // power in the middle of a write) says which session and tries again.
        const vexa::platform::ScopedLockWaits lockWaits(
            [wait = m_wait.get()](const vexa::platform::LockWait &lockWait) {
                return wait->OnLockWait(lockWait);
            });
        code = m_sequence->Init(*handler, mode);
    }
    if (code) {
        if (code != StartupSequence::Stopped)
            Notifier::Post(StartupErrorText(code));
        return false;
    }
    if (!restored.isEmpty())
        handler->Log(restoreFailed ? CDebugTool::Critical : CDebugTool::Note, restored);
    AdoptSimCountryCode(*handler);
    // The debug log is off as shipped: stored rules that will not run a program or shut down
    // are named where the user looks.
    if (const CAutoResponseManager *rules = handler->GetAutoResponseManager())
        if (const QString notice = rules->SkippedActionsNotice(); !notice.isEmpty())
            Notifier::Post(notice, skippedactions::Caption, NoticeKind::Warning);
    handler->Log(CDebugTool::Note, QStringLiteral("Resource Handler Init Completed"));
    return StartMessageLoopWindow(mode);
}

bool CVexaApp::StartMessageLoopWindow(int mode)
{
    if (!m_tray) {
        m_ownTray = std::make_unique<vexa::ui::SystemTray>();
        m_tray = m_ownTray.get();
    }
    const CResourceHandler *handler = CResourceHandler::GetInstance();
    m_frame = std::make_unique<CMainFrame>(mode, *m_tray, m_queries, m_pages);
    if (CEIManager *eim = EIManager())
        eim->SetNewSMSNotifier(&m_frame->NewSMSNotifier());
    m_frame->setWindowTitle(CMainFrame::TitleFor(handler->GetTitle()));
    // Hidden means living in the tray; without a tray the window is the only way in. The first
    // start shows the window whatever StartMode says: a newcomer who is shown nothing but a tray
    // icon takes the start for a failure.
    if (m_firstStart || handler->GetStartMode() == 0 || !m_tray->IsAvailable())
        m_frame->showMaximized();
    m_frame->repaint();
    // Only now: until the main window is up, the splash is what shows the program is starting.
    m_sequence->HideSplash();
    return true;
}

void CVexaApp::ExitInstance()
{
    if (m_exited)
        return;
    m_exited = true;
    // The modems' inbox threads run until the shutdown below; they must not reach a gone window.
    if (CEIManager *eim = EIManager())
        eim->SetNewSMSNotifier(nullptr);
    m_frame.reset();
    // Queries the windows left running off the user-interface thread (a gateway's credit) end
    // before the managers they reach are stopped.
    QThreadPool::globalInstance()->waitForDone();
    if (m_sequence)
        m_sequence->CleanUp(*CResourceHandler::GetInstance());
    CResourceHandler::Release();
    m_locks.Release();
}
