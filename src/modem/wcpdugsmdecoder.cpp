/*
 * Keeps the bytes the port reader delivers as a character stream and, on each Decode, takes
 * complete responses off its front with the text-mode or PDU reader that the variant selects, then
 * acts on each one in turn. Received messages go to the owner with a key that identifies them and
 * where they were read, and calls and +CMTI: notices go to the owner too. Final results, answer
 * lines and the send prompt go to the command channel, and +CSQ: sets the signal. One mutex
 * serialises Init, Reset, AppendData and Decode.
 */
#include "wcpdugsmdecoder.h"

#include "core/debugtool.h"
#include "platform/clock.h"
#include "textmodereplies.h"

using namespace vexa::modem;

CWcPDUGSMDecoder::CWcPDUGSMDecoder(const GSMTerminalServices &services, DecoderVariant variant)
    : m_services(services), m_variant(variant), m_unpacker(
                                                    [&services](int level, const QString &text) {
                                                        if (services.log)
                                                            services.log(level, text);
                                                    },
                                                    variant.detailedLog)
{
}

int CWcPDUGSMDecoder::Init(IDecoderOwner *owner, CAtChannel *channel, const QString &model)
{
    std::lock_guard lock(m_lock);
    m_owner = owner;
    m_channel = channel;
    // Only when a model is configured: a name equal to it with case ignored (e.g. "abc" against
    // "ABC") expects an empty line before a +CMT: PDU, and any other name turns that off.
    if (!m_variant.blankLineModel.isEmpty())
        m_variant.layout.blankLineBeforeCmtPdu
            = model.compare(m_variant.blankLineModel, Qt::CaseInsensitive) == 0;
    m_unpacker.BuildGSMAlphabet();
    return 0;
}

void CWcPDUGSMDecoder::AppendData(const char *bytes, int count)
{
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Text mode keeps every byte but NUL. PDU mode keeps 0x20 to 0xFF except DEL, and of the
        // bytes below 0x20 only CR and LF, so for example 0x1A is dropped there but kept in text
        // mode.
        if (m_variant.textMode ? byte != 0
            : byte >= 0x20     ? byte != 0x7F
                               : byte == '\r' || byte == '\n')
            text += QChar(byte); // one byte one character: a read may end inside any sequence
    }
    // The conversion runs before the lock is taken, so the lock is held only for the append.
    std::lock_guard lock(m_lock);
    m_stream += text;
}

void CWcPDUGSMDecoder::Reset()
{
    std::lock_guard lock(m_lock);
    m_channel = nullptr;
}

int CWcPDUGSMDecoder::Decode()
{
    std::lock_guard lock(m_lock);
    int consumed = 0;
    // The offset of the first character not yet consumed, so each take sees only what follows the
    // responses already taken.
    qsizetype start = 0;
    // Taken from the front one after another; the stream is cut once, after the last.
    const auto take = [this](QStringView stream) {
        // Read on every take, so a SetKeepsMessages from another thread counts from the next
        // response on.
        return m_variant.textMode ? TakeTextResponse(stream, m_keepsMessages.load())
                                  : TakeResponse(stream, m_variant.layout);
    };
    // The loop stops at the first response that is not complete, which stays in the stream for the
    // next Decode.
    while (const std::optional<ModemResponse> response = take(QStringView(m_stream).mid(start))) {
        start += response->consumed;
        ++consumed;
        // Act runs with m_lock held, so the owner and channel calls it makes must not re-enter
        // this decoder's locked methods.
        Act(*response);
    }
    m_stream.remove(0, start);
    return consumed;
}

void CWcPDUGSMDecoder::Act(const ModemResponse &response)
{
    switch (response.kind) {
    case ModemResponse::Empty:
        break;
    case ModemResponse::Prompt:
        if (m_channel)
            m_channel->OnPrompt();
        break;
    case ModemResponse::Listed:
    case ModemResponse::ReadBack:
        // The header belongs to the listing or read command's answer.
        if (m_channel)
            m_channel->OnLine(response.line);
        // After the channel has its line, listed and read-back messages are delivered like routed
        // ones.
        [[fallthrough]];
    case ModemResponse::Received: {
        ReceivedFrom from;
        if (response.kind == ModemResponse::ReadBack)
            from.kind = ReceivedFrom::ReadBack;
        if (response.kind == ModemResponse::Listed) {
            // "+CMGL: <index>,...": where the message lies, so it can be deleted once recorded.
            from.kind = ReceivedFrom::Listed;
            // For "+CMGL: 3,\"REC UNREAD\",..." the first field after the colon is " 3", giving
            // index 3. A field that does not parse gives 0.
            const QString rest = response.line.mid(response.line.indexOf(u':') + 1);
            from.index = rest.section(u',', 0, 0).trimmed().toInt();
        }
        if (m_variant.textMode)
            DeliverText(response, from);
        else
            Deliver(response.pdu, response.line, from);
        break;
    }
    case ModemResponse::Status:
        ParseStatusLine(response.line);
        break;
    }
}

void CWcPDUGSMDecoder::DeliverText(const ModemResponse &response, ReceivedFrom from)
{
    // A listed message that was read before is part of the listing, not news.
    if (!response.deliver)
        return;
    SMS_RCV_ITEM item;
    item.Message = response.text;
    // The key is built from the sender as read, so it does not change with plusPrefix. The time is
    // the moment of receipt: the header's stamp goes only into the key.
    item.Sender = ReceivedSender(response.sender, m_variant.plusPrefix);
    item.ReceivedTime = vexa::platform::Clock::Now();
    item.AgentID = m_services.routeAgent ? m_services.routeAgent(item.Message) : -1;
    if (m_owner)
        m_owner->PutReceived(
            item, ReceivedKeyOfText(response.sender, response.stamp, response.text), from);
}

void CWcPDUGSMDecoder::Deliver(const QString &pdu, const QString &header, ReceivedFrom from)
{
    SMS_RCV_ITEM item;
    // The message, sender and time all come from the PDU.
    m_unpacker.UnpackPDU(pdu, item.Message, item.Sender, item.ReceivedTime);
    if (item.Sender.isEmpty()) {
        // An emptied record or a damaged PDU: nobody to hand it to, nobody to answer.
        if (m_services.log)
            m_services.log(CDebugTool::Attention,
                           QStringLiteral("Received entry skipped, it does not decode: %1 %2")
                               .arg(header, pdu));
        return;
    }
    item.AgentID = m_services.routeAgent ? m_services.routeAgent(item.Message) : -1;
    if (m_owner)
        m_owner->PutReceived(item, ReceivedKeyOf(pdu, item.Sender), from);
}

void CWcPDUGSMDecoder::ParseStatusLine(const QString &line)
{
    // Empty lines are ignored.
    if (line.isEmpty())
        return;
    // Final results are tested first, then unsolicited lines, and only what is neither goes to the
    // channel as part of an answer.
    if (const std::optional<FinalResult> final = ParseFinalResult(line)) {
        if (m_channel)
            m_channel->OnFinal(*final, line);
        return;
    }
    if (IsUnsolicited(line)) {
        if (const std::optional<StoredMessage> stored = ParseCmti(line)) {
            if (m_owner)
                m_owner->OnStoredMessage(*stored);
        } else if (m_variant.answersCalls) {
            OnIncomingCall(line);
        }
        return;
    }
    // Part of the answer to the command waiting: +CMGS:, +CSQ:, echoes and the rest.
    OnSignal(line);
    if (m_channel)
        m_channel->OnLine(line);
}

int CWcPDUGSMDecoder::OnSignal(const QString &line)
{
    const std::optional<int> rssi = ParseCsq(line);
    if (!rssi)
        return 1;
    m_signal = *rssi;
    return 0;
}

int CWcPDUGSMDecoder::OnIncomingCall(const QString &line)
{
    const std::optional<QString> caller = ParseClip(line);
    if (!caller)
        return 1;
    // The hang-up is asked for before the call is recorded.
    if (m_owner)
        m_owner->HangUp();
    SMS_RCV_ITEM item;
    item.Message = QString("Incoming call from %1").arg(*caller);
    item.Sender = "Incoming Call";
    item.ReceivedTime = vexa::platform::Clock::Now();
    item.AgentID = -1;
    if (m_owner)
        m_owner->PutInBox(item);
    if (m_services.replyToCaller)
        m_services.replyToCaller(*caller);
    return 0;
}
