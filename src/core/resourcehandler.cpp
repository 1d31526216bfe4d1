#include "resourcehandler.h"

#include "configmanager.h"
#include "platform/sendpermit.h"

#include <utility>

namespace {

std::mutex g_singletonLock;
std::atomic<CResourceHandler *> g_instance{nullptr};

const QString GeneralIni = QStringLiteral("General.ini");

} // namespace

CResourceHandler *CResourceHandler::GetInstance()
{
    CResourceHandler *instance = g_instance.load(std::memory_order_acquire);
    if (instance)
        return instance;
    std::lock_guard lock(g_singletonLock);
    instance = g_instance.load(std::memory_order_relaxed);
    if (!instance) {
        instance = new CResourceHandler;
        g_instance.store(instance, std::memory_order_release);
    }
    return instance;
}

void CResourceHandler::Release()
{
    std::lock_guard lock(g_singletonLock);
    CResourceHandler *instance = g_instance.exchange(nullptr, std::memory_order_acq_rel);
    if (!instance)
        return;
    // The managers' types are not known here, so they cannot be deleted here: a manager still
    // held now was leaked by whoever put it in.
    Q_ASSERT(!instance->m_addressBookManager && !instance->m_toolsManager
             && !instance->m_agentManager && !instance->m_transactionManager
             && !instance->m_eventManager && !instance->m_scheduler
             && !instance->m_autoResponseManager && !instance->m_apptBkManager
             && !instance->m_eiManager);
    delete instance;
}

void CResourceHandler::LoadSettings()
{
    const auto ini = CConfigManager(GeneralIni).TakeSnapshot(); // one parse for every key
    const auto integer = [&ini](const char *section, const char *key, int fallback) {
        return ini.Int(QLatin1String(section), QLatin1String(key), fallback);
    };
    const auto text = [&ini](const char *section, const char *key) {
        return ini.String(QLatin1String(section), QLatin1String(key));
    };
    m_startMode = static_cast<quint8>(integer("General", "StartMode", 1));
    m_sound = static_cast<quint8>(integer("General", "Sound", 0));
    m_title = text("General", "Title");
    m_pointsPerReferral = integer("General", "PointsPerReferral", 0);
    m_commonAddrBk = integer("General", "CommonAddrBk", 0);
    m_showIncomingAlert = integer("General", "ShowIncomingAlert", 1);

    m_hasHTTPSMS = integer("HTTPSMS", "HasHTTPSMS", 0) == 1 ? 1 : 0;
    m_username = text("HTTPSMS", "Username");
    m_password = text("HTTPSMS", "Password");
    m_sender = text("HTTPSMS", "Sender");
    m_server = text("HTTPSMS", "Server");
    m_object = text("HTTPSMS", "Object");
    m_port = integer("HTTPSMS", "Port", 0);
    m_useTLS = integer("HTTPSMS", "UseTLS", 0) == 1 ? 1 : 0;
    m_defaultDevice = integer("HTTPSMS", "DefaultDevice", 0);

    m_doNotSend = static_cast<quint8>(integer("Forbidden Period", "DoNotSend", 0));
    m_fromHour = integer("Forbidden Period", "FromHour", 22);
    m_fromMin = integer("Forbidden Period", "FromMin", 0);
    m_toHour = integer("Forbidden Period", "ToHour", 6);
    m_toMin = integer("Forbidden Period", "ToMin", 0);

    m_ignoreDNCScheduler = integer("IgnoreDNC", "Scheduler", 0);
    m_ignoreDNCEventManager = integer("IgnoreDNC", "EventManager", 0);
    m_ignoreDNCApptBk = integer("IgnoreDNC", "ApptBk", 0);
    m_ignoreDNCARS = integer("IgnoreDNC", "ARS", 0);

    m_acStartup = integer("AccessControl", "Startup", 0);
    m_acExpAddrBk = integer("AccessControl", "ExpAddrBk", 0);
    m_acDelTrans = integer("AccessControl", "DelTrans", 0);
    m_acDelAcct = integer("AccessControl", "DelAcct", 0);
    m_acQueryAcct = integer("AccessControl", "QueryAcct", 0);

    m_cpyNameSize = integer("LetterHead", "CpyNameSize", 0);
    m_companyName = text("LetterHead", "CompanyName");
    m_addrName = text("LetterHead", "AddrName");
    m_cpyColor = text("LetterHead", "CpyColor");

    m_taxStatus = integer("Accounts", "TaxStatus", 0);
    m_numOfTax = integer("Accounts", "NumOfTax", 0);
    m_taxPercent1 = integer("AccountTax", "TaxPercent1", 0);
    m_taxName1 = text("AccountTax", "TaxName1");
    m_taxPercent2 = integer("AccountTax", "TaxPercent2", 0);
    m_taxName2 = text("AccountTax", "TaxName2");
}

void CResourceHandler::SetNewSMSIconFlag(int flag)
{
    std::lock_guard lock(m_iconLock);
    m_newSMSIconFlag.store(flag, std::memory_order_relaxed);
}

void CResourceHandler::RemoveNewSMSTrayIcon()
{
    if (GetNewSMSIconFlag() == 0)
        return;
    if (m_newSMSIconHost)
        m_newSMSIconHost->DeleteNewSMSIcon();
    SetNewSMSIconFlag(0);
}

bool CResourceHandler::IsSendingHeld(const QTime &localTime) const
{
    // Nor while this program may not send (its main database's lock is not known to be its own).
    if (IsLogHeld() || !vexa::platform::SendPermit::Granted())
        return true;
    if (!m_doNotSend)
        return false;
    const int now = localTime.hour() * 100 + localTime.minute();
    const int start = m_fromHour * 100 + m_fromMin;
    const int end = m_toHour * 100 + m_toMin;
    if (end < start) // over midnight
        return now >= start || now <= end;
    return now >= start && now <= end;
}

// Each setter keeps the value and writes its key at once; a failed write leaves the file as it
// was, which the settings pages accept. 8-bit settings keep and write the low 8 bits.
void CResourceHandler::Store(quint8 &member, const char *section, const char *key, int value)
{
    member = static_cast<quint8>(value);
    CConfigManager(GeneralIni).WriteInt(QLatin1String(section), QLatin1String(key), member);
}

void CResourceHandler::Store(int &member, const char *section, const char *key, int value)
{
    member = value;
    CConfigManager(GeneralIni).WriteInt(QLatin1String(section), QLatin1String(key), value);
}

void CResourceHandler::Store(QString &member, const char *section, const char *key,
                             const QString &value)
{
    // The old text is moved out under the lock and released after it: the swap happens in our
    // own code where a race checker sees it, and no free runs while readers wait on the lock.
    QString old;
    {
        std::lock_guard lock(m_textLock);
        old = std::exchange(member, value);
    }
    CConfigManager(GeneralIni).WriteString(QLatin1String(section), QLatin1String(key), value);
}

QString CResourceHandler::Text(const QString &member) const
{
    std::lock_guard lock(m_textLock);
    return member;
}
