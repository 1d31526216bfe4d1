#pragma once

#include <QString>

// The route choice every sender makes: the interface a job of that message type leaves by in
// that operating mode. Types 0 to 2 go through the modems ("GSMTerminalManager"), or through the
// server on an agent PC (mode 2, "VexaAgent"); types 3, 4 and any above go through the HTTP
// gateway ("HTTPSMS") in every mode.
QString RouteInterfaceName(int mode, int messageType);
