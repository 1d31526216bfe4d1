#pragma once

#include <QString>

namespace vexa::modemsim {

class ModemSimulator;

// The text commands of the vexa-modemsim program, one per line:
//   sms from=<number> [coding=gsm7|8bit|ucs2] [time=<ISO 8601>] [concat=1] text=<rest of line>
//   call <number>          fill          silent on|off          delay <milliseconds>
//   refuse <code>|off      sent          commands               status          help
// Returns the reply: "OK" and what was asked for, or "ERROR: <reason>".
class ControlCommand
{
public:
    static QString Execute(ModemSimulator &modem, const QString &line);
};

} // namespace vexa::modemsim
