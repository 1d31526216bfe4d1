/*
 * Hosts the main sheet and owns the program's menu commands as QActions. The actions are built
 * once in the constructor and shared by the menus that BuildMenus adds and by the subset that
 * ToolBarActions returns. Most handlers run a modal dialog parented to the top-level window. Some
 * refresh the address book's contact page after the dialog is accepted. The print commands fill a
 * Printout whose draw callback reads member state and hand it, together with one lazily created
 * printer, to PreviewAndPrint.
 */
#include "vexaview.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "nvaboutdlg.h"
#include "passworddlg.h"
#include "scheduling/apptbkmanager.h"
#include "shellpictures.h"
#include "ui/addressbook/addressbookimport.h"
#include "ui/addressbook/addressbookpage.h"
#include "ui/addressbook/addressbooksheet.h"
#include "ui/addressbook/exportaddrbkdlg.h"
#include "ui/addressbook/exportdncdlg.h"
#include "ui/addressbook/genvirtualgrpdlg.h"
#include "ui/addressbook/importdncdlg.h"
#include "ui/addressbook/printlabeldlg.h"
#include "ui/addressbook/transferdbdlg.h"
#include "ui/autoresponse/voucherdlg.h"
#include "ui/config/configsheet.h"
#include "ui/messaging/deletesimdlg.h"
#include "ui/messaging/inboxviewdlg.h"
#include "ui/messaging/sendsmsdlg.h"
#include "ui/messaging/trafficmonitordlg.h"
#include "ui/scheduling/printapptbkdlg.h"
#include "ui/tools/accountsdlg.h"
#include "ui/tools/backupdbdlg.h"
#include "ui/tools/callcentredlg.h"
#include "ui/tools/medicationdlg.h"
#include "ui/tools/printreceiptdlg.h"
#include "ui/tools/restoredbdlg.h"
#include "ui/tools/toolsprintouts.h"
#include "ui/widgets/printjob.h"

#include <QAction>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStyle>
#include <QVBoxLayout>

CVexaView::CVexaView(int mode, const MainSheetPages &pages, QWidget *parent)
    : QWidget(parent), m_sheet(new CMainSheet(mode, pages, this))
{
    setObjectName(QStringLiteral("mainView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_sheet);

    // Each command is parented to the view, so the view deletes it. The object name lets a command
    // be found with findChild.
    m_importAddressBook
        = Command(QStringLiteral("actionImportAddressBook"), QStringLiteral("Import Address Book"),
                  QStringLiteral("Import contacts from a text file or an Excel worksheet"));
    connect(m_importAddressBook, &QAction::triggered, this, &CVexaView::OnImportAddressBook);
    m_exportAddressBook
        = Command(QStringLiteral("actionExportAddressBook"), QStringLiteral("Export Address Book"),
                  QStringLiteral("Export contacts to a text file or an Excel workbook"));
    connect(m_exportAddressBook, &QAction::triggered, this, &CVexaView::OnExportAddressBook);
    m_exportDNC
        = Command(QStringLiteral("actionExportDNC"), QStringLiteral("Export for DNC checks"),
                  QStringLiteral("Export mobile numbers for do-not-call checks"));
    // RunDialog takes no argument, so Qt drops the checked flag that triggered carries.
    connect(m_exportDNC, &QAction::triggered, this, &CVexaView::RunDialog<CExportDNCDlg>);
    m_importDNC = Command(QStringLiteral("actionImportDNC"), QStringLiteral("Import DNC results"),
                          QStringLiteral("Import the results of do-not-call checks"));
    connect(m_importDNC, &QAction::triggered, this, &CVexaView::RunDialog<CImportDNCDlg>);
    m_printLabel = Command(QStringLiteral("actionPrintLabel"), QStringLiteral("Print Label"),
                           QStringLiteral("Print a contact's address label or record card"));
    connect(m_printLabel, &QAction::triggered, this, &CVexaView::OnPrintLabel);
    m_transferDB
        = Command(QStringLiteral("actionTransferDB"), QStringLiteral("Transfer DB (Admin)"),
                  QStringLiteral("Copy the contact table to the extension database"));
    connect(m_transferDB, &QAction::triggered, this, &CVexaView::RunDialog<CTransferDBDlg>);
    m_printSetup = Command(QStringLiteral("actionPrintSetup"), QStringLiteral("Print Setup..."),
                           QStringLiteral("Change the printer and printing options"));
    connect(m_printSetup, &QAction::triggered, this, &CVexaView::OnPrintSetup);
    m_printReceipt
        = Command(QStringLiteral("actionPrintReceipt"), QStringLiteral("Print Receipt"), QString());
    connect(m_printReceipt, &QAction::triggered, this, &CVexaView::OnPrintReceipt);
    m_printApptBook = Command(QStringLiteral("actionPrintApptBook"),
                              QStringLiteral("Print Appointment Book"), QString());
    connect(m_printApptBook, &QAction::triggered, this, &CVexaView::OnPrintApptBook);
    m_exit = Command(QStringLiteral("actionExit"), QStringLiteral("E&xit"),
                     QStringLiteral("Quit the application; prompts to save documents"));
    // Exit only forwards a signal; whoever owns the view decides how to quit.
    connect(m_exit, &QAction::triggered, this, &CVexaView::ExitRequested);
    m_sendSMS = Command(QStringLiteral("actionSendSMS"), QStringLiteral("Send SMS"),
                        QStringLiteral("Send SMS to multiple recipients"));
    m_sendSMS->setToolTip(QStringLiteral("Send SMS"));
    m_sendSMS->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    connect(m_sendSMS, &QAction::triggered, this, &CVexaView::OnSendSMS);
    m_generateVirtualGroup = Command(
        QStringLiteral("actionGenerateVirtualGroup"), QStringLiteral("Generate Virtual Group"),
        QStringLiteral("Generate a contact group of consecutive mobile numbers"));
    connect(m_generateVirtualGroup, &QAction::triggered, this, &CVexaView::OnGenerateVirtualGroup);
    m_deleteSIMMessages = Command(
        QStringLiteral("actionDeleteSIMMessages"), QStringLiteral("Delete SIM card messages"),
        QStringLiteral("Delete the messages stored on the modems' SIM cards"));
    m_deleteSIMMessages->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    connect(m_deleteSIMMessages, &QAction::triggered, this, &CVexaView::OnDeleteSIMMessages);
    m_accountsSystem = Command(QStringLiteral("actionAccountsSystem"),
                               QStringLiteral("Accounts System"), QString());
    connect(m_accountsSystem, &QAction::triggered, this, &CVexaView::OnAccountsSystem);
    m_voucherSystem = Command(QStringLiteral("actionVoucherSystem"),
                              QStringLiteral("eVoucher System"), QString());
    connect(m_voucherSystem, &QAction::triggered, this, &CVexaView::OnVoucherSystem);
    m_medicalRecords
        = Command(QStringLiteral("actionMedicalRecords"), QStringLiteral("Medical / X-ray Records"),
                  QStringLiteral("Invokes Medication / X-Ray records"));
    connect(m_medicalRecords, &QAction::triggered, this, &CVexaView::RunDialog<CMedicationDlg>);
    m_backupDatabase = Command(QStringLiteral("actionBackupDatabase"),
                               QStringLiteral("Backup Database"), QString());
    connect(m_backupDatabase, &QAction::triggered, this, &CVexaView::OnBackupDatabase);
    m_restoreDatabase = Command(QStringLiteral("actionRestoreDatabase"),
                                QStringLiteral("Restore Database"), QString());
    connect(m_restoreDatabase, &QAction::triggered, this, &CVexaView::OnRestoreDatabase);
    m_callCentreSurvey = Command(QStringLiteral("actionCallCentreSurvey"),
                                 QStringLiteral("Call Centre Survey"), QString());
    connect(m_callCentreSurvey, &QAction::triggered, this, &CVexaView::OnCallCentreSurvey);
    m_trafficMonitor = Command(QStringLiteral("actionTrafficMonitor"),
                               QStringLiteral("Real-time traffic monitor"),
                               QStringLiteral("Monitor real-time outgoing traffic"));
    connect(m_trafficMonitor, &QAction::triggered, this, &CVexaView::RunDialog<CTrafficMonitorDlg>);
    m_liveSMSDialogueView = Command(QStringLiteral("actionLiveSMSDialogueView"),
                                    QStringLiteral("Live SMS Dialogue View"), QString());
    connect(m_liveSMSDialogueView, &QAction::triggered, this, &CVexaView::OnLiveSMSDialogueView);
    m_configurationSettings = Command(QStringLiteral("actionConfigurationSettings"),
                                      QStringLiteral("Configuration Settings"),
                                      QStringLiteral("View/Change Configuration Settings"));
    m_configurationSettings->setToolTip(QStringLiteral("Configuration Settings"));
    connect(m_configurationSettings, &QAction::triggered, this,
            &CVexaView::OnConfigurationSettings);
    m_about = Command(QStringLiteral("actionAbout"), QStringLiteral("&About ..."),
                      QStringLiteral("Display program information, version number and copyright"));
    // About uses the same drawn icon as the program, in all four sizes.
    m_about->setIcon(vexa::ui::ProgramIcon());
    connect(m_about, &QAction::triggered, this, &CVexaView::OnAbout);
}

CVexaView::~CVexaView() = default;

// The prompt becomes the status tip shown while the command is hovered. An empty QString, as
// passed for several commands, shows none.
QAction *CVexaView::Command(const QString &objectName, const QString &text, const QString &prompt)
{
    auto *action = new QAction(text, this);
    action->setObjectName(objectName);
    action->setStatusTip(prompt);
    return action;
}

// Menus and toolbar hold the same QAction objects, so enabling or hiding one changes it
// everywhere. The caller supplies the View entries.
void CVexaView::BuildMenus(QMenuBar &menuBar, const QList<QAction *> &viewActions)
{
    QMenu *file = menuBar.addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addAction(m_importAddressBook);
    file->addAction(m_exportAddressBook);
    file->addAction(m_exportDNC);
    file->addAction(m_importDNC);
    file->addAction(m_backupDatabase);
    file->addAction(m_restoreDatabase);
    file->addSeparator();
    // The three print commands sit in a submenu; Print Setup follows it directly in File.
    QMenu *printing = file->addMenu(QStringLiteral("Printing ..."));
    printing->setObjectName(QStringLiteral("menuPrinting"));
    printing->addAction(m_printLabel);
    printing->addAction(m_printReceipt);
    printing->addAction(m_printApptBook);
    file->addAction(m_printSetup);
    file->addSeparator();
    file->addAction(m_exit);

    QMenu *tools = menuBar.addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("menuTools"));
    tools->addAction(m_sendSMS);
    tools->addAction(m_generateVirtualGroup);
    tools->addAction(m_deleteSIMMessages);
    tools->addAction(m_accountsSystem);
    tools->addAction(m_voucherSystem);
    tools->addAction(m_configurationSettings);
    tools->addAction(m_medicalRecords);
    tools->addAction(m_callCentreSurvey);
    tools->addAction(m_transferDB);
    tools->addAction(m_trafficMonitor);
    tools->addAction(m_liveSMSDialogueView);

    QMenu *view = menuBar.addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("menuView"));
    view->addActions(viewActions);

    QMenu *help = menuBar.addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    help->addAction(m_about);
}

// Four of the menu's own actions, in toolbar order.
QList<QAction *> CVexaView::ToolBarActions() const
{
    return {m_sendSMS, m_configurationSettings, m_deleteSIMMessages, m_about};
}

// The printer is made on first use and kept for the view's lifetime, so choices made in Print
// Setup carry into every later receipt, label and appointment-book print.
QPrinter &CVexaView::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

void CVexaView::OnPrintSetup()
{
    // The page setup dialog edits the shared printer in place.
    QPageSetupDialog dialog(&Printer(), window());
    dialog.exec();
}

void CVexaView::OnAbout()
{
    CNvAboutDlg about(window());
    about.exec();
}

// Everything the user applied is written by the time the sheet closes, so its result is not used.
void CVexaView::OnConfigurationSettings()
{
    CConfigSheet sheet(window());
    sheet.exec();
}

void CVexaView::OnPrintReceipt()
{
    CPrintReceiptDlg dialog(window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Nothing prints unless the dialog was accepted; the chosen account id selects the receipt.
    vexa::ui::PreviewAndPrint(window(), vexa::ui::ReceiptPrintout(dialog.AccountsID()), &Printer());
}

void CVexaView::OnPrintApptBook()
{
    CPrintApptBkDlg choose(window());
    CApptBkManager *appts = CResourceHandler::GetInstance()->GetApptBkManager();
    // The choice dialog runs before the manager is checked, so with no appointment manager the
    // user still chooses and then nothing prints.
    if (choose.exec() != QDialog::Accepted || !appts)
        return;
    // The pages live in a member because the draw callback reads them later, inside
    // PreviewAndPrint. They are cleared so pages from an earlier print cannot carry over before
    // PrepareApptBookPrint fills them and returns the page count.
    m_apptBookPages.clear();
    vexa::ui::Printout printout;
    printout.title = QStringLiteral("Appointment Book");
    printout.pageCount
        = appts->PrepareApptBookPrint(choose.StartDate(), choose.EndDate(), choose.BookIDs(),
                                      choose.Priorities(), m_apptBookPages);
    // The callback captures the view and the manager pointer, and is called while PreviewAndPrint
    // draws.
    printout.draw = [this, appts](vexa::platform::IPrintCanvas &canvas) {
        appts->PrintApptBookPages(canvas, m_apptBookPages);
    };
    vexa::ui::PreviewAndPrint(window(), printout, &Printer());
}

void CVexaView::OnSendSMS()
{
    CSendSMSDlg send(window());
    send.exec();
}

void CVexaView::OnLiveSMSDialogueView()
{
    CInBoxViewDlg view(window());
    view.exec();
}

void CVexaView::RefreshContactPage(bool groups)
{
    // Refreshes the contacts only when the address book page exists in the sheet and has its inner
    // sheet; otherwise nothing happens.
    if (auto *page = m_sheet->findChild<CAddressBookPage *>(); page && page->m_pSheet) {
        CUserPage &contacts = page->m_pSheet->m_contactPage;
        contacts.UpdateContactCount();
        // Passing true also refills the group list, which both callers here do, since imports and
        // generated groups can add groups.
        if (groups)
            contacts.FillGroupList();
        contacts.OnClearEntries();
    }
}

void CVexaView::OnGenerateVirtualGroup()
{
    CGenVirtualGrpDlg generate(window());
    if (generate.exec() == QDialog::Accepted)
        RefreshContactPage(true);
}

// Runs any dialog modally over the top-level window and ignores its result.
template <class Dialog> void CVexaView::RunDialog()
{
    Dialog dialog(window());
    dialog.exec();
}

void CVexaView::OnImportAddressBook()
{
    if (vexa::ui::RunAddressBookImport(window()))
        RefreshContactPage(true);
}

void CVexaView::OnExportAddressBook()
{
    // Only the setting value 1 asks for a password; any other value goes straight to the export. A
    // cancelled or failed login shows the warning and stops.
    if (CResourceHandler::GetInstance()->GetAccessControlExpAddrBk() == 1) {
        CPasswordDlg login(window());
        if (login.exec() != QDialog::Accepted) {
            QMessageBox::warning(window(), QStringLiteral("No Access Rights"),
                                 QStringLiteral("You have no access rights to this function!"));
            return;
        }
    }
    RunDialog<CExportAddrBkDlg>();
}

void CVexaView::OnPrintLabel()
{
    CPrintLabelDlg choose(window());
    if (choose.exec() != QDialog::Accepted)
        return;
    // The choices are stored in members because the draw callback runs later, inside
    // PreviewAndPrint, and reads them from there.
    m_labelContact = choose.UserID;
    m_labelType = choose.LabelType;
    m_labelRow = choose.Position;
    vexa::ui::Printout printout;
    printout.title = QStringLiteral("Print Label");
    printout.pageCount = 1;
    printout.draw = [this](vexa::platform::IPrintCanvas &canvas) {
        const CContactInfo *layout
            = CResourceHandler::GetInstance()->GetAddressBookManager()->ContactInfo.get();
        // A contact id of -1 means none is chosen, so the page stays blank.
        if (layout && m_labelContact != -1)
            layout->PrintLabel(canvas, m_labelContact, m_labelType, m_labelRow);
    };
    vexa::ui::PreviewAndPrint(window(), printout, &Printer());
    // After printing, the members go back to no contact, type 0 and row 1, so a later draw cannot
    // reuse this label.
    m_labelContact = -1;
    m_labelType = 0;
    m_labelRow = 1;
}

void CVexaView::OnDeleteSIMMessages()
{
    CDeleteSIMDlg dialog(window());
    dialog.exec();
}

void CVexaView::OnAccountsSystem()
{
    CAccountsDlg accounts(window());
    accounts.exec();
}

void CVexaView::OnVoucherSystem()
{
    CVoucherDlg vouchers;
    vouchers.exec();
}

void CVexaView::OnBackupDatabase()
{
    // Backup and restore run only when MainDatabaseIsAFile returns true; the title is handed to it
    // for its own messages.
    if (vexa::ui::MainDatabaseIsAFile(window(), QStringLiteral("Backup Database")))
        RunDialog<CBackupDBDlg>();
}

void CVexaView::OnRestoreDatabase()
{
    if (vexa::ui::MainDatabaseIsAFile(window(), QStringLiteral("Restore Database")))
        RunDialog<CRestoreDBDlg>();
}

void CVexaView::OnCallCentreSurvey()
{
    CCallCentreDlg survey(window());
    survey.exec();
}
