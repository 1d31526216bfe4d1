#pragma once

#include <QString>

// The interface a sender's job goes to, by the operating mode and the message type: types 0 to 2
// go through the modems ("GSMTerminalManager"), or through the server for an agent (mode 2,
// "VexaAgent"); types 3 and above through the HTTP gateway ("HTTPSMS").
QString JobInterfaceName(int mode, int messageType);
