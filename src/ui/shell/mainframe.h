#pragma once

#include "core/resourcehandler.h"
#include "mainsheet.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>

class CVexaView;
class CNewSMSNotice;
class CSendRecordNotice;
class INewSMSNotifier;
class QLabel;

namespace vexa::ui {
class ITray;
}

// What the frame asks the external interface manager; the program answers from the manager, tests
// give their own. One left empty means nothing pending, the agent link not connected.
struct FrameQueries
{
    std::function<long()> pendingCount; // SMS waiting on the "GSMTerminalManager" interface
    std::function<int()> agentState;    // 0 not connected, 1 connected, 2 reconnecting
    std::function<QString()> agentLastHeartBeat;
};

// The main window: menu, toolbar, status bar and the view, with the program's tray icons. It
// hides into the tray when minimised (where a tray exists) and asks before closing while SMS are
// still waiting to go out.
class CMainFrame : public QMainWindow, public INewSMSIconHost
{
    Q_OBJECT
public:
    static constexpr int StatusPeriodMs = 10000;

    CMainFrame(int mode, vexa::ui::ITray &tray, FrameQueries queries,
               const MainSheetPages &pages = StandardMainSheetPages(), QWidget *parent = nullptr);
    ~CMainFrame() override;

    // "Vexa", or "Vexa - <title>" when a title is set.
    static QString TitleFor(const QString &title);

    CVexaView *View() const { return m_view; }
    CMainSheet *Sheet() const;
    QString StatusText() const;
    void UpdateStatusText();
    // Shows the window from the tray: maximised, in front, with the focus.
    void ShowFromTray();
    int RemoveNewSMSIcon();
    void DeleteNewSMSIcon() override;
    // Shows the external interface manager's new-SMS notices on this window's tray icons.
    INewSMSNotifier &NewSMSNotifier() const;
    // Shows the sends the transaction log records: the lists update, failures are told.
    CSendRecordNotice &SendRecordNotice() const { return *m_sendRecordNotice; }

Q_SIGNALS:
    // The user confirmed closing: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void OnTrayDoubleClick(int id);

    int m_mode;
    vexa::ui::ITray &m_tray;
    FrameQueries m_queries;
    CVexaView *m_view;
    QLabel *m_statusText;
    QTimer m_statusTimer;
    CNewSMSNotice *m_newSMSNotice;
    CSendRecordNotice *m_sendRecordNotice;
};
