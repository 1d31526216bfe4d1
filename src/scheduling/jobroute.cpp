/*
 * Picks a job's interface: any message type above UnicodeTextViaModem goes to the HTTP gateway
 * whatever the mode.
 */
#include "jobroute.h"

#include "eim/extinterface.h"

QString JobInterfaceName(int mode, int messageType)
{
    constexpr int AgentMode = 2;
    if (messageType > UnicodeTextViaModem)
        return ExtInterfaceName::HTTPSMS;
    return mode == AgentMode ? QString(ExtInterfaceName::VexaAgent)
                             : QString(ExtInterfaceName::GSMTerminalManager);
}
