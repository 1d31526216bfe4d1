/*
 * Parses one control line and acts on the modem simulator: the first blank-separated word, case
 * ignored, picks the action and the rest of the line is its argument text. Each branch checks its
 * argument, calls one ModemSimulator setter, injector or query, and returns "OK" (with any
 * asked-for data) or "ERROR: <reason>". The sms command reads key=value options ahead of text=,
 * and sent renders the recorded sends one per line. A blank line yields an empty reply, which the
 * caller does not print.
 */
#include "controlcommand.h"

#include "modemsimulator.h"

namespace vexa::modemsim {

namespace {

// Ends with "OK" so a reader of the replies can treat help like any multi-line answer.
const char kHelp[]
    = "sms from=<number> [coding=gsm7|8bit|ucs2] [time=<ISO 8601>] [concat=1] text=<rest of line>\n"
      "call <number>\nfill\nsilent on|off\ndelay <milliseconds>\nrefuse <code>|off\n"
      "deaf <command prefix> ...|off\nrefuse-delete <code>|off\nchatter <milliseconds>|off\n"
      "sent\ncommands\nstatus\nhelp\nquit (the program only)\nOK";

// Gives the same words the sms coding= option accepts, so the sent listing can be read back as
// input; Gsm7 leaves the switch and takes the shared return.
QString CodingName(Coding coding)
{
    switch (coding) {
    case Coding::Data8:
        return QStringLiteral("8bit");
    case Coding::Ucs2:
        return QStringLiteral("ucs2");
    case Coding::Gsm7:
        break;
    }
    return QStringLiteral("gsm7");
}

QString Error(const QString &reason)
{
    return QStringLiteral("ERROR: ") + reason;
}

// The first "text=" anywhere splits the line: for "from=+4512 concat=1 text=a b" the options are
// "from=+4512" and "concat=1", and the text is "a b". A key is what precedes the first '=' of an
// option and its value is everything after it; a repeated option keeps its last value.
QString InjectSms(ModemSimulator &modem, const QString &arguments)
{
    // Options come first; "text=" takes the rest of the line, blanks and all.
    const int textAt = arguments.indexOf(QLatin1String("text="));
    if (textAt < 0)
        return Error(QStringLiteral("text= is missing"));
    IncomingSms sms;
    // 5 skips the length of "text=".
    sms.text = arguments.mid(textAt + 5);
    const QStringList options = arguments.left(textAt).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &option : options) {
        const QString key = option.section(QLatin1Char('='), 0, 0);
        const QString value = option.section(QLatin1Char('='), 1);
        if (key == QLatin1String("from"))
            sms.sender = value;
        else if (key == QLatin1String("coding") && value == QLatin1String("gsm7"))
            sms.coding = Coding::Gsm7;
        else if (key == QLatin1String("coding") && value == QLatin1String("8bit"))
            sms.coding = Coding::Data8;
        else if (key == QLatin1String("coding") && value == QLatin1String("ucs2"))
            sms.coding = Coding::Ucs2;
        else if (key == QLatin1String("concat"))
            sms.concatenated = value == QLatin1String("1");
        else if (key == QLatin1String("time")) {
            // An unparsable time rejects the whole command before anything is injected.
            sms.time = QDateTime::fromString(value, Qt::ISODate);
            if (!sms.time.isValid())
                return Error(QStringLiteral("time is not ISO 8601: ") + value);
        } else
            return Error(QStringLiteral("unknown option ") + option);
    }
    // Checked after the loop, so the error order is unknown option or bad time first, then a
    // missing sender.
    if (sms.sender.isEmpty())
        return Error(QStringLiteral("from= is missing"));
    // False here means the simulator could not encode the text in the chosen coding; no SMS
    // reaches the modem then.
    if (!modem.InjectSms(sms))
        return Error(QStringLiteral("the text does not fit in this coding"));
    return QStringLiteral("OK");
}

QString ListSent(const ModemSimulator &modem)
{
    QString reply;
    int number = 0;
    // Numbers the sends from 1 in recorded order; refused sends are listed too, with their error
    // code in place of mr.
    for (const SentSms &sms : modem.SentMessages()) {
        reply += QStringLiteral("%1 to=%2 mode=%3 coding=%4 ")
                     .arg(++number)
                     .arg(sms.number, sms.pduMode ? QStringLiteral("pdu") : QStringLiteral("text"),
                          CodingName(sms.coding));
        reply += sms.accepted ? QStringLiteral("mr=%1 ").arg(sms.messageReference)
                              : QStringLiteral("refused=%1 ").arg(sms.cmsError);
        if (sms.concatTotal > 0)
            reply += QStringLiteral("part=%1/%2 ref=%3 ")
                         .arg(sms.concatSequence)
                         .arg(sms.concatTotal)
                         .arg(sms.concatReference);
        // One line per message: line breaks in the text are shown escaped.
        QString text = sms.text;
        // Backslashes are doubled before newlines are turned into "\n", so a typed backslash-n in
        // the text shows as "\\n" and stays distinct from a real line break.
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"));
        reply += QStringLiteral("text=") + text + QLatin1Char('\n');
    }
    return reply + QStringLiteral("OK");
}

} // namespace

QString ControlCommand::Execute(ModemSimulator &modem, const QString &line)
{
    const QString trimmed = line.trimmed();
    // Only the command word is lower-cased; arguments keep their case, so "silent ON" does not
    // match.
    const QString command = trimmed.section(QLatin1Char(' '), 0, 0).toLower();
    const QString arguments = trimmed.section(QLatin1Char(' '), 1);
    if (command.isEmpty())
        return {};
    if (command == QLatin1String("sms"))
        return InjectSms(modem, arguments);
    if (command == QLatin1String("call")) {
        if (arguments.isEmpty())
            return Error(QStringLiteral("call needs a number"));
        modem.InjectCall(arguments);
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("fill"))
        return QStringLiteral("OK stored %1").arg(modem.FillSim());
    // A silent with any other argument falls through to the unknown-command error.
    if (command == QLatin1String("silent")
        && (arguments == QLatin1String("on") || arguments == QLatin1String("off"))) {
        modem.SetSilent(arguments == QLatin1String("on"));
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("delay")) {
        bool ok = false;
        const int ms = arguments.toInt(&ok);
        if (!ok || ms < 0)
            return Error(QStringLiteral("delay needs milliseconds"));
        modem.SetReplyDelay(std::chrono::milliseconds(ms));
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("refuse")) {
        bool ok = false;
        // A bare "refuse" refuses with 500; "off" fails toInt but is tested first, and "refuse 0"
        // or a negative code is an error.
        const int code = arguments.isEmpty() ? 500 : arguments.toInt(&ok);
        if (arguments == QLatin1String("off"))
            modem.SetRefuseSend(0);
        else if (arguments.isEmpty() || (ok && code > 0))
            modem.SetRefuseSend(code);
        else
            return Error(QStringLiteral("refuse needs an error code or off"));
        return QStringLiteral("OK");
    }
    // "deaf" alone is treated as unknown; "deaf off" clears the prefixes by passing an empty list.
    if (command == QLatin1String("deaf") && !arguments.isEmpty()) {
        QList<QByteArray> prefixes;
        if (arguments != QLatin1String("off"))
            for (const QString &prefix : arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                prefixes << prefix.toLatin1();
        modem.SetDeafTo(prefixes);
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("refuse-delete")) {
        bool ok = false;
        const int code = arguments.toInt(&ok);
        if (arguments == QLatin1String("off"))
            modem.SetRefuseDelete(0);
        else if (ok && code > 0)
            modem.SetRefuseDelete(code);
        else
            return Error(QStringLiteral("refuse-delete needs an error code or off"));
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("chatter")) {
        bool ok = false;
        // "off" maps to 0, which stops the chatter; any number given must be positive.
        const int ms = arguments == QLatin1String("off") ? 0 : arguments.toInt(&ok);
        if (arguments != QLatin1String("off") && (!ok || ms <= 0))
            return Error(QStringLiteral("chatter needs milliseconds or off"));
        modem.SetChatter(std::chrono::milliseconds(ms));
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("sent"))
        return ListSent(modem);
    if (command == QLatin1String("commands"))
        return QString::fromLatin1(modem.CommandLines().join('\n')) + QStringLiteral("\nOK");
    if (command == QLatin1String("status"))
        return QStringLiteral("OK stored=%1 waiting=%2 sent=%3")
            .arg(modem.StoredCount())
            .arg(modem.PendingCount())
            .arg(modem.SentMessages().size());
    if (command == QLatin1String("help"))
        return QString::fromLatin1(kHelp);
    return Error(QStringLiteral("unknown command ") + command);
}

} // namespace vexa::modemsim
