#pragma once

#include "smsrecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace vexa::modemsim {

// A 15-digit IMEI (a valid check digit) that no other simulator of this process or of another
// process running now has: several modems started with default options are told apart by it, as
// real ones are.
QByteArray DistinctImei();

struct ModemOptions
{
    QByteArray manufacturer = "WAVECOM MODEM"; // the +CGMI text the probe matches on
    QByteArray model = "MULTIBAND  900E  1800";
    QByteArray revision = "R7.46.0";
    QByteArray imei = DistinctImei(); // the AT+CGSN answer
    QByteArray imsi = "240071234567890";
    QString smsc = QStringLiteral("+4591000000");
    int capacity = 30; // SIM message slots
    int signal = 17;   // rssi answered to +CSQ
    // iWOW modems put an empty line between a +CMT: header and its PDU.
    bool blankLineBeforeCmtPdu = false;
    // Without a SIM the modem answers AT+CIMI and AT+CPIN? with +CME ERROR: 10.
    bool simInserted = true;
    // AT+CMEE as the modem powers on: 0 reports equipment errors as plain ERROR, 1 and 2 as
    // +CME ERROR: <code> (many modems ship with 1).
    int cmee = 0;
    // The simulator's device is reached through a symlink at this path (when not empty), as a
    // USB modem is through /dev/serial/by-id; it moves to a new pseudo-terminal on a replug.
    QString linkPath;
    // A modem that refuses PDU mode: AT+CMGF=0 is answered ERROR and it starts in text mode.
    bool pduMode = true;
    // A device that answers AT and the identification commands but no SMS command: every one is
    // answered ERROR.
    bool smsCommands = true;
};

// The command interpreter of a GSM modem (ITU-T V.250 with the SMS commands of 3GPP TS 27.005 and
// the identification, call and signal commands of TS 27.007), without any I/O: bytes from the
// terminal go in, the modem's bytes come out. Not thread-safe; its owner serialises the calls.
class AtEngine
{
public:
    explicit AtEngine(ModemOptions options = {});

    // One piece of what the modem says, with the command that made it say it, so a simulator can
    // time answers apart from echoes, prompts and unsolicited reports.
    struct Piece
    {
        enum Kind
        {
            Echo,
            Prompt,     // "> " of a send
            Answer,     // a command's information text and final result
            Unsolicited // reports of the modem's own, interjections
        };
        Kind kind = Answer;
        QByteArray command; // the command line a prompt or answer belongs to
        QByteArray bytes;
    };

    // Interprets the bytes the terminal sent; returns what the modem answers (echo included).
    QByteArray Feed(const QByteArray &bytes);
    // The same, in pieces in the order the modem says them.
    QList<Piece> FeedPieces(const QByteArray &bytes);

    // An SMS from the network: routed to the terminal or stored on the SIM as +CNMI says, or
    // held back while the SIM is full. Returns the unsolicited output; false in ok when the text
    // cannot be encoded.
    QByteArray InjectSms(const IncomingSms &sms, bool *ok = nullptr);
    // An incoming call: RING, and +CLIP when the terminal asked for the caller's number.
    QByteArray InjectCall(const QString &number);
    // Fills every free SIM slot with an unread message; returns how many were stored.
    int FillSim();
    // Stores an SMS on the SIM as unread without telling the terminal; the first slot it took,
    // 0 when it does not fit or cannot be encoded.
    int StoreSms(const IncomingSms &sms);
    // Refuse every send with +CMS ERROR: code (0 accepts again).
    void SetRefuseSend(int cmsError)
    {
        SetSendRefusal(cmsError ? "+CMS ERROR: " + QByteArray::number(cmsError) : QByteArray());
    }
    // Answer sends with this final result line ("ERROR", "+CME ERROR: 10", "+CMS ERROR: 38")
    // instead of +CMGS:, the next `count` sends or every one (count -1), once `acceptFirst` more
    // sends have been taken; an empty line accepts.
    void SetSendRefusal(const QByteArray &finalLine, int count = -1, int acceptFirst = 0)
    {
        m_sendRefusal = finalLine;
        m_refusalsLeft = finalLine.isEmpty() ? 0 : count;
        m_acceptFirst = acceptFirst;
    }
    // Commands that begin with one of the prefixes ("AT+CGSN", case ignored) get no answer at
    // all, as from a modem that does not know them and stays silent.
    void SetDeafTo(const QList<QByteArray> &commandPrefixes);
    // Send command lines (AT+CMGS=...) answered with +CMS ERROR: code in place of the "> " prompt,
    // the next `count` (-1 every one); 0 prompts again.
    void SetPromptRefusal(int cmsError, int count = -1)
    {
        m_promptRefusal = cmsError;
        m_promptRefusalsLeft = cmsError ? count : 0;
    }
    // Deletions (AT+CMGD) answered with +CMS ERROR: code, stored messages kept; 0 accepts again.
    void SetRefuseDelete(int cmsError) { m_deleteRefusal = cmsError; }
    // Bytes said once, at the next send: before its "> " prompt, or after its body and before
    // its answer.
    void InterjectBeforePrompt(const QByteArray &bytes) { m_beforePrompt += bytes; }
    void InterjectAfterBody(const QByteArray &bytes) { m_afterBody += bytes; }
    // A routed (+CMT) message also stays on the SIM, unread, as some modems keep one.
    void SetStoreRoutedCopies(bool store) { m_storeRoutedCopies = store; }
    // A modem that can only route new messages: AT+CNMI with mt 1 (store and tell) is refused
    // with +CMS ERROR: 303.
    void SetRouteOnly(bool routeOnly) { m_routeOnly = routeOnly; }
    // Settings as after power-on (a replugged modem); the SIM's messages and the records stay.
    void PowerCycle()
    {
        ResetSettings();
        m_line.clear();
        m_inBody = false;
        m_body.clear();
        m_afterResult.clear();
    }

    const ModemOptions &Options() const { return m_options; }
    const QList<SentSms> &Sent() const { return m_sent; }
    const QList<QByteArray> &CommandLines() const { return m_commandLines; }
    int StoredCount() const;
    int PendingCount() const { return int(m_pending.size()); }
    bool CallActive() const { return m_callActive; }

private:
    enum class Final
    {
        Ok,
        Error,
        CmsError,
        CmeError,
        Prompt
    };
    struct Outcome
    {
        QByteArray info; // information text, lines separated by CR LF
        Final final = Final::Ok;
        int code = 0;
    };
    struct Argument
    {
        QByteArray text;
        bool quoted = false;
    };
    enum class Form
    {
        Exec,
        Set,
        Read,
        Test
    };
    using Handler = std::function<Outcome(Form, const QList<Argument> &)>;

    struct Stored
    {
        int status = 0; // 0 REC UNREAD, 1 REC READ, 2 STO UNSENT, 3 STO SENT
        QByteArray pdu;
        DecodedPdu decoded;
    };

    void RegisterCommands();
    void ResetSettings();
    void ExecuteLine(const QByteArray &line);
    Outcome ExecuteBasic(char command, int value, bool hasValue);
    void FinishBody(bool cancelled);
    void Put(Piece::Kind kind, const QByteArray &command, const QByteArray &bytes);
    QByteArray Frame(const Outcome &outcome) const;
    QByteArray Unsolicited(const QByteArray &text) const;

    Outcome ListMessages(Form form, const QList<Argument> &args);
    Outcome ReadMessage(Form form, const QList<Argument> &args);
    Outcome DeleteMessages(Form form, const QList<Argument> &args);
    Outcome StartSend(Form form, const QList<Argument> &args);
    Outcome SelectStorage(Form form, const QList<Argument> &args);
    Outcome NewMessageIndications(Form form, const QList<Argument> &args);
    QByteArray SendPdu(const QByteArray &body);
    QByteArray SendText(const QByteArray &body);
    // Records the send and answers +CMGS: <mr>, or the error it was refused with.
    QByteArray Complete(SentSms sent);

    QByteArray Deliver(const QByteArray &pdu);
    int StoreReceived(const QByteArray &pdu, int status);
    QByteArray DeliverPending();
    QByteArray MessageHeader(int index, const Stored &message, bool listing) const;
    QByteArray TextData(const DecodedPdu &message) const;
    QString DecodeBodyText(const QByteArray &body, Coding coding) const;
    QByteArray StorageCounts() const;

    ModemOptions m_options;
    std::map<QByteArray, Handler> m_commands;

    // Settings (ATZ restores them).
    bool m_echo = true;
    bool m_verbose = true;
    int m_cmee = 0;
    int m_cmgf = 0;
    int m_cnmi[5] = {0, 0, 0, 0, 0};
    bool m_clip = false;
    QByteArray m_cscs = "IRA";
    bool m_csdh = false;
    int m_csmp[4] = {17, 167, 0, 0};
    int m_cgsms = 1;
    int m_cfun = 1;
    QString m_smsc;

    // Input state.
    QByteArray m_line;
    bool m_inBody = false;
    QByteArray m_body;
    int m_bodyLength = 0; // PDU mode: the declared TPDU length
    QString m_bodyNumber; // text mode: the destination

    std::vector<std::optional<Stored>> m_sim;
    std::deque<QByteArray> m_pending; // PDUs waiting for a free slot
    QByteArray m_afterResult;         // unsolicited output that follows the current result
    QList<SentSms> m_sent;
    QList<QByteArray> m_commandLines;
    int m_nextReference = 0;
    int m_nextConcatReference = 1;
    QByteArray m_sendRefusal;
    int m_refusalsLeft = 0;
    int m_acceptFirst = 0;
    QByteArray m_beforePrompt;
    QByteArray m_afterBody;
    bool m_storeRoutedCopies = false;
    bool m_routeOnly = false;
    QByteArray m_bodyCommand; // the AT+CMGS line whose body is being typed
    QList<Piece> m_pieces;    // output of the current FeedPieces
    bool m_callActive = false;
    QList<QByteArray> m_deafTo; // upper-case command prefixes
    int m_deleteRefusal = 0;
    int m_promptRefusal = 0;
    int m_promptRefusalsLeft = 0;
};

} // namespace vexa::modemsim
