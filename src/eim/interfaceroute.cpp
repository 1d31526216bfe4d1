/*
 * Picks a job's interface by message type first, then by operating mode.
 */
#include "interfaceroute.h"

#include "core/resourcehandler.h"
#include "extinterface.h"

QString RouteInterfaceName(int mode, int messageType)
{
    if (messageType > UnicodeTextViaModem)
        return ExtInterfaceName::HTTPSMS;
    return mode == CResourceHandler::Agent ? QString(ExtInterfaceName::VexaAgent)
                                           : QString(ExtInterfaceName::GSMTerminalManager);
}
