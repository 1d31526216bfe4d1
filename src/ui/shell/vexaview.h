#pragma once

#include "mainsheet.h"

#include "scheduling/printapptbkitem.h"

#include <QWidget>
#include <memory>

class QAction;
class QMenuBar;
class QPrinter;

// The main window's single view: hosts the work sheet and carries the main menu's commands.
class CVexaView : public QWidget
{
    Q_OBJECT
public:
    CVexaView(int mode, const MainSheetPages &pages, QWidget *parent = nullptr);
    ~CVexaView() override;

    CMainSheet *Sheet() const { return m_sheet; }
    // Fills the menu bar; viewActions are the frame's toolbar and status-bar switches.
    void BuildMenus(QMenuBar &menuBar, const QList<QAction *> &viewActions);
    // The commands the toolbar repeats.
    QList<QAction *> ToolBarActions() const;
    QPrinter &Printer();

Q_SIGNALS:
    void ExitRequested();

private:
    QAction *Command(const QString &objectName, const QString &text, const QString &prompt);
    void OnPrintSetup();
    void OnAbout();
    void OnSendSMS();
    void OnLiveSMSDialogueView();
    void OnGenerateVirtualGroup();
    void OnDeleteSIMMessages();
    void OnAccountsSystem();
    void OnVoucherSystem();
    void OnBackupDatabase();
    void OnRestoreDatabase();
    void OnImportAddressBook();
    void OnExportAddressBook();
    void OnPrintLabel();
    template <class Dialog> void RunDialog();
    void RefreshContactPage(bool groups);
    void OnCallCentreSurvey();
    void OnPrintReceipt();
    void OnPrintApptBook();
    void OnConfigurationSettings();

    CMainSheet *m_sheet;
    std::unique_ptr<QPrinter> m_printer;
    // The label to print: contact (-1 none), type and row or side.
    long m_labelContact = -1;
    int m_labelType = 0;
    int m_labelRow = 1;
    std::vector<CPrintApptBkItem> m_apptBookPages; // the appointment-book printout's pages
    QAction *m_importAddressBook;
    QAction *m_exportAddressBook;
    QAction *m_exportDNC;
    QAction *m_importDNC;
    QAction *m_printLabel;
    QAction *m_transferDB;
    QAction *m_printSetup;
    QAction *m_printReceipt;
    QAction *m_printApptBook;
    QAction *m_exit;
    QAction *m_sendSMS;
    QAction *m_generateVirtualGroup;
    QAction *m_deleteSIMMessages;
    QAction *m_accountsSystem;
    QAction *m_voucherSystem;
    QAction *m_medicalRecords;
    QAction *m_backupDatabase;
    QAction *m_restoreDatabase;
    QAction *m_callCentreSurvey;
    QAction *m_trafficMonitor;
    QAction *m_liveSMSDialogueView;
    QAction *m_configurationSettings;
    QAction *m_about;
};
