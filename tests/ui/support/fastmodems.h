#pragma once

#include "modem/gsmterminalservices.h"

namespace vexa::test {

// The program's terminal services with the pauses of the AT dialogue shortened for simulated
// modems, which answer at once.
GSMTerminalServices FastTerminalServices();

} // namespace vexa::test
