#pragma once

#include <QString>
#include <QStringView>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// Reads what a probed port answers: the text is cut into lines, every complete line at each
// receiver pass, and each line is taken only as part of the reply of the query it answers. Modems
// answer in order, so the queries written wait in a queue and each final result (OK, ERROR, +CME
// ERROR: ...) ends the reply of the oldest: the modem's serial number (AT+CGSN), a 15-digit line
// like the SIM's IMSI, is never taken for the IMSI. Lines a modem says on its own (RING, "^RSSI:",
// "+QIND:", "*EMRDY:") are nobody's answer.
class CTestTerminalDecoder
{
public:
    enum class Query
    {
        EchoOff,       // ATE0: nothing is taken from its reply
        Manufacturer,  // AT+CGMI
        SerialNumber,  // AT+CGSN
        IMSI,          // AT+CIMI
        MessageFormat, // AT+CMGF?
        ModelName,     // AT+CGMM
        PduMode,       // AT+CMGF=0: answered when accepted (OK)
        TextMode       // AT+CMGF=1: answered when accepted (OK)
    };

    virtual ~CTestTerminalDecoder() = default;

    // Ready for a new probe: no answers, no queries, no text.
    void Init();
    // Bytes read from the port (8-bit text).
    void AppendData(const char *bytes, int count);
    // Parses every complete line of the text, in order; a partial line waits for the rest.
    void Decode();
    // Ends every wait at once, and makes every later one fail until the next Init.
    void Reset();

    // A query was written: the lines up to its final result are its reply.
    void Expect(Query query);
    // Waits until the query's answer came (true), or its reply ended without one, the time ran
    // out or Reset was called (false). Each answer is waited for successfully once.
    bool WaitForAnswer(Query query, std::chrono::milliseconds timeout);

    // The family name of the maker: one of the known makers' names when the answer held one,
    // else the maker's own text.
    QString GetModel() const;
    QString GetMaker() const;     // the answer to AT+CGMI as the modem gave it
    QString GetModelName() const; // the answer to AT+CGMM
    QString GetIMSI() const;
    QString GetSerialNo() const;

    // The maker names of the known families in a reply to AT+CGMI, tried in this order (case
    // counts): the first one the line holds, else nothing.
    static std::optional<QString> MakerIn(QStringView line);
    // The text an identification line gives (AT+CGMI, AT+CGMM): the line without a "+CGMI:" or
    // "+CGMM:" prefix or quotes; nothing for an empty line, an echo of a command, or another
    // line that starts like a report ('+', '^', '*', '#').
    static std::optional<QString> IdentityIn(QStringView line);
    // Exactly 15 decimal digits.
    static bool IsIMSI(QStringView line);
    // The serial number a reply line to AT+CGSN gives: the line without a "+CGSN:" prefix or
    // quotes; nothing for an empty line or an echo of a command.
    static std::optional<QString> SerialNumberIn(QStringView line);

private:
    void ParseLine(const QString &line);
    // Under m_lock.
    bool &AnswerFlag(Query query);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QString m_stream;
    std::deque<Query> m_pending; // written, their final result not yet read
    bool m_closed = false;       // Reset: every wait fails until the next Init
    bool m_manufacturerAnswered = false;
    bool m_serialAnswered = false;
    bool m_imsiAnswered = false;
    bool m_formatAnswered = false;
    bool m_modelNameAnswered = false;
    bool m_pduModeAnswered = false;
    bool m_textModeAnswered = false;
    bool m_echoOffAnswered = false; // never set: ATE0 has no answer to wait for
    std::deque<Query> m_ended;      // queries whose reply ended without their answer
    bool m_imsiTaken = false;
    QString m_model;
    QString m_maker;
    QString m_modelName;
    QString m_imsi;
    QString m_serialNo;
};
