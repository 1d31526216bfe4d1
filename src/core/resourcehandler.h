#pragma once

#include "debugtool.h"

#include <QString>
#include <QTime>
#include <atomic>
#include <mutex>

// The managers belong to the engines; the resource handler only holds and hands out pointers.
class CBaseAddrBkManager;
class CToolsManager;
class CAgentManager;
class CTransactionManager;
class CEventManager;
class CScheduler;
class CAutoResponseManager;
class CApptBkManager;
class CEIManager;
class CICMP;

// Whoever shows the "New incoming SMS" tray icon (the main frame) lets the resource handler remove
// it, so that engines and pages can clear it without knowing about windows.
class INewSMSIconHost
{
public:
    virtual ~INewSMSIconHost() = default;
    virtual void DeleteNewSMSIcon() = 0;
};

// The process-wide owner of every manager, the General.ini settings, the global database lock and
// the debug log. Every window and engine reaches the managers only through its accessors.
//
// The managers themselves are created and destroyed by the program's start-up and shutdown
// sequence (the composition root); an engine's tests put their own neighbours in through the
// Set...Manager hooks and take them out again before Release().
class CResourceHandler
{
public:
    enum Mode
    {
        Standalone = 1,
        Agent = 2,
        Server = 3
    };
    static constexpr int DefaultResourceSetId = 128;

    static CResourceHandler *GetInstance();
    // Destroys the singleton; the next GetInstance() builds a new, empty one. Every manager must
    // have been cleaned up before (the shutdown sequence does so).
    static void Release();

    // Reads General.ini into the members. Called once by the start-up sequence.
    void LoadSettings();

    // The operating mode and build switches, fixed by the start-up sequence before any manager.
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    void SetUseServerAddrBk(int on) { m_useServerAddrBk = static_cast<quint8>(on); }
    int IsServerAddrBk() const { return m_useServerAddrBk; }
    void SetUseServerTransDB(int on) { m_useServerTransDB = static_cast<quint8>(on); }
    int IsServerTransDB() const { return m_useServerTransDB; }
    void SetResourceSetId(int id) { m_resourceSetId = id; }
    int GetResourceSetId() const { return m_resourceSetId; }

    // The global database lock: recursive, taken around every database write pass. An engine that
    // also guards its own lists takes this lock first.
    using DatabaseLock = std::unique_lock<std::recursive_mutex>;
    [[nodiscard]] DatabaseLock LockDatabase() { return DatabaseLock(m_databaseLock); }
    std::recursive_mutex &GetDatabaseLock() { return m_databaseLock; }

    // Levels: CDebugTool::Routine, Note, Attention, Critical.
    void Log(int level, const QString &text) { m_debugTool.Log(level, text); }
    CDebugTool &GetDebugTool() { return m_debugTool; }

    // The "New incoming SMS" tray icon flag: written under the icon lock, read without it.
    void SetNewSMSIconFlag(int flag);
    int GetNewSMSIconFlag() const { return m_newSMSIconFlag.load(std::memory_order_relaxed); }
    void RemoveNewSMSTrayIcon();
    void SetNewSMSIconHost(INewSMSIconHost *host) { m_newSMSIconHost = host; }

    // Managers: null before start-up created them and after shutdown destroyed them.
    CBaseAddrBkManager *GetAddressBookManager() const { return m_addressBookManager; }
    CToolsManager *GetToolsManager() const { return m_toolsManager; }
    CAgentManager *GetAgentManager() const { return m_agentManager; }
    CTransactionManager *GetTransactionManager() const { return m_transactionManager; }
    CEventManager *GetEventManager() const { return m_eventManager; }
    CScheduler *GetScheduler() const { return m_scheduler; }
    CAutoResponseManager *GetAutoResponseManager() const { return m_autoResponseManager; }
    CApptBkManager *GetApptBkManager() const { return m_apptBkManager; }
    CEIManager *GetEIManager() const { return m_eiManager; }
    CICMP *GetHostMonitor() const { return m_hostMonitor; }
    void SetAddressBookManager(CBaseAddrBkManager *manager) { m_addressBookManager = manager; }
    void SetToolsManager(CToolsManager *manager) { m_toolsManager = manager; }
    void SetAgentManager(CAgentManager *manager) { m_agentManager = manager; }
    void SetTransactionManager(CTransactionManager *manager) { m_transactionManager = manager; }
    void SetEventManager(CEventManager *manager) { m_eventManager = manager; }
    void SetScheduler(CScheduler *manager) { m_scheduler = manager; }
    void SetAutoResponseManager(CAutoResponseManager *manager) { m_autoResponseManager = manager; }
    void SetApptBkManager(CApptBkManager *manager) { m_apptBkManager = manager; }
    void SetEIManager(CEIManager *manager) { m_eiManager = manager; }
    // The handler's clean-up stops and deletes a monitor it holds.
    void SetHostMonitor(CICMP *monitor) { m_hostMonitor = monitor; }
    // Senders test this before submitting a job: 0 without an external interface manager, else
    // its start flag. Defined beside CEIManager, which this level cannot see.
    int IsEIManagerStarted() const;

    // Whether modem sending is held at the given local time: the transaction log holds it (see
    // below), or DoNotSend is set and the time lies in the forbidden period. Times compare as
    // hour*100+minute, both ends inclusive; a period whose end comes before its start (22:00 to
    // 06:00, or 22:30 to 22:10) runs over midnight. The user's Pause of a modem is apart.
    bool IsSendingHeld(const QTime &localTime) const;
    // Set while the transaction log cannot write its rows (a full disk): every sender waits, so
    // no SMS goes out unrecorded. The HTTP gateway, which the forbidden period does not hold,
    // asks this alone.
    void SetLogHold(bool held) { m_logHold.store(held, std::memory_order_relaxed); }
    bool IsLogHeld() const { return m_logHold.load(std::memory_order_relaxed); }

    // [General]
    int GetStartMode() const { return m_startMode; }
    void SetStartMode(int value) { Store(m_startMode, "General", "StartMode", value); }
    int GetSound() const { return m_sound; }
    void SetSound(int value) { Store(m_sound, "General", "Sound", value); }
    QString GetTitle() const { return Text(m_title); }
    void SetTitle(const QString &value) { Store(m_title, "General", "Title", value); }
    int GetPointsPerReferral() const { return m_pointsPerReferral; }
    void SetPointsPerReferral(int value)
    {
        Store(m_pointsPerReferral, "General", "PointsPerReferral", value);
    }
    int GetCommonAddrBk() const { return m_commonAddrBk; }
    int GetShowIncomingAlert() const { return m_showIncomingAlert; }

    // [HTTPSMS]
    int GetHasHTTPSMS() const { return m_hasHTTPSMS; }
    QString GetHTTPSMSUsername() const { return Text(m_username); }
    QString GetHTTPSMSPassword() const { return Text(m_password); }
    QString GetHTTPSMSSender() const { return Text(m_sender); }
    void SetHTTPSMSSender(const QString &value) { Store(m_sender, "HTTPSMS", "Sender", value); }
    QString GetHTTPSMSServer() const { return Text(m_server); }
    QString GetHTTPSMSObject() const { return Text(m_object); }
    int GetHTTPSMSPort() const { return m_port; }
    // 1: the gateway speaks HTTPS (its certificate checked) on Port; 0 (the default): plain HTTP.
    // The gateway reads it as it starts.
    int GetHTTPSMSUseTLS() const { return m_useTLS; }
    void SetHTTPSMSUseTLS(int value) { Store(m_useTLS, "HTTPSMS", "UseTLS", value == 1 ? 1 : 0); }
    int GetHTTPSMSDefaultDevice() const { return m_defaultDevice; }
    void SetHTTPSMSDefaultDevice(int value)
    {
        Store(m_defaultDevice, "HTTPSMS", "DefaultDevice", value);
    }

    // [Forbidden Period]
    int GetDoNotSend() const { return m_doNotSend; }
    void SetDoNotSend(int value) { Store(m_doNotSend, "Forbidden Period", "DoNotSend", value); }
    int GetForbiddenFromHour() const { return m_fromHour; }
    void SetForbiddenFromHour(int value)
    {
        Store(m_fromHour, "Forbidden Period", "FromHour", value);
    }
    int GetForbiddenFromMin() const { return m_fromMin; }
    void SetForbiddenFromMin(int value) { Store(m_fromMin, "Forbidden Period", "FromMin", value); }
    int GetForbiddenToHour() const { return m_toHour; }
    void SetForbiddenToHour(int value) { Store(m_toHour, "Forbidden Period", "ToHour", value); }
    int GetForbiddenToMin() const { return m_toMin; }
    void SetForbiddenToMin(int value) { Store(m_toMin, "Forbidden Period", "ToMin", value); }

    // [IgnoreDNC]
    int GetIgnoreDNCScheduler() const { return m_ignoreDNCScheduler; }
    void SetIgnoreDNCScheduler(int value)
    {
        Store(m_ignoreDNCScheduler, "IgnoreDNC", "Scheduler", value);
    }
    int GetIgnoreDNCEventManager() const { return m_ignoreDNCEventManager; }
    void SetIgnoreDNCEventManager(int value)
    {
        Store(m_ignoreDNCEventManager, "IgnoreDNC", "EventManager", value);
    }
    int GetIgnoreDNCApptBk() const { return m_ignoreDNCApptBk; }
    void SetIgnoreDNCApptBk(int value) { Store(m_ignoreDNCApptBk, "IgnoreDNC", "ApptBk", value); }
    int GetIgnoreDNCARS() const { return m_ignoreDNCARS; }
    void SetIgnoreDNCARS(int value) { Store(m_ignoreDNCARS, "IgnoreDNC", "ARS", value); }

    // [AccessControl]
    int GetAccessControlStartup() const { return m_acStartup; }
    void SetAccessControlStartup(int value)
    {
        Store(m_acStartup, "AccessControl", "Startup", value);
    }
    int GetAccessControlExpAddrBk() const { return m_acExpAddrBk; }
    void SetAccessControlExpAddrBk(int value)
    {
        Store(m_acExpAddrBk, "AccessControl", "ExpAddrBk", value);
    }
    int GetAccessControlDelTrans() const { return m_acDelTrans; }
    void SetAccessControlDelTrans(int value)
    {
        Store(m_acDelTrans, "AccessControl", "DelTrans", value);
    }
    int GetAccessControlDelAcct() const { return m_acDelAcct; }
    void SetAccessControlDelAcct(int value)
    {
        Store(m_acDelAcct, "AccessControl", "DelAcct", value);
    }
    int GetAccessControlQueryAcct() const { return m_acQueryAcct; }
    void SetAccessControlQueryAcct(int value)
    {
        Store(m_acQueryAcct, "AccessControl", "QueryAcct", value);
    }

    // [LetterHead]
    QString GetLetterHeadCompanyName() const { return Text(m_companyName); }
    void SetLetterHeadCompanyName(const QString &value)
    {
        Store(m_companyName, "LetterHead", "CompanyName", value);
    }
    QString GetLetterHeadAddrName() const { return Text(m_addrName); }
    void SetLetterHeadAddrName(const QString &value)
    {
        Store(m_addrName, "LetterHead", "AddrName", value);
    }
    int GetLetterHeadCpyNameSize() const { return m_cpyNameSize; }
    QString GetLetterHeadCpyColor() const { return Text(m_cpyColor); }

    // [Accounts], [AccountTax]
    int GetTaxStatus() const { return m_taxStatus; }
    void SetTaxStatus(int value) { Store(m_taxStatus, "Accounts", "TaxStatus", value); }
    int GetNumOfTax() const { return m_numOfTax; }
    void SetNumOfTax(int value) { Store(m_numOfTax, "Accounts", "NumOfTax", value); }
    QString GetAccountTaxName1() const { return Text(m_taxName1); }
    void SetAccountTaxName1(const QString &value)
    {
        Store(m_taxName1, "AccountTax", "TaxName1", value);
    }
    int GetTaxPercent1() const { return m_taxPercent1; }
    void SetTaxPercent1(int value) { Store(m_taxPercent1, "AccountTax", "TaxPercent1", value); }
    QString GetTaxName2() const { return Text(m_taxName2); }
    void SetTaxName2(const QString &value) { Store(m_taxName2, "AccountTax", "TaxName2", value); }
    int GetTaxPercent2() const { return m_taxPercent2; }
    void SetTaxPercent2(int value) { Store(m_taxPercent2, "AccountTax", "TaxPercent2", value); }

private:
    CResourceHandler() = default;
    ~CResourceHandler() = default;
    CResourceHandler(const CResourceHandler &) = delete;
    CResourceHandler &operator=(const CResourceHandler &) = delete;

    static void Store(quint8 &member, const char *section, const char *key, int value);
    static void Store(int &member, const char *section, const char *key, int value);
    void Store(QString &member, const char *section, const char *key, const QString &value);
    QString Text(const QString &member) const;

    std::recursive_mutex m_databaseLock;
    std::mutex m_iconLock;
    // The text settings: a settings page stores a new text on the user-interface thread while
    // engine threads read it, and a QString must not be copied while it is replaced.
    mutable std::mutex m_textLock;
    CDebugTool m_debugTool;

    quint8 m_startMode = 0;
    QString m_title;
    quint8 m_sound = 0;
    quint8 m_useServerAddrBk = 0;
    quint8 m_useServerTransDB = 0;
    quint8 m_doNotSend = 0;
    int m_fromHour = 0;
    int m_fromMin = 0;
    int m_toHour = 0;
    int m_toMin = 0;
    int m_pointsPerReferral = 0;
    int m_commonAddrBk = 0;
    int m_showIncomingAlert = 0;
    int m_hasHTTPSMS = 0;
    QString m_username;
    QString m_password;
    QString m_sender;
    QString m_server;
    QString m_object;
    int m_port = 0;
    int m_useTLS = 0;
    int m_defaultDevice = 0;
    int m_ignoreDNCScheduler = 0;
    int m_ignoreDNCEventManager = 0;
    int m_ignoreDNCApptBk = 0;
    int m_ignoreDNCARS = 0;
    int m_acStartup = 0;
    int m_acExpAddrBk = 0;
    int m_acDelTrans = 0;
    int m_acDelAcct = 0;
    int m_acQueryAcct = 0;
    QString m_companyName;
    QString m_addrName;
    int m_cpyNameSize = 0;
    QString m_cpyColor;
    int m_numOfTax = 0;
    int m_taxStatus = 0;
    QString m_taxName1;
    int m_taxPercent1 = 0;
    QString m_taxName2;
    int m_taxPercent2 = 0;

    // Managers, in the order start-up creates them (shutdown destroys them roughly in reverse).
    CBaseAddrBkManager *m_addressBookManager = nullptr;  // needs the database
    CToolsManager *m_toolsManager = nullptr;             // needs the database
    CAgentManager *m_agentManager = nullptr;             // needs the database
    CTransactionManager *m_transactionManager = nullptr; // needs the address book
    CEventManager *m_eventManager = nullptr;             // needs the address book, EIM at run time
    CScheduler *m_scheduler = nullptr;                   // needs the address book, EIM at run time
    CAutoResponseManager *m_autoResponseManager = nullptr; // needs the address book, tools
    CApptBkManager *m_apptBkManager = nullptr; // needs the address book, EIM at run time
    // Set by start-up while the engines' worker threads already ask for it.
    std::atomic<CEIManager *> m_eiManager{nullptr}; // needs every manager above
    CICMP *m_hostMonitor = nullptr; // nothing creates one; a held one is stopped at clean-up

    int m_mode = Standalone;
    std::atomic<bool> m_logHold{false};
    std::atomic<int> m_newSMSIconFlag{0};
    int m_resourceSetId = DefaultResourceSetId;
    INewSMSIconHost *m_newSMSIconHost = nullptr;
};
