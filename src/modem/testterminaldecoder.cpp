/*
 * Cuts a probed port's text into lines and ties each line to the oldest query still awaiting its
 * final result. The receiver thread calls AppendData and Decode, and the probing thread calls
 * Expect before writing a command and WaitForAnswer after. One mutex guards all state, and one
 * condition variable wakes the waits. A reply line that fits its query stores the value and sets
 * that query's answer flag. A final result dequeues the query and, when no answer came, marks it
 * ended so its wait fails at once; Reset closes the decoder until Init.
 */
#include "testterminaldecoder.h"

#include "atreplies.h"

#include <algorithm>

namespace {

const QString Delimiter = QStringLiteral("\r\n");

} // namespace

void CTestTerminalDecoder::Init()
{
    std::lock_guard lock(m_lock);
    // Reopens a decoder closed by Reset and drops everything of the earlier probe: text, queued
    // queries, answers and values.
    m_closed = false;
    m_stream.clear();
    m_pending.clear();
    m_ended.clear();
    m_manufacturerAnswered = m_serialAnswered = m_imsiAnswered = m_formatAnswered = false;
    m_modelNameAnswered = m_pduModeAnswered = m_textModeAnswered = false;
    m_imsiTaken = false;
    m_model.clear();
    m_maker.clear();
    m_modelName.clear();
    m_imsi.clear();
    m_serialNo.clear();
}

void CTestTerminalDecoder::AppendData(const char *bytes, int count)
{
    std::lock_guard lock(m_lock);
    m_stream += QString::fromLatin1(bytes, count);
}

void CTestTerminalDecoder::Decode()
{
    // Every complete line, in order: a modem that reports its state several times a second says
    // more lines than one a pass, and a probe that took one line a pass fell further behind with
    // every pass until its answers came too late for their waits.
    std::lock_guard lock(m_lock);
    qsizetype start = 0;
    // For "OK\r\n\r\nAB", "OK" is parsed and the empty line skipped; start ends at 6, and "AB"
    // stays for the next pass.
    for (qsizetype end; (end = m_stream.indexOf(Delimiter, start)) >= 0;
         start = end + Delimiter.size()) {
        const QString line = m_stream.mid(start, end - start);
        if (!line.isEmpty())
            ParseLine(line);
    }
    m_stream.remove(0, start); // a partial line waits for the rest
}

void CTestTerminalDecoder::Reset()
{
    std::lock_guard lock(m_lock);
    m_closed = true;
    // With the queue emptied, later lines are nobody's reply until a new query is expected.
    m_pending.clear();
    m_changed.notify_all();
}

void CTestTerminalDecoder::Expect(Query query)
{
    std::lock_guard lock(m_lock);
    m_pending.push_back(query);
    // A query written again loses its earlier ended mark, so an old reply's end cannot fail the
    // new wait.
    m_ended.erase(std::remove(m_ended.begin(), m_ended.end(), query), m_ended.end());
}

bool &CTestTerminalDecoder::AnswerFlag(Query query)
{
    switch (query) {
    case Query::Manufacturer:
        return m_manufacturerAnswered;
    case Query::SerialNumber:
        return m_serialAnswered;
    case Query::IMSI:
        return m_imsiAnswered;
    case Query::MessageFormat:
        return m_formatAnswered;
    case Query::ModelName:
        return m_modelNameAnswered;
    case Query::PduMode:
        return m_pduModeAnswered;
    case Query::TextMode:
        return m_textModeAnswered;
    case Query::EchoOff:
        break;
    }
    // EchoOff's flag is never set, so a wait on it ends only through its reply's end, Reset or the
    // time-out.
    return m_echoOffAnswered;
}

bool CTestTerminalDecoder::WaitForAnswer(Query query, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    bool &answered = AnswerFlag(query);
    const auto ended
        = [&] { return std::find(m_ended.begin(), m_ended.end(), query) != m_ended.end(); };
    m_changed.wait_for(lock, timeout, [&] { return answered || ended() || m_closed; });
    // Reset wins even over an answer that came; an ended reply or a time-out leaves answered
    // false.
    if (m_closed || !answered)
        return false;
    answered = false; // the answer's signal is taken by this wait
    return true;
}

void CTestTerminalDecoder::ParseLine(const QString &line)
{
    // Modems answer in order, so a line belongs to the oldest query not yet ended.
    const std::optional<Query> replyOf
        = m_pending.empty() ? std::nullopt : std::optional<Query>(m_pending.front());
    if (const auto final = vexa::modem::ParseFinalResult(line)) {
        if (replyOf) {
            m_pending.pop_front();
            // A setting's answer is its OK.
            if ((*replyOf == Query::PduMode || *replyOf == Query::TextMode)
                && final->kind == vexa::modem::FinalResult::Ok)
                AnswerFlag(*replyOf) = true;
            // An ERROR, or an OK with no value taken, marks the query ended, so its wait returns
            // false without waiting for the time-out.
            if (!AnswerFlag(*replyOf))
                m_ended.push_back(*replyOf);
            m_changed.notify_all();
        }
        return;
    }
    if (!replyOf || vexa::modem::IsUnsolicited(line))
        return; // said before any query, after an answer, or on the modem's own: nobody's answer
    switch (*replyOf) {
    case Query::Manufacturer:
        // Only the first identity line of a reply counts; a maker text holding no known name
        // becomes both the maker and the model.
        if (m_model.isEmpty()) {
            if (const auto maker = IdentityIn(line)) {
                m_maker = *maker;
                m_model = MakerIn(line).value_or(*maker);
                m_manufacturerAnswered = true;
            }
        }
        break;
    case Query::ModelName:
        if (m_modelName.isEmpty()) {
            if (const auto model = IdentityIn(line)) {
                m_modelName = *model;
                m_modelNameAnswered = true;
            }
        }
        break;
    case Query::PduMode:
    case Query::TextMode:
        break;
    case Query::SerialNumber:
        if (m_serialNo.isEmpty()) {
            if (const auto serial = SerialNumberIn(line)) {
                m_serialNo = *serial;
                m_serialAnswered = true;
            }
        }
        break;
    case Query::IMSI:
        // Only a 15-digit line inside AT+CIMI's reply is taken, so a serial number of that form
        // under AT+CGSN stays out.
        if (!m_imsiTaken && IsIMSI(line)) {
            m_imsi = line;
            m_imsiTaken = true;
            m_imsiAnswered = true;
        }
        break;
    case Query::MessageFormat:
        // Any line holding +CMGF: answers the query; its value is not kept.
        if (line.contains(QLatin1String("+CMGF:")))
            m_formatAnswered = true;
        break;
    case Query::EchoOff:
        break;
    }
    // Every waiter rechecks its own flag, so one wake serves whichever query this line answered.
    m_changed.notify_all();
}

QString CTestTerminalDecoder::GetModel() const
{
    std::lock_guard lock(m_lock);
    return m_model;
}

QString CTestTerminalDecoder::GetMaker() const
{
    std::lock_guard lock(m_lock);
    return m_maker;
}

QString CTestTerminalDecoder::GetModelName() const
{
    std::lock_guard lock(m_lock);
    return m_modelName;
}

QString CTestTerminalDecoder::GetIMSI() const
{
    std::lock_guard lock(m_lock);
    return m_imsi;
}

QString CTestTerminalDecoder::GetSerialNo() const
{
    std::lock_guard lock(m_lock);
    return m_serialNo;
}

std::optional<QString> CTestTerminalDecoder::MakerIn(QStringView line)
{
    static const char *const Makers[]
        = {"WAVECOM MODEM", "iWOW", "Undefined", "WAVECOM WIRELESS CPU", "Sierra Wireless"};
    for (const char *maker : Makers)
        if (line.contains(QLatin1String(maker), Qt::CaseSensitive))
            return QString::fromLatin1(maker);
    return std::nullopt;
}

std::optional<QString> CTestTerminalDecoder::IdentityIn(QStringView line)
{
    QStringView text = line.trimmed();
    if (text.startsWith(QLatin1String("AT"), Qt::CaseInsensitive))
        return std::nullopt; // the echo of a command
    // For +CGMM: "M1 ", the prefix, the quotes and the spaces go, leaving M1.
    for (const char *prefix : {"+CGMI:", "+CGMM:", "+GMI:", "+GMM:"})
        if (text.startsWith(QLatin1String(prefix))) {
            text = text.mid(qsizetype(qstrlen(prefix))).trimmed();
            break;
        }
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2).trimmed();
    // After a known prefix is dropped, a line still opening with +, ^, * or # counts as a report;
    // for example, ^RSSI: 3 gives nothing.
    if (text.isEmpty() || QStringLiteral("+^*#").contains(text.front()))
        return std::nullopt;
    return text.toString();
}

bool CTestTerminalDecoder::IsIMSI(QStringView line)
{
    // Nothing is trimmed, so a space, or 14 or 16 digits, fails.
    return line.size() == 15
           && std::all_of(line.begin(), line.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

std::optional<QString> CTestTerminalDecoder::SerialNumberIn(QStringView line)
{
    QStringView text = line.trimmed();
    if (text.startsWith(QLatin1String("AT"), Qt::CaseInsensitive))
        return std::nullopt; // the echo of a command
    if (text.startsWith(QLatin1String("+CGSN:")))
        text = text.mid(6).trimmed();
    // Unlike IdentityIn, this does not trim the text inside the quotes again.
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    if (text.isEmpty())
        return std::nullopt;
    return text.toString();
}
