// The ARS.ini settings of the auto-response manager: read once at start, each setter keeping the
// value and writing its key at once (a failed write is not reported; the new value stays held).
#include "autoresponsemanager.h"
#include "core/configmanager.h"

namespace {

// Section names shared by the reads below; the setters spell the same names as literals, which
// must stay equal or a saved value is not read back.
const QString EmptySMS = QStringLiteral("EmptySMS");
const QString FitNoRules = QStringLiteral("FitNoRules");
const QString ReplyCaller = QStringLiteral("ReplyCaller");
const QString Scale = QStringLiteral("Scale");

} // namespace

void CAutoResponseManager::LoadSettings()
{
    std::lock_guard lock(m_textLock);
    m_iniFileName = QStringLiteral("ARS.ini");
    // Every key comes from one snapshot, and m_textLock, held for the whole load, keeps Text from
    // returning a half-loaded string.
    const auto ini = CConfigManager(m_iniFileName).TakeSnapshot();
    m_emptySMSActive = ini.Int(EmptySMS, QStringLiteral("Active"), 0);
    // The cast keeps the low 8 bits: a stored 300 reads as 44.
    m_emptySMSMsgType = quint8(ini.Int(EmptySMS, QStringLiteral("MsgType"), 0));
    m_emptySMSMessage = ini.String(EmptySMS, QStringLiteral("Message"));
    m_fitNoRulesActive = ini.Int(FitNoRules, QStringLiteral("Active"), 0);
    m_fitNoRulesMsgType = quint8(ini.Int(FitNoRules, QStringLiteral("MsgType"), 0));
    m_fitNoRulesMessage = ini.String(FitNoRules, QStringLiteral("Message"));
    m_replyCallerActive = ini.Int(ReplyCaller, QStringLiteral("Active"), 0);
    m_replyCallerMsgType = quint8(ini.Int(ReplyCaller, QStringLiteral("MsgType"), 0));
    m_replyCallerMessage = ini.String(ReplyCaller, QStringLiteral("Message"));
    // A missing scale reads as "1"; the other keys fall back to 0 or the snapshot's own default.
    m_xScale = ini.String(Scale, QStringLiteral("XScale"), QStringLiteral("1"));
    m_yScale = ini.String(Scale, QStringLiteral("YScale"), QStringLiteral("1"));
}

// Returns a copy made under the lock, so a concurrent Store cannot change the string while it is
// copied.
QString CAutoResponseManager::Text(const QString &member) const
{
    std::lock_guard lock(m_textLock);
    return member;
}

// The atomic member needs no lock; only the file name is read through Text.
void CAutoResponseManager::Store(std::atomic<int> &member, const char *section, const char *key,
                                 int value)
{
    member = value;
    CConfigManager(Text(m_iniFileName)).WriteInt(QLatin1String(section), QLatin1String(key), value);
}

void CAutoResponseManager::Store(std::atomic<quint8> &member, const char *section, const char *key,
                                 quint8 value)
{
    member = value;
    CConfigManager(Text(m_iniFileName)).WriteInt(QLatin1String(section), QLatin1String(key), value);
}

void CAutoResponseManager::Store(QString &member, const char *section, const char *key,
                                 const QString &value)
{
    // The value and the file name are taken in one locked block, and the file is written after the
    // lock is released, so readers are not held up by the file write.
    QString fileName;
    {
        std::lock_guard lock(m_textLock);
        member = value;
        fileName = m_iniFileName;
    }
    CConfigManager(fileName).WriteString(QLatin1String(section), QLatin1String(key), value);
}

// Each setter picks the Store overload that matches its member's type.
void CAutoResponseManager::SetEmptySMSActive(int value)
{
    Store(m_emptySMSActive, "EmptySMS", "Active", value);
}
void CAutoResponseManager::SetEmptySMSMsgType(quint8 value)
{
    Store(m_emptySMSMsgType, "EmptySMS", "MsgType", value);
}
void CAutoResponseManager::SetEmptySMSMessage(const QString &value)
{
    Store(m_emptySMSMessage, "EmptySMS", "Message", value);
}
void CAutoResponseManager::SetFitNoRulesActive(int value)
{
    Store(m_fitNoRulesActive, "FitNoRules", "Active", value);
}
void CAutoResponseManager::SetFitNoRulesMsgType(quint8 value)
{
    Store(m_fitNoRulesMsgType, "FitNoRules", "MsgType", value);
}
void CAutoResponseManager::SetFitNoRulesMessage(const QString &value)
{
    Store(m_fitNoRulesMessage, "FitNoRules", "Message", value);
}
void CAutoResponseManager::SetReplyCallerActive(int value)
{
    Store(m_replyCallerActive, "ReplyCaller", "Active", value);
}
void CAutoResponseManager::SetReplyCallerMsgType(quint8 value)
{
    Store(m_replyCallerMsgType, "ReplyCaller", "MsgType", value);
}
void CAutoResponseManager::SetReplyCallerMessage(const QString &value)
{
    Store(m_replyCallerMessage, "ReplyCaller", "Message", value);
}
// A scale is kept and written as text, without any check that it is a number.
void CAutoResponseManager::SetXScale(const QString &value)
{
    Store(m_xScale, "Scale", "XScale", value);
}
void CAutoResponseManager::SetYScale(const QString &value)
{
    Store(m_yScale, "Scale", "YScale", value);
}
