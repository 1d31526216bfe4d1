/*
 * Simulates a modem's AT command interpreter: bytes from the terminal are echoed, gathered into
 * lines, split into basic and extended commands and answered through a table of handlers built in
 * the constructor. Settings such as echo, verbosity, message format, character set and indications
 * live in members that ResetSettings restores and that Frame, TextData and the handlers read when
 * shaping answers. A fixed number of SIM slots holds received messages; InjectSms and Deliver
 * store them or route them as unsolicited text, and queue what finds no room until a delete frees
 * a slot. +CMGS switches into a body state that collects the message until Ctrl-Z or Esc, records
 * each attempt as a SentSms and answers or refuses it according to the configured refusals. Output
 * comes back as tagged pieces, so a caller can tell echo, answers, prompts and unsolicited text
 * apart.
 */
#include "atengine.h"

#include "smspdu.h"

#include <QTimeZone>
#include <atomic>
#include <unistd.h>
#include <utility>

namespace vexa::modemsim {

namespace {

// Ctrl-Z ends a message body and sends it; Esc ends it and cancels the send (FinishBody gets
// true).
constexpr char kCtrlZ = 26;
constexpr char kEsc = 27;

// 3GPP TS 27.005 error codes the modem answers.
constexpr int kOperationNotAllowed = 302;
constexpr int kInvalidPduParameter = 304;
constexpr int kInvalidTextParameter = 305;
constexpr int kInvalidMemoryIndex = 321;

// Indexed by a stored message's status, 0 to 3; ListMessages finds a status name here, so its
// position is the status number, and "ALL" at 4 is the filter that matches every message.
const char *const kTextStatus[] = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT", "ALL"};

// Trimmed first, so " 1" parses; empty or non-numeric text gives nullopt, which the handlers
// answer with an error.
std::optional<int> ToInt(const QByteArray &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QByteArray Quoted(const QByteArray &text)
{
    return '"' + text + '"';
}

// "yy/MM/dd,hh:mm:ss±zz", the time zone in quarter hours.
QByteArray TimeStamp(const QDateTime &time)
{
    // offsetFromUtc is in seconds, 900 to a quarter hour: +3600 gives 4, written "+04", and -5400
    // gives -6, written "-06".
    const int quarters = time.offsetFromUtc() / 900;
    return time.toString(QStringLiteral("yy/MM/dd,hh:mm:ss")).toLatin1()
           + (quarters < 0 ? '-' : '+')
           + QByteArray::number(std::abs(quarters)).rightJustified(2, '0');
}

int TypeOfAddress(const QString &number)
{
    // A number starting with '+' gets 145 and any other gets 129; used by +CSCA, +CLIP and the
    // CSDH header fields.
    return number.startsWith(QLatin1Char('+')) ? 145 : 129;
}

// Splits the parameters of an extended command at commas outside double quotes.
QList<QByteArray> SplitParameters(const QByteArray &text, QList<bool> *quoted)
{
    // Quote characters are dropped from the parts; `quoted` records, per part, whether any quote
    // appeared, so handlers can refuse a quoted value where a bare number is required. Example:
    // `"+451",145` gives parts {+451, 145} and quoted {true, false}.
    QList<QByteArray> parts;
    QByteArray current;
    bool inQuotes = false;
    bool wasQuoted = false;
    for (char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            wasQuoted = true;
        } else if (c == ',' && !inQuotes) {
            parts.append(current);
            quoted->append(wasQuoted);
            current.clear();
            wasQuoted = false;
        } else {
            current.append(c);
        }
    }
    // The last part has no comma after it, so it is added after the loop; empty input therefore
    // still yields one empty, unquoted part.
    parts.append(current);
    quoted->append(wasQuoted);
    return parts;
}

} // namespace

// Builds a 15-digit IMEI-like string from "35", the last six digits of the process id and a
// six-digit serial. Simulators made in one process get different serials until a million have been
// made, and simulators in different processes differ by pid.
QByteArray DistinctImei()
{
    // Static and atomic, so simulators made on different threads still draw distinct serials.
    static std::atomic<int> next{0};
    const int serial = next++ % 1000000;
    QByteArray digits = "35" + QByteArray::number(int(::getpid() % 1000000)).rightJustified(6, '0')
                        + QByteArray::number(serial).rightJustified(6, '0');
    // The Luhn check digit, as every IMEI ends.
    int sum = 0;
    // Example: pid 1234 and serial 0 give "35001234000000". The odd positions 5, 0, 2, 4 double to
    // 1, 0, 4, 8 (13), and the even positions add 3, 0, 1, 3 (7). The sum is 20, so the check
    // digit is 0.
    for (int i = 0; i < digits.size(); ++i) {
        int d = digits[i] - '0';
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    // The outer % 10 turns a sum already divisible by ten into check digit 0 rather than 10.
    return digits + char('0' + (10 - sum % 10) % 10);
}

// A capacity below 1 is raised to 1, so there is always at least one slot; every slot starts
// empty.
AtEngine::AtEngine(ModemOptions options)
    : m_options(std::move(options)), m_sim(size_t(std::max(1, m_options.capacity)))
{
    ResetSettings();
    RegisterCommands();
}

// Used by the constructor, ATZ and AT&F. It does not touch the SIM, pending messages, refusal
// settings, m_cfun or the call state.
void AtEngine::ResetSettings()
{
    m_echo = true;
    m_verbose = true;
    m_cmee = m_options.cmee;
    // A modem without PDU mode starts in text mode.
    m_cmgf = m_options.pduMode ? 0 : 1;
    std::fill(std::begin(m_cnmi), std::end(m_cnmi), 0);
    m_clip = false;
    m_cscs = "IRA";
    m_csdh = false;
    m_csmp[0] = 17;
    m_csmp[1] = 167;
    m_csmp[2] = 0;
    m_csmp[3] = 0;
    m_cgsms = 1;
    m_smsc = m_options.smsc;
}

// ---- framing (V.250: verbose responses framed by CR LF, numeric ones end in CR) ----

QByteArray AtEngine::Frame(const Outcome &outcome) const
{
    // Verbose mode wraps info and result code each in CR LF; numeric mode ends info with CR LF and
    // the digit with CR. Example, +CSQ answering OK: verbose "\r\n+CSQ: 20,99\r\n\r\nOK\r\n",
    // numeric "+CSQ: 20,99\r\n0\r".
    QByteArray out;
    if (!outcome.info.isEmpty())
        out += m_verbose ? QByteArray("\r\n" + outcome.info + "\r\n") : outcome.info + "\r\n";
    QByteArray result;
    switch (outcome.final) {
    case Final::Ok:
        result = m_verbose ? "OK" : "0";
        break;
    case Final::Error:
        result = m_verbose ? "ERROR" : "4";
        break;
    // +CMS ERROR is always written as text with its code, whatever V and +CMEE say.
    case Final::CmsError:
        result = "+CMS ERROR: " + QByteArray::number(outcome.code);
        break;
    // With +CMEE=0 an equipment error is reported as a plain ERROR (or 4 when numeric).
    case Final::CmeError:
        result = m_cmee == 0 ? QByteArray(m_verbose ? "ERROR" : "4")
                             : "+CME ERROR: " + QByteArray::number(outcome.code);
        break;
    // A prompt has no result code; any info still goes before it.
    case Final::Prompt:
        return out + "\r\n> ";
    }
    return out + (m_verbose ? QByteArray("\r\n" + result + "\r\n") : QByteArray(result + "\r"));
}

QByteArray AtEngine::Unsolicited(const QByteArray &text) const
{
    return m_verbose ? QByteArray("\r\n" + text + "\r\n") : QByteArray(text + "\r\n");
}

// ---- input ----

void AtEngine::Put(Piece::Kind kind, const QByteArray &command, const QByteArray &bytes)
{
    // Empty bytes are dropped, so a caller never gets an empty piece.
    if (bytes.isEmpty())
        return;
    // Consecutive bytes of the same kind and command merge: a line echoed one character at a time
    // comes out as one Echo piece.
    if (!m_pieces.isEmpty() && m_pieces.last().kind == kind && m_pieces.last().command == command)
        m_pieces.last().bytes += bytes;
    else
        m_pieces.append({kind, command, bytes});
}

// Same processing as FeedPieces, with the tags discarded.
QByteArray AtEngine::Feed(const QByteArray &bytes)
{
    QByteArray out;
    for (const Piece &piece : FeedPieces(bytes))
        out += piece.bytes;
    return out;
}

// The state (m_line, m_inBody, m_body) survives between calls, so a command line or a message body
// may arrive split across several Feed calls.
QList<AtEngine::Piece> AtEngine::FeedPieces(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (m_inBody) {
            if (c == kCtrlZ || c == kEsc) {
                FinishBody(c == kEsc);
                continue;
            }
            if (m_echo)
                Put(Piece::Echo, {}, QByteArray(1, c));
            // Text mode: CR is a line break, stored as LF and prompted again, and LF is dropped,
            // so CR LF makes one break. PDU mode: CR, LF and spaces are dropped, so "00 11\r\n"
            // collects "0011".
            if (m_cmgf == 1 && c == '\r') {
                m_body += '\n';
                // text mode: a new line of the message, prompted again
                Put(Piece::Prompt, m_bodyCommand, "\r\n> ");
            } else if (m_cmgf == 1 || (c != '\r' && c != '\n' && c != ' ')) {
                if (!(m_cmgf == 1 && c == '\n'))
                    m_body += c;
            }
            continue;
        }
        // The CR is echoed before the answer pieces, and the buffer is copied and cleared first,
        // so the next line always starts empty.
        if (c == '\r') {
            if (m_echo)
                Put(Piece::Echo, {}, QByteArray(1, c));
            const QByteArray line = m_line;
            m_line.clear();
            ExecuteLine(line);
            continue;
        }
        // Only an LF that would start a line is skipped; an LF in the middle of a line is kept as
        // part of it.
        if (c == '\n' && m_line.isEmpty())
            continue; // the LF of a CR LF ends nothing
        if (m_echo)
            Put(Piece::Echo, {}, QByteArray(1, c));
        // Backspace is echoed and removes the last character; on an empty line it does nothing.
        if (c == '\b') {
            m_line.chop(1);
            continue;
        }
        // Lines are capped at 4096 characters; anything beyond is echoed but not kept.
        if (m_line.size() < 4096)
            m_line += c;
    }
    // Returns the pieces gathered during this call and leaves the list empty for the next one.
    return std::exchange(m_pieces, {});
}

void AtEngine::ExecuteLine(const QByteArray &rawLine)
{
    // Anything before "AT" is noise on the line (V.250 looks for the prefix).
    const int start = rawLine.toUpper().indexOf("AT");
    if (start < 0)
        return;
    const QByteArray line = rawLine.mid(start);
    // Recorded before the deaf check, so tests also see lines the modem ignores.
    m_commandLines.append(line);
    // Both sides are upper case (SetDeafTo uppercases the prefixes), and the prefix is compared
    // with the whole line, "AT" included.
    for (const QByteArray &prefix : m_deafTo)
        if (line.toUpper().startsWith(prefix))
            return; // heard, and left unanswered

    QByteArray info;
    // Info from several commands on one line is separated by a blank line, so after framing each
    // shows as its own block.
    auto appendInfo = [&info](const QByteArray &text) {
        if (text.isEmpty())
            return;
        if (!info.isEmpty())
            info += "\r\n\r\n";
        info += text;
    };
    Outcome last;
    // Skips the "AT" prefix.
    int at = 2;
    while (at < line.size()) {
        const char c = line[at];
        if (c == ' ' || c == ';') {
            ++at;
            continue;
        }
        if (c == '+' || c == '^' || c == '%' || c == '$') {
            // Extended command: a name, then "=?", "?", "=..." or nothing, up to a ';'.
            int end = at + 1;
            bool inQuotes = false;
            // A ';' inside quotes does not end the command, so a quoted parameter may contain one.
            while (end < line.size() && (inQuotes || line[end] != ';')) {
                if (line[end] == '"')
                    inQuotes = !inQuotes;
                ++end;
            }
            const QByteArray command = line.mid(at, end - at);
            at = end + 1;
            // The name is the prefix character plus the letters and digits that follow, uppercased
            // for the table lookup: "+cmgf=1" gives name "+CMGF" and rest "=1".
            int nameEnd = 1;
            while (nameEnd < command.size() && std::isalnum(uchar(command[nameEnd])))
                ++nameEnd;
            const QByteArray name = command.left(nameEnd).toUpper();
            const QByteArray rest = command.mid(nameEnd);
            Form form = Form::Exec;
            QByteArray parameters;
            if (rest == "=?")
                form = Form::Test;
            else if (rest == "?")
                form = Form::Read;
            else if (rest.startsWith('=')) {
                form = Form::Set;
                parameters = rest.mid(1);
            } else if (!rest.trimmed().isEmpty()) {
                // An error stops the line: later commands are not run, but info from the earlier
                // commands is still sent before the error.
                last = {{}, Final::Error, 0};
                break;
            }
            const auto handler = m_commands.find(name);
            if (handler == m_commands.end()) {
                last = {{}, Final::Error, 0};
                break;
            }
            QList<Argument> args;
            // Only the set form gets arguments; read, test and action forms get an empty list, on
            // which args.value(0) yields empty text.
            if (form == Form::Set) {
                QList<bool> quoted;
                const QList<QByteArray> parts = SplitParameters(parameters, &quoted);
                for (int i = 0; i < parts.size(); ++i)
                    args.append({parts[i], quoted[i]});
            }
            last = handler->second(form, args);
        } else {
            // Basic command: a letter (or & and a letter) and an optional number.
            QByteArray letter(1, char(std::toupper(uchar(c))));
            ++at;
            if (letter == "&" && at < line.size())
                letter += char(std::toupper(uchar(line[at++])));
            // Dialling is not simulated: it answers ERROR and ends the line.
            if (letter == "D") { // dialling takes the rest of the line
                last = {{}, Final::Error, 0};
                break;
            }
            int value = 0;
            bool hasValue = false;
            // Skips the register number, '=', '?' and the value up to a ';', a space or a letter,
            // so "ATS0=1E0" runs E0 next.
            if (letter == "S") { // S<n>=<v> or S<n>?: registers are accepted and ignored
                while (at < line.size() && line[at] != ';' && line[at] != ' '
                       && !std::isalpha(uchar(line[at])))
                    ++at;
                last = {};
            } else {
                // A missing number counts as 0, so "ATE" acts like "ATE0" and "ATI" like "ATI0".
                while (at < line.size() && std::isdigit(uchar(line[at]))) {
                    value = value * 10 + (line[at++] - '0');
                    hasValue = true;
                }
                last = letter.size() == 1
                           ? ExecuteBasic(letter[0], value, hasValue)
                           : (letter == "&F" ? (ResetSettings(), Outcome{})
                                             : Outcome{}); // &C, &D, &K, &W: nothing to do here
            }
        }
        // Only OK goes on to the next command; an error or a +CMGS prompt ends the line, so
        // anything after +CMGS is ignored.
        if (last.final != Final::Ok)
            break;
        appendInfo(last.info);
        last.info.clear();
    }
    // The whole line is kept as the body's command, for the tags of the prompt and answer pieces.
    // Unsolicited text held in m_beforePrompt goes out before the prompt.
    if (last.final == Final::Prompt) {
        m_inBody = true;
        m_body.clear();
        m_bodyCommand = line;
        Put(Piece::Unsolicited, {}, std::exchange(m_beforePrompt, {}));
        Put(Piece::Prompt, line, Frame({info, Final::Prompt, 0}));
        return;
    }
    // The answer comes first, then unsolicited text queued for after the result, such as
    // deliveries a +CMGD made room for.
    Put(Piece::Answer, line, Frame({info, last.final, last.code}));
    Put(Piece::Unsolicited, {}, std::exchange(m_afterResult, {}));
}

AtEngine::Outcome AtEngine::ExecuteBasic(char command, int value, bool hasValue)
{
    switch (command) {
    case 'E':
        m_echo = value != 0;
        return {};
    case 'V':
        m_verbose = value != 0;
        return {};
    case 'Z':
        ResetSettings();
        return {};
    case 'Q':
    case 'X':
    case 'L':
    case 'M':
        return {};
    case 'H':
        m_callActive = false;
        return {};
    case 'I':
        // ATI with a nonzero number answers a bare OK; ATI and ATI0 give the identity block.
        if (hasValue && value != 0)
            return {{}, Final::Ok, 0};
        return {"Manufacturer: " + m_options.manufacturer + "\r\nModel: " + m_options.model
                    + "\r\nRevision: " + m_options.revision + "\r\nIMEI: " + m_options.imei,
                Final::Ok, 0};
    // Any basic letter not listed, for example A, is an ERROR.
    default:
        return {{}, Final::Error, 0};
    }
}

void AtEngine::SetDeafTo(const QList<QByteArray> &commandPrefixes)
{
    // Uppercased once here, so ExecuteLine can compare against its uppercased line; an empty list
    // makes the modem answer every line.
    m_deafTo.clear();
    for (const QByteArray &prefix : commandPrefixes)
        m_deafTo.append(prefix.toUpper());
}

// ---- commands ----

void AtEngine::RegisterCommands()
{
    // A command that only answers a fixed text to its action or read form.
    auto fixed = [this](const QByteArray &name, std::function<QByteArray()> text) {
        // Test form gives a bare OK, set form an ERROR, and the action and read forms the text.
        m_commands[name] = [text](Form form, const QList<Argument> &) -> Outcome {
            if (form == Form::Test)
                return {};
            if (form == Form::Set)
                return {{}, Final::Error, 0};
            return {text(), Final::Ok, 0};
        };
    };
    for (const char *name : {"+CGMI", "+GMI"})
        fixed(name, [this] { return m_options.manufacturer; });
    for (const char *name : {"+CGMM", "+GMM"})
        fixed(name, [this] { return m_options.model; });
    for (const char *name : {"+CGMR", "+GMR"})
        fixed(name, [this] { return m_options.revision; });
    for (const char *name : {"+CGSN", "+GSN"})
        fixed(name, [this] { return m_options.imei; });
    fixed("+CIMI", [this] { return m_options.imsi; });
    fixed("+GCAP", [] { return QByteArray("+GCAP: +CGSM"); });
    fixed("+CPIN", [] { return QByteArray("+CPIN: READY"); });
    // These replace the handlers registered just above, so they must come after the fixed() calls.
    if (!m_options.simInserted) {
        // 3GPP TS 27.007 equipment error 10: SIM not inserted.
        for (const char *name : {"+CIMI", "+CPIN"})
            m_commands[name] = [](Form form, const QList<Argument> &) -> Outcome {
                return form == Form::Test ? Outcome{} : Outcome{{}, Final::CmeError, 10};
            };
    }
    fixed("+CREG", [] { return QByteArray("+CREG: 0,1"); });
    fixed("+COPS", [] { return QByteArray("+COPS: 0,0,\"VEXA TEST\""); });
    fixed("+CSMS", [] { return QByteArray("+CSMS: 0,1,1,1"); });

    m_commands["+CSQ"] = [this](Form form, const QList<Argument> &) -> Outcome {
        if (form == Form::Test)
            return {"+CSQ: (0-31,99),(0-7,99)", Final::Ok, 0};
        if (form != Form::Exec)
            return {{}, Final::Error, 0};
        return {"+CSQ: " + QByteArray::number(m_options.signal) + ",99", Final::Ok, 0};
    };

    // A setting of one integer in a range, with its read and test forms.
    auto integer = [this](const QByteArray &name, int *value, int low, int high,
                          const QByteArray &readSuffix) {
        // Captures the name, bounds and setting pointer by value. The setting is a member of this
        // engine, which owns the table. Example: with "+CMGF", "=2" answers ERROR and "?" gives
        // "+CMGF: 0".
        m_commands[name] = [=](Form form, const QList<Argument> &args) -> Outcome {
            switch (form) {
            case Form::Test:
                return {name + ": (" + QByteArray::number(low) + "-" + QByteArray::number(high)
                            + ")",
                        Final::Ok, 0};
            case Form::Read:
                return {name + ": " + QByteArray::number(*value) + readSuffix, Final::Ok, 0};
            case Form::Set: {
                const auto v = ToInt(args.value(0).text);
                if (!v || *v < low || *v > high)
                    return {{}, Final::Error, 0};
                *value = *v;
                return {};
            }
            case Form::Exec:
                return {{}, Final::Error, 0};
            }
            return {};
        };
    };
    integer("+CMEE", &m_cmee, 0, 2, {});
    integer("+CMGF", &m_cmgf, 0, 1, {});
    integer("+CGSMS", &m_cgsms, 0, 3, {});
    // Stored and reported only; ResetSettings leaves it as set.
    integer("+CFUN", &m_cfun, 0, 4, {});
    m_commands["+CSDH"] = [this](Form form, const QList<Argument> &args) -> Outcome {
        if (form == Form::Test)
            return {"+CSDH: (0,1)", Final::Ok, 0};
        if (form == Form::Read)
            return {"+CSDH: " + QByteArray(m_csdh ? "1" : "0"), Final::Ok, 0};
        // The bare action form "+CSDH" switches the extra header fields off.
        const auto v = form == Form::Exec ? std::optional<int>(0) : ToInt(args.value(0).text);
        if (!v || *v < 0 || *v > 1)
            return {{}, Final::Error, 0};
        m_csdh = *v == 1;
        return {};
    };
    m_commands["+CLIP"] = [this](Form form, const QList<Argument> &args) -> Outcome {
        if (form == Form::Test)
            return {"+CLIP: (0,1)", Final::Ok, 0};
        if (form == Form::Read)
            return {"+CLIP: " + QByteArray(m_clip ? "1" : "0") + ",1", Final::Ok, 0};
        const auto v = ToInt(args.value(0).text);
        // The action form is refused along with bad values.
        if (form != Form::Set || !v || *v < 0 || *v > 1)
            return {{}, Final::Error, 0};
        m_clip = *v == 1;
        return {};
    };
    m_commands["+CSCS"] = [this](Form form, const QList<Argument> &args) -> Outcome {
        static const QList<QByteArray> known = {"GSM", "IRA", "8859-1", "UCS2"};
        if (form == Form::Test)
            return {"+CSCS: (\"GSM\",\"IRA\",\"8859-1\",\"UCS2\")", Final::Ok, 0};
        if (form == Form::Read)
            return {"+CSCS: " + Quoted(m_cscs), Final::Ok, 0};
        const QByteArray name = args.value(0).text.toUpper();
        // Quotes were already removed by SplitParameters; an unknown name, or any form other than
        // set, answers +CME ERROR 4.
        if (form != Form::Set || !known.contains(name))
            return {{}, Final::CmeError, 4};
        m_cscs = name;
        return {};
    };
    m_commands["+CSMP"] = [this](Form form, const QList<Argument> &args) -> Outcome {
        if (form == Form::Test)
            return {};
        if (form == Form::Read) {
            QByteArray text = "+CSMP: ";
            for (int i = 0; i < 4; ++i)
                text += (i ? "," : "") + QByteArray::number(m_csmp[i]);
            return {text, Final::Ok, 0};
        }
        if (form != Form::Set)
            return {{}, Final::Error, 0};
        // At most four values are read and extras are ignored; an empty position keeps its value.
        // Example: "+CSMP=,,,8" changes only the fourth value, which SendText reads to choose
        // UCS-2.
        for (int i = 0; i < std::min<int>(4, int(args.size())); ++i) {
            if (args[i].text.trimmed().isEmpty())
                continue;
            const auto v = ToInt(args[i].text);
            if (!v || *v < 0 || *v > 255)
                return {{}, Final::Error, 0};
            m_csmp[i] = *v;
        }
        return {};
    };
    m_commands["+CSCA"] = [this](Form form, const QList<Argument> &args) -> Outcome {
        if (form == Form::Test)
            return {};
        if (form == Form::Read)
            return {"+CSCA: " + Quoted(m_smsc.toLatin1()) + ","
                        + QByteArray::number(TypeOfAddress(m_smsc)),
                    Final::Ok, 0};
        // Only an empty number is refused; any other text is stored, and its type is derived again
        // on each read.
        if (form != Form::Set || args.value(0).text.isEmpty())
            return {{}, Final::Error, 0};
        m_smsc = QString::fromLatin1(args[0].text);
        return {};
    };
    m_commands["+CNMI"] = [this](Form form, const QList<Argument> &args) {
        return NewMessageIndications(form, args);
    };
    m_commands["+CPMS"]
        = [this](Form form, const QList<Argument> &args) { return SelectStorage(form, args); };
    m_commands["+CMGL"]
        = [this](Form form, const QList<Argument> &args) { return ListMessages(form, args); };
    m_commands["+CMGR"]
        = [this](Form form, const QList<Argument> &args) { return ReadMessage(form, args); };
    m_commands["+CMGD"]
        = [this](Form form, const QList<Argument> &args) { return DeleteMessages(form, args); };
    m_commands["+CMGS"]
        = [this](Form form, const QList<Argument> &args) { return StartSend(form, args); };

    const auto refused = [](Form, const QList<Argument> &) { return Outcome{{}, Final::Error, 0}; };
    // Registered last so they replace the handlers above: without SMS commands each one is an
    // ERROR, and a text-only modem accepts only +CMGF=1.
    if (!m_options.smsCommands) {
        for (const char *name : {"+CMGF", "+CSMS", "+CSDH", "+CSMP", "+CSCA", "+CNMI", "+CPMS",
                                 "+CMGL", "+CMGR", "+CMGD", "+CMGS"})
            m_commands[name] = refused;
    } else if (!m_options.pduMode) {
        m_commands["+CMGF"] = [this](Form form, const QList<Argument> &args) -> Outcome {
            if (form == Form::Test)
                return {"+CMGF: (1)", Final::Ok, 0};
            if (form == Form::Read)
                return {"+CMGF: 1", Final::Ok, 0};
            if (form != Form::Set || ToInt(args.value(0).text) != 1)
                return {{}, Final::Error, 0};
            return {};
        };
    }
}

AtEngine::Outcome AtEngine::NewMessageIndications(Form form, const QList<Argument> &args)
{
    // Per-position upper bounds for the five values.
    static const int highest[5] = {2, 3, 3, 2, 1};
    if (form == Form::Test)
        return {"+CNMI: (0-2),(0-3),(0,2),(0-2),(0,1)", Final::Ok, 0};
    if (form == Form::Read) {
        QByteArray text = "+CNMI: ";
        for (int i = 0; i < 5; ++i)
            text += (i ? "," : "") + QByteArray::number(m_cnmi[i]);
        return {text, Final::Ok, 0};
    }
    if (form != Form::Set || args.size() > 5)
        return {{}, Final::Error, 0};
    // Works on a copy, so one bad value leaves every setting unchanged. Omitted or empty positions
    // keep their values: from 0,0,0,0,0, "+CNMI=2,1" gives 2,1,0,0,0.
    int values[5];
    std::copy(std::begin(m_cnmi), std::end(m_cnmi), values);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].text.trimmed().isEmpty())
            continue;
        const auto v = ToInt(args[i].text);
        if (!v || *v < 0 || *v > highest[i])
            return {{}, Final::CmsError, kOperationNotAllowed};
        values[i] = *v;
    }
    constexpr int kOperationNotSupported = 303;
    // A route-only modem refuses a second value of 1 even when it is within range.
    if (m_routeOnly && values[1] == 1)
        return {{}, Final::CmsError, kOperationNotSupported};
    std::copy(std::begin(values), std::end(values), m_cnmi);
    return {};
}

int AtEngine::StoredCount() const
{
    // A slot counts when its optional holds a message.
    return int(std::count_if(m_sim.begin(), m_sim.end(), [](const auto &slot) { return slot; }));
}

QByteArray AtEngine::StorageCounts() const
{
    // The same "used,total" pair is given for each of the three memories.
    const QByteArray pair
        = QByteArray::number(StoredCount()) + "," + QByteArray::number(int(m_sim.size()));
    return pair + "," + pair + "," + pair;
}

AtEngine::Outcome AtEngine::SelectStorage(Form form, const QList<Argument> &args)
{
    const QByteArray pair
        = QByteArray::number(StoredCount()) + "," + QByteArray::number(int(m_sim.size()));
    if (form == Form::Test)
        return {"+CPMS: (\"SM\"),(\"SM\"),(\"SM\")", Final::Ok, 0};
    if (form == Form::Read)
        return {"+CPMS: \"SM\"," + pair + ",\"SM\"," + pair + ",\"SM\"," + pair, Final::Ok, 0};
    if (form != Form::Set || args.size() > 3)
        return {{}, Final::Error, 0};
    // The set form always has at least one argument, so a bare "+CPMS=" fails this check; quotes
    // were already removed.
    for (const Argument &memory : args)
        if (memory.text.toUpper() != "SM")
            return {{}, Final::CmsError, kOperationNotAllowed}; // only the SIM holds messages
    return {"+CPMS: " + StorageCounts(), Final::Ok, 0};
}

// ---- stored messages ----

QByteArray AtEngine::TextData(const DecodedPdu &message) const
{
    // 8-bit and UCS-2 data, and any text while the character set is UCS2, go out as hex.
    if (message.coding == Coding::Data8)
        return message.text.toLatin1().toHex().toUpper();
    if (message.coding == Coding::Ucs2 || m_cscs == "UCS2") {
        QByteArray hex;
        // Each UTF-16 unit becomes four hex digits: 'A' gives "0041".
        for (QChar c : message.text)
            hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        return hex;
    }
    // IRA is 7-bit: what it lacks comes out as '?', as a modem prints it.
    const int limit = m_cscs == "IRA" ? 128 : 256;
    QByteArray text;
    for (QChar c : message.text)
        text += c.unicode() < limit ? char(c.unicode()) : '?';
    return text;
}

QByteArray AtEngine::MessageHeader(int index, const Stored &message, bool listing) const
{
    const DecodedPdu &m = message.decoded;
    const QByteArray indexText = listing ? QByteArray::number(index) + "," : QByteArray();
    const QByteArray name = listing ? "+CMGL: " : "+CMGR: ";
    // PDU mode header: status, an empty alpha field and the TPDU length, such as "+CMGL: 1,0,,23".
    if (m_cmgf == 0)
        return name + indexText + QByteArray::number(message.status) + ",,"
               + QByteArray::number(m.tpduLength);
    // The length in the CSDH fields is of the text as printed, so in UCS2 it counts hex digits.
    QByteArray header = name + indexText + Quoted(kTextStatus[message.status]) + ","
                        + Quoted(m.number.toLatin1()) + ",," + Quoted(TimeStamp(m.time));
    if (m_csdh && listing)
        header += "," + QByteArray::number(m.numberType) + ","
                  + QByteArray::number(TextData(m).size());
    else if (m_csdh)
        header += "," + QByteArray::number(m.numberType) + "," + QByteArray::number(m.firstOctet)
                  + "," + QByteArray::number(m.protocolId) + ","
                  + QByteArray::number(m.dataCodingScheme) + "," + Quoted(m.smsc.toLatin1()) + ","
                  + QByteArray::number(TypeOfAddress(m.smsc)) + ","
                  + QByteArray::number(TextData(m).size());
    return header;
}

AtEngine::Outcome AtEngine::ListMessages(Form form, const QList<Argument> &args)
{
    if (form == Form::Test)
        return {m_cmgf == 0
                    ? QByteArray("+CMGL: (0-4)")
                    : "+CMGL: (\"REC UNREAD\",\"REC READ\",\"STO UNSENT\",\"STO SENT\",\"ALL\")",
                Final::Ok, 0};
    if (form == Form::Read)
        return {{}, Final::Error, 0};
    // The action form lists only unread messages.
    int wanted = 0; // REC UNREAD when no status is given
    if (form == Form::Set) {
        if (m_cmgf == 0) {
            const auto v = ToInt(args.value(0).text);
            // PDU mode wants an unquoted number from 0 to 4.
            if (!v || *v < 0 || *v > 4 || args.value(0).quoted)
                return {{}, Final::CmsError, kInvalidPduParameter};
            wanted = *v;
        } else {
            const QByteArray status = args.value(0).text.toUpper();
            const auto found = std::find(std::begin(kTextStatus), std::end(kTextStatus), status);
            if (found == std::end(kTextStatus))
                return {{}, Final::CmsError, kInvalidTextParameter};
            // The position in kTextStatus is the status number, so "ALL" gives 4.
            wanted = int(found - std::begin(kTextStatus));
        }
    }
    QByteArray info;
    for (size_t i = 0; i < m_sim.size(); ++i) {
        auto &slot = m_sim[i];
        // 4 matches every stored message.
        if (!slot || (wanted != 4 && slot->status != wanted))
            continue;
        if (!info.isEmpty())
            info += "\r\n";
        info += MessageHeader(int(i) + 1, *slot, true) + "\r\n"
                + (m_cmgf == 0 ? slot->pdu : TextData(slot->decoded));
        // Changed after its header is written: this listing still shows the message as unread, but
        // another +CMGL without a status no longer lists it.
        if (slot->status == 0)
            slot->status = 1; // a listed message has been read
    }
    return {info, Final::Ok, 0};
}

AtEngine::Outcome AtEngine::ReadMessage(Form form, const QList<Argument> &args)
{
    if (form == Form::Test)
        return {};
    const auto index = ToInt(args.value(0).text);
    if (form != Form::Set || !index)
        return {{}, Final::Error, 0};
    // Indexes are 1-based; out of range or an empty slot gives 321.
    if (*index < 1 || *index > int(m_sim.size()) || !m_sim[size_t(*index - 1)])
        return {{}, Final::CmsError, kInvalidMemoryIndex};
    Stored &message = *m_sim[size_t(*index - 1)];
    const QByteArray info = MessageHeader(*index, message, false) + "\r\n"
                            + (m_cmgf == 0 ? message.pdu : TextData(message.decoded));
    if (message.status == 0)
        message.status = 1;
    return {info, Final::Ok, 0};
}

AtEngine::Outcome AtEngine::DeleteMessages(Form form, const QList<Argument> &args)
{
    if (form == Form::Test)
        return {"+CMGD: (1-" + QByteArray::number(int(m_sim.size())) + "),(0-4)", Final::Ok, 0};
    if (form != Form::Set)
        return {{}, Final::Error, 0};
    // A configured refusal answers before the arguments are looked at.
    if (m_deleteRefusal)
        return {{}, Final::CmsError, m_deleteRefusal};
    const auto index = ToInt(args.value(0).text);
    // Without a flag, only the message at the index is deleted.
    const auto flag = args.size() > 1 ? ToInt(args[1].text) : std::optional<int>(0);
    if (!flag || *flag < 0 || *flag > 4)
        return {{}, Final::CmsError, kOperationNotAllowed};
    if (*flag == 0) {
        if (!index || *index < 1 || *index > int(m_sim.size()))
            return {{}, Final::CmsError, kInvalidMemoryIndex};
        // Clearing a slot that is already empty is accepted.
        m_sim[size_t(*index - 1)].reset();
    } else {
        // 1 read; 2 read and sent; 3 read, sent and unsent; 4 everything.
        for (auto &slot : m_sim) {
            if (!slot)
                continue;
            const int s = slot->status;
            // Statuses follow kTextStatus: flag 1 removes read (1), 2 also sent (3), 3 also unsent
            // (2), and 4 everything, unread (0) included.
            if (*flag == 4 || s == 1 || (*flag >= 2 && s == 3) || (*flag >= 3 && s == 2))
                slot.reset();
        }
    }
    // Freed slots let held messages in; their indications go out after the OK.
    m_afterResult += DeliverPending(); // messages the network held while the SIM was full
    return {};
}

// ---- sending ----

AtEngine::Outcome AtEngine::StartSend(Form form, const QList<Argument> &args)
{
    if (form == Form::Test)
        return {};
    if (form != Form::Set || args.isEmpty())
        return {{}, Final::Error, 0};
    // A negative count refuses every prompt, a positive one counts down, and zero lets the prompt
    // through.
    if (m_promptRefusalsLeft != 0) {
        if (m_promptRefusalsLeft > 0)
            --m_promptRefusalsLeft;
        return {{}, Final::CmsError, m_promptRefusal};
    }
    if (m_cmgf == 0) {
        const auto length = ToInt(args[0].text);
        // PDU mode wants an unquoted octet count from 1 to 164.
        if (!length || *length < 1 || *length > 164 || args[0].quoted)
            return {{}, Final::CmsError, kInvalidPduParameter};
        m_bodyLength = *length;
    } else {
        // The number is quoted by the standard; some terminals leave the quotes out.
        m_bodyNumber = QString::fromLatin1(args[0].text.trimmed());
        if (m_bodyNumber.isEmpty())
            return {{}, Final::CmsError, kInvalidTextParameter};
    }
    // The prompt makes ExecuteLine switch into body mode.
    return {{}, Final::Prompt, 0};
}

void AtEngine::FinishBody(bool cancelled)
{
    m_inBody = false;
    const QByteArray body = m_body;
    m_body.clear();
    if (cancelled) {
        // A default Outcome is OK, so a cancelled send answers a plain OK and nothing is added to
        // m_sent.
        Put(Piece::Answer, m_bodyCommand, Frame({}));
        return;
    }
    // Whatever the network says while the message goes out comes before the modem's answer.
    Put(Piece::Unsolicited, {}, std::exchange(m_afterBody, {}));
    Put(Piece::Answer, m_bodyCommand, m_cmgf == 0 ? SendPdu(body) : SendText(body));
}

QByteArray AtEngine::SendPdu(const QByteArray &body)
{
    SentSms sent;
    sent.pduMode = true;
    sent.pdu = body;
    // A body that does not decode, or is not a submit, is still recorded, with the error set
    // below.
    const auto decoded = SmsPdu::Decode(body);
    if (decoded && decoded->submit) {
        sent.number = decoded->number;
        sent.text = decoded->text;
        sent.coding = decoded->coding;
        sent.concatReference = decoded->concatReference;
        sent.concatTotal = decoded->concatTotal;
        sent.concatSequence = decoded->concatSequence;
    }
    // The declared length counts the octets after the service-centre address.
    if (!decoded || !decoded->submit || decoded->tpduLength != m_bodyLength)
        sent.cmsError = kInvalidPduParameter;
    return Complete(sent);
}

QByteArray AtEngine::Complete(SentSms sent)
{
    // An error found while parsing is recorded and reported without using up a refusal or a
    // message reference.
    if (sent.cmsError != 0) {
        m_sent.append(sent);
        return Frame({{}, Final::CmsError, sent.cmsError});
    }
    // With refusals armed, the first m_acceptFirst sends still pass, counting down. After that
    // each send is refused, and m_refusalsLeft counts down; a negative count refuses every send.
    if (m_refusalsLeft != 0 && !m_sendRefusal.isEmpty() && m_acceptFirst > 0)
        --m_acceptFirst;
    else if (m_refusalsLeft != 0 && !m_sendRefusal.isEmpty()) {
        if (m_refusalsLeft > 0)
            --m_refusalsLeft;
        sent.refusal = m_sendRefusal;
        // The refusal text goes out as written, framed only by verbosity. For "+CMS ERROR: 500"
        // the code after the first 11 characters is kept as 500.
        if (m_sendRefusal.startsWith("+CMS ERROR:"))
            sent.cmsError = m_sendRefusal.mid(11).trimmed().toInt();
        m_sent.append(sent);
        return m_verbose ? QByteArray("\r\n" + m_sendRefusal + "\r\n")
                         : QByteArray(m_sendRefusal + "\r");
    }
    sent.accepted = true;
    sent.messageReference = m_nextReference;
    // References go 0 to 255 and wrap to 0.
    m_nextReference = (m_nextReference + 1) % 256;
    m_sent.append(sent);
    return Frame({"+CMGS: " + QByteArray::number(sent.messageReference), Final::Ok, 0});
}

QString AtEngine::DecodeBodyText(const QByteArray &body, Coding coding) const
{
    // With 8-bit or UCS-2 coding, or the UCS2 character set, the text is typed as hex.
    if (coding == Coding::Data8)
        return QString::fromLatin1(QByteArray::fromHex(body));
    if (coding == Coding::Ucs2 || m_cscs == "UCS2") {
        const QByteArray bytes = QByteArray::fromHex(body);
        QString text;
        // Two bytes make one UTF-16 unit, high byte first; an odd last byte is dropped.
        for (int i = 0; i + 1 < bytes.size(); i += 2)
            text.append(QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
        return text;
    }
    QString text = QString::fromLatin1(body);
    if (m_cscs == "IRA")
        for (QChar &c : text)
            if (c.unicode() > 127)
                c = QChar(0xFFFD); // a byte IRA does not define: the network gets garbage
    return text;
}

QByteArray AtEngine::SendText(const QByteArray &body)
{
    SentSms sent;
    sent.pduMode = false;
    sent.number = m_bodyNumber;
    const int dcs = m_csmp[3];
    // Bits 2 and 3 of the fourth +CSMP value choose the coding: 0x08 gives UCS-2, 0x04 gives
    // 8-bit, and anything else 7-bit. For example, "+CSMP=17,167,0,8" gives UCS-2.
    sent.coding = (dcs & 0x0c) == 0x08   ? Coding::Ucs2
                  : (dcs & 0x0c) == 0x04 ? Coding::Data8
                                         : Coding::Gsm7;
    sent.text = DecodeBodyText(body, sent.coding);
    return Complete(sent);
}

// ---- the network side ----

int AtEngine::StoreReceived(const QByteArray &pdu, int status)
{
    // Uses the first free slot and returns its 1-based index, or 0 when the SIM is full; a PDU
    // that does not decode is kept with default decoded fields.
    const auto decoded = SmsPdu::Decode(pdu);
    for (size_t i = 0; i < m_sim.size(); ++i) {
        if (!m_sim[i]) {
            m_sim[i] = Stored{status, pdu, decoded.value_or(DecodedPdu{})};
            return int(i) + 1;
        }
    }
    return 0;
}

QByteArray AtEngine::Deliver(const QByteArray &pdu)
{
    const int mode = m_cnmi[0];
    const int mt = m_cnmi[1];
    // mt 2 routes the message to the terminal at once (nothing stored); with the indications
    // switched off (mode 0) it is stored instead, as it would be lost otherwise.
    if (mt == 2 && mode != 0) {
        const auto decoded = SmsPdu::Decode(pdu);
        if (m_storeRoutedCopies)
            StoreReceived(pdu, 0); // some modems keep what they route, unread
        // PDU mode: an empty alpha field and the TPDU length, then the PDU on the next line, or
        // after a blank line when the option asks for one.
        if (m_cmgf == 0)
            return Unsolicited("+CMT: ," + QByteArray::number(decoded ? decoded->tpduLength : 0)
                               + (m_options.blankLineBeforeCmtPdu ? "\r\n\r\n" : "\r\n") + pdu);
        const DecodedPdu m = decoded.value_or(DecodedPdu{});
        QByteArray header
            = "+CMT: " + Quoted(m.number.toLatin1()) + ",," + Quoted(TimeStamp(m.time));
        if (m_csdh)
            header += "," + QByteArray::number(m.numberType) + ","
                      + QByteArray::number(m.firstOctet) + "," + QByteArray::number(m.protocolId)
                      + "," + QByteArray::number(m.dataCodingScheme) + ","
                      + Quoted(m.smsc.toLatin1()) + "," + QByteArray::number(TypeOfAddress(m.smsc))
                      + "," + QByteArray::number(TextData(m).size());
        return Unsolicited(header + "\r\n" + TextData(m));
    }
    const int index = StoreReceived(pdu, 0);
    if (index == 0) {
        // Nothing is announced now; DeliverPending sends it once a delete makes room.
        m_pending.push_back(pdu); // the network keeps it until the SIM has room
        return {};
    }
    // Only values 1 to 3 with a nonzero mode announce the slot; value 0, or mode 0, stores the
    // message silently.
    if ((mt == 1 || mt == 2 || mt == 3) && mode != 0)
        return Unsolicited("+CMTI: \"SM\"," + QByteArray::number(index));
    return {};
}

QByteArray AtEngine::DeliverPending()
{
    QByteArray out;
    // Stops when the queue is empty or the SIM is full again; a message routed with +CNMI value 2
    // needs no slot.
    while (!m_pending.empty() && StoredCount() < int(m_sim.size())) {
        const QByteArray pdu = m_pending.front();
        m_pending.pop_front();
        out += Deliver(pdu);
    }
    return out;
}

QByteArray AtEngine::InjectSms(const IncomingSms &sms, bool *ok)
{
    // The concat reference is advanced only when the text took several PDUs, cycling 1 to 255: 7
    // gives 8 and 255 gives 1.
    const QList<QByteArray> pdus
        = SmsPdu::EncodeDeliver(sms, m_options.smsc, m_nextConcatReference);
    // ok is false when the encoder produced no PDU.
    if (ok)
        *ok = !pdus.isEmpty();
    if (pdus.size() > 1)
        m_nextConcatReference = m_nextConcatReference % 255 + 1;
    QByteArray out;
    for (const QByteArray &pdu : pdus) {
        // Once anything waits, later parts queue behind it even if a slot is free, so messages
        // arrive in order.
        if (!m_pending.empty())
            m_pending.push_back(pdu); // keep the order behind messages already waiting
        else
            out += Deliver(pdu);
    }
    return out;
}

QByteArray AtEngine::InjectCall(const QString &number)
{
    m_callActive = true;
    QByteArray out = Unsolicited("RING");
    // The caller number follows RING only while +CLIP is on.
    if (m_clip)
        out += Unsolicited("+CLIP: " + Quoted(number.toLatin1()) + ","
                           + QByteArray::number(TypeOfAddress(number)));
    return out;
}

// Stores directly, unread and without any indication, and returns the first part's index. If a
// part does not fit it returns 0, and the parts stored before it stay. The concat reference is not
// advanced here.
int AtEngine::StoreSms(const IncomingSms &sms)
{
    int first = 0;
    for (const QByteArray &pdu :
         SmsPdu::EncodeDeliver(sms, m_options.smsc, m_nextConcatReference)) {
        const int index = StoreReceived(pdu, 0);
        if (index == 0)
            return 0;
        if (first == 0)
            first = index;
    }
    return first;
}

// Fills every free slot with numbered messages, all with concat reference 0, and returns how many
// were stored; it stops early if encoding or storing fails.
int AtEngine::FillSim()
{
    int stored = 0;
    while (StoredCount() < int(m_sim.size())) {
        IncomingSms sms;
        sms.sender = QStringLiteral("+4520000000");
        sms.text = QStringLiteral("Stored message %1").arg(stored + 1);
        const QList<QByteArray> pdus = SmsPdu::EncodeDeliver(sms, m_options.smsc, 0);
        if (pdus.isEmpty() || StoreReceived(pdus.first(), 0) == 0)
            break;
        ++stored;
    }
    return stored;
}

} // namespace vexa::modemsim
