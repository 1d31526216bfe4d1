#pragma once

#include "modem/gsmterminalservices.h"

// The modem drivers' neighbours as the program has them: GSMTerminalServices::Standard() with
// the auto-response engine joined in. Received SMS and call records go to its inbox, and a voice
// call a modem hung up gets the ARS.ini [ReplyCaller] reply while that reply is active and the
// engine runs.
GSMTerminalServices ProgramTerminalServices();
