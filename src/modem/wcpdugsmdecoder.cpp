#include "wcpdugsmdecoder.h"

#include "platform/clock.h"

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

int CWcPDUGSMDecoder::Init(IDecoderOwner *owner)
{
    std::lock_guard lock(m_lock);
    m_owner = owner;
    m_confirmation = std::make_shared<CSendConfirmation>();
    m_unpacker.BuildGSMAlphabet();
    return 0;
}

void CWcPDUGSMDecoder::AppendData(const char *bytes)
{
    std::lock_guard lock(m_lock);
    m_stream += QString::fromLocal8Bit(bytes);
}

void CWcPDUGSMDecoder::Reset()
{
    std::lock_guard lock(m_lock);
    m_confirmation.reset();
}

std::shared_ptr<CSendConfirmation> CWcPDUGSMDecoder::SendConfirmation() const
{
    std::lock_guard lock(m_lock);
    return m_confirmation;
}

void CWcPDUGSMDecoder::Decode()
{
    std::lock_guard lock(m_lock);
    const std::optional<ModemResponse> response = TakeResponse(m_stream, m_variant.layout);
    if (!response)
        return;
    m_stream.remove(0, response->consumed);
    switch (response->kind) {
    case ModemResponse::Empty:
        break;
    case ModemResponse::Listed:
    case ModemResponse::Received:
        Deliver(response->pdu);
        break;
    case ModemResponse::Status:
        ParseStatusLine(response->line);
        break;
    }
}

void CWcPDUGSMDecoder::Deliver(const QString &pdu)
{
    SMS_RCV_ITEM item;
    m_unpacker.UnpackPDU(pdu, item.Message, item.Sender, item.ReceivedTime);
    item.AgentID = m_services.routeAgent ? m_services.routeAgent(item.Message) : -1;
    if (m_owner)
        m_owner->PutInBox(item);
}

void CWcPDUGSMDecoder::ParseStatusLine(const QString &line)
{
    if (line.isEmpty())
        return;
    if (OnSendResult(line) == 0 || OnSignal(line) == 0)
        return;
    if (m_variant.answersCalls)
        OnIncomingCall(line);
}

int CWcPDUGSMDecoder::OnSendResult(const QString &line)
{
    std::optional<CSendConfirmation::Verdict> verdict;
    if (ParseCmgs(line))
        verdict = CSendConfirmation::Confirmed;
    else if (ParseCmsError(line))
        verdict = CSendConfirmation::Refused;
    if (!verdict)
        return 1;
    if (m_confirmation)
        m_confirmation->Signal(*verdict);
    return 0;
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
