/*
 * Assembles the main window around a CVexaView, which supplies the toolbar actions and menus. The
 * status bar holds a label that is refreshed every StatusPeriodMs from the FrameQueries callbacks.
 * The frame registers itself as the new-SMS icon host and its CSendRecordNotice as the transaction
 * log's listener, and the destructor clears both. Double-clicking either tray icon restores the
 * window, and the new-SMS icon also opens the transaction page. Closing asks first while SMS are
 * pending, then removes the tray icons, stops the timer and emits Closed.
 */
#include "mainframe.h"

#include "newsmsnotice.h"
#include "sendrecordnotice.h"
#include "shellpictures.h"
#include "tray.h"
#include "vexaview.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>

CMainFrame::CMainFrame(int mode, vexa::ui::ITray &tray, FrameQueries queries,
                       const MainSheetPages &pages, QWidget *parent)
    : QMainWindow(parent), m_mode(mode), m_tray(tray), m_queries(std::move(queries)),
      m_view(new CVexaView(mode, pages, this)), m_statusText(new QLabel),
      m_newSMSNotice(new CNewSMSNotice(tray, {}, this)),
      m_sendRecordNotice(new CSendRecordNotice(this))
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(QStringLiteral("Vexa"));
    setWindowIcon(vexa::ui::ProgramIcon());
    setCentralWidget(m_view);
    resize(1000, 720);

    auto *toolBar = addToolBar(QStringLiteral("Standard"));
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setIconSize(QSize(16, 16));
    toolBar->addActions(m_view->ToolBarActions());

    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setMinimumWidth(400);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    statusBar()->addWidget(m_statusText);

    // The toolbar's own toggle action keeps its check mark in step with the toolbar's visibility.
    QAction *showToolBar = toolBar->toggleViewAction();
    showToolBar->setText(QStringLiteral("&Toolbar"));
    showToolBar->setObjectName(QStringLiteral("actionToolbar"));
    auto *showStatusBar = new QAction(QStringLiteral("&Status Bar"), this);
    showStatusBar->setObjectName(QStringLiteral("actionStatusBar"));
    showStatusBar->setCheckable(true);
    showStatusBar->setChecked(true);
    // The status bar has no built-in toggle, so a checkable action that starts checked drives
    // setVisible.
    connect(showStatusBar, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
    m_view->BuildMenus(*menuBar(), {showToolBar, showStatusBar});
    connect(m_view, &CVexaView::ExitRequested, this, &QWidget::close);

    m_tray.Add(vexa::ui::AppTrayIcon, vexa::ui::ProgramIcon(), QStringLiteral("Vexa"));
    connect(&m_tray, &vexa::ui::ITray::DoubleClicked, this, &CMainFrame::OnTrayDoubleClick);
    CResourceHandler::GetInstance()->SetNewSMSIconHost(this);
    if (CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager())
        log->SetSendRecordListener(m_sendRecordNotice);

    m_statusTimer.setParent(this);
    m_statusTimer.setObjectName(QStringLiteral("statusTimer"));
    connect(&m_statusTimer, &QTimer::timeout, this, &CMainFrame::UpdateStatusText);
    // The label stays empty until the first timeout, 10000 ms after construction, because nothing
    // fills it before then.
    m_statusTimer.start(StatusPeriodMs);
}

CMainFrame::~CMainFrame()
{
    CResourceHandler::GetInstance()->SetNewSMSIconHost(nullptr);
    // The writers' threads run until the managers stop; they must not reach a gone window.
    if (CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager())
        log->SetSendRecordListener(nullptr);
}

QString CMainFrame::TitleFor(const QString &title)
{
    return title.isEmpty() ? QStringLiteral("Vexa") : QStringLiteral("Vexa - ") + title;
}

CMainSheet *CMainFrame::Sheet() const
{
    return m_view->Sheet();
}

QString CMainFrame::StatusText() const
{
    return m_statusText->text();
}

void CMainFrame::UpdateStatusText()
{
    // Only agent mode reports a link state. Any other mode shows a fixed server name.
    if (m_mode != CResourceHandler::Agent) {
        m_statusText->setText(QStringLiteral("Vexa SMS Messaging Server"));
    } else {
        static const char *const States[] = {"Not Connected", "Connected", "Connecting..."};
        // A missing agentState callback counts as 0, not connected. A value outside 0 to 2, such
        // as 5, shows Unknown instead of indexing past States.
        const int state = m_queries.agentState ? m_queries.agentState() : 0;
        const QString word = state >= 0 && state <= 2 ? QString::fromLatin1(States[state])
                                                      : QStringLiteral("Unknown");
        const QString heartBeat
            = m_queries.agentLastHeartBeat ? m_queries.agentLastHeartBeat() : QStringLiteral("Nil");
        m_statusText->setText(
            QStringLiteral("Status: %1, Last Heart Beat: %2").arg(word, heartBeat));
    }
    // repaint draws the label at once instead of waiting for the next update pass.
    m_statusText->repaint();
}

void CMainFrame::ShowFromTray()
{
    showMaximized();
    raise();
    activateWindow();
}

int CMainFrame::RemoveNewSMSIcon()
{
    DeleteNewSMSIcon();
    CResourceHandler::GetInstance()->SetNewSMSIconFlag(0);
    // Always returns 1.
    return 1;
}

void CMainFrame::DeleteNewSMSIcon()
{
    m_tray.Remove(vexa::ui::NewSMSTrayIcon);
}

INewSMSNotifier &CMainFrame::NewSMSNotifier() const
{
    return *m_newSMSNotice;
}

void CMainFrame::OnTrayDoubleClick(int id)
{
    // Any id other than the two icons this frame adds is ignored.
    if (id != vexa::ui::AppTrayIcon && id != vexa::ui::NewSMSTrayIcon)
        return;
    ShowFromTray();
    if (id == vexa::ui::NewSMSTrayIcon) {
        Sheet()->ShowTransactionPage();
        RemoveNewSMSIcon();
    }
}

void CMainFrame::changeEvent(QEvent *event)
{
    // The hide is queued so that it runs after the current state-change event has been handled.
    QMainWindow::changeEvent(event);
    // Without a tray a hidden window could never be brought back, so it then stays minimised.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray.IsAvailable())
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // A missing pendingCount callback means nothing is pending, so the window closes without
    // asking.
    const long pending = m_queries.pendingCount ? m_queries.pendingCount() : 0;
    if (pending != 0
        && QMessageBox::question(
               this, QStringLiteral("Exit Vexa"),
               QStringLiteral("There are %1 SMS pending to send. Are you sure to exit Vexa ?")
                   .arg(pending),
               QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes) {
        // Ignoring the event keeps the window, tray icons and timer as they were.
        event->ignore();
        return;
    }
    m_tray.Remove(vexa::ui::AppTrayIcon);
    RemoveNewSMSIcon();
    m_statusTimer.stop();
    event->accept();
    Q_EMIT Closed();
}
