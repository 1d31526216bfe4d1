// The setters of CEIManager's settings: each keeps the new value, then writes its key at once.
#include "core/configmanager.h"
#include "eimanager.h"

namespace {

// Agent-side settings go to this file, apart from the EIM file whose name GetEIMFileName gives.
const QString AgentFile = QStringLiteral("Agent.ini");

} // namespace

// Returns a copy taken under m_textLock, the lock every text member in this file is read and
// written under.
QString CEIManager::GetEIMFileName() const
{
    std::lock_guard lock(m_textLock);
    return m_eimFileName;
}

// A failed write is ignored: the setting holds the new value for this run.
void CEIManager::WriteEIMInt(const char *section, const char *key, int value) const
{
    // Each write opens the file anew under the name current at the call.
    CConfigManager(GetEIMFileName()).WriteInt(section, key, value);
}

// Every agent integer goes to the [General] section of Agent.ini.
void CEIManager::WriteAgentInt(const char *key, int value)
{
    CConfigManager(AgentFile).WriteInt("General", key, value);
}

// The lock covers only the assignment; the file write runs after it is released, so the getters do
// not wait on the write.
void CEIManager::StoreAgentText(QString &member, const char *key, const QString &value)
{
    {
        std::lock_guard lock(m_textLock);
        member = value;
    }
    CConfigManager(AgentFile).WriteString("General", key, value);
}

void CEIManager::SetRouteToAllAgent(int value)
{
    // The numeric members are set without m_textLock; only the text members use it.
    m_routeToAllAgent = value;
    WriteEIMInt("General", "RouteToAllAgent", value);
}

void CEIManager::SetValidityPeriod(quint8 value)
{
    m_validityPeriod = value;
    // The quint8 is widened to WriteEIMInt's int, so the key holds 0 to 255.
    WriteEIMInt("General", "ValidityPeriod", value);
}

void CEIManager::SetNumOfRetry(quint8 value)
{
    m_numOfRetry = value;
    WriteEIMInt("General", "NumOfRetry", value);
}

void CEIManager::SetServerPortNum(int value)
{
    m_serverPortNum = value;
    // The server port is the one EIM key kept in [VexaServer]; the others here are in [General].
    WriteEIMInt("VexaServer", "PortNum", value);
}

void CEIManager::SetSupportConcat(int value)
{
    // Any nonzero value becomes 1, and the file gets the normalised value: SetSupportConcat(5)
    // stores and writes 1.
    m_supportConcat = value != 0 ? 1 : 0;
    WriteEIMInt("General", "SupportConcat", m_supportConcat);
}

void CEIManager::SetTotalSubMsg(quint8 value)
{
    m_totalSubMsg = value;
    WriteEIMInt("General", "TotalSubMsg", value);
}

void CEIManager::SetAgentPortNum(int value)
{
    m_agentPortNum = value;
    WriteAgentInt("PortNum", value);
}

void CEIManager::SetUseComputerName(int value)
{
    m_useComputerName = value;
    WriteAgentInt("UseComputerName", value);
}

QString CEIManager::GetServerIP1() const
{
    std::lock_guard lock(m_textLock);
    return m_serverIP1;
}

void CEIManager::SetServerIP1(const QString &value)
{
    // ServerIP1, ServerIP2 and AgentName are keys of Agent.ini [General].
    StoreAgentText(m_serverIP1, "ServerIP1", value);
}

QString CEIManager::GetServerIP2() const
{
    std::lock_guard lock(m_textLock);
    return m_serverIP2;
}

void CEIManager::SetServerIP2(const QString &value)
{
    StoreAgentText(m_serverIP2, "ServerIP2", value);
}

QString CEIManager::GetAgentName() const
{
    std::lock_guard lock(m_textLock);
    return m_agentName;
}

void CEIManager::SetAgentName(const QString &value)
{
    StoreAgentText(m_agentName, "AgentName", value);
}
