/*
 * Probes one serial port for a GSM modem with AT queries. Open starts a receiver thread that reads
 * the port each period and feeds the decoder, then turns echo off. Each query is queued with the
 * decoder before its command is written, and it waits for the query's count of periods. Cancel
 * ends every pause and wait at once.
 */
#include "testterminal.h"

#include "core/debugtool.h"
#include "core/resourcehandler.h"

namespace {

// The receive buffer's size, which is the most bytes one ReadData call is offered per pass.
constexpr int ReadSize = 1000;

// What came from the port as one log line: control characters other than CR and LF by their
// code.
QString Shown(const char *bytes, int count)
{
    QString shown;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Byte 0x07 is logged as <07>; CR and LF stay as they are, so the log keeps the modem's
        // line breaks.
        shown += byte < 0x20 && byte != '\r' && byte != '\n'
                     ? QStringLiteral("<%1>").arg(byte, 2, 16, QLatin1Char('0'))
                     : QString(QChar(byte));
    }
    return shown;
}

} // namespace

const QByteArray CTestTerminal::EchoOff = "ATE0\r";
const QByteArray CTestTerminal::Manufacturer = "AT+CGMI\r";
const QByteArray CTestTerminal::SerialNumber = "AT+CGSN\r";
const QByteArray CTestTerminal::IMSI = "AT+CIMI\r";
const QByteArray CTestTerminal::MessageFormat = "AT+CMGF?\r";
const QByteArray CTestTerminal::ModelName = "AT+CGMM\r";
const QByteArray CTestTerminal::PduMode = "AT+CMGF=0\r";
const QByteArray CTestTerminal::TextMode = "AT+CMGF=1\r";

CTestTerminal::CTestTerminal(ProbeTimings timings, LogFunction log)
    : m_timings(timings), m_log(std::move(log))
{
}

CTestTerminal::~CTestTerminal()
{
    // Stop and cancel come first so that the receiver's pause and any query's wait end; the port
    // closes only after the receiver is joined, so no read runs on a closed port.
    m_stop.Set();
    Cancel();
    if (m_receiver.joinable())
        m_receiver.join();
    m_port.Close();
}

void CTestTerminal::Open(int port, const QString &device, int baud, quint8 dataBits,
                         quint8 stopBits, quint8 parity)
{
    m_port.OpenDevice(device, baud, dataBits, stopBits, parity);
    m_portNumber = port;
    // Init reopens a closed decoder, so a cancel already given is applied again on the next line.
    m_decoder.Init();
    if (m_cancel.IsSet())
        m_decoder.Reset(); // cancelled before it opened: its queries fail at once
    m_buffer = QByteArray(ReadSize, '\0');
    m_receiver = std::thread([this] {
        Log(CDebugTool::Routine, QStringLiteral("Test Terminal Receiver thread running..."));
        // The first read comes at once, then one per period until the stop event is set.
        do {
            ReadPort();
        } while (!m_stop.Wait(m_timings.period));
    });
    if (m_cancel.Wait(m_timings.afterOpen))
        return;
    // ATE0 is queued before it is written, so its final result ends its own reply and not the next
    // query's.
    m_decoder.Expect(CTestTerminalDecoder::Query::EchoOff);
    m_port.SendData(EchoOff.constData(), int(EchoOff.size()));
    m_cancel.Wait(m_timings.afterEchoOff);
}

int CTestTerminal::SendCGMI()
{
    return Query(Manufacturer, CTestTerminalDecoder::Query::Manufacturer,
                 m_timings.manufacturerWait);
}

int CTestTerminal::SendCGSN()
{
    return Query(SerialNumber, CTestTerminalDecoder::Query::SerialNumber,
                 m_timings.serialNumberWait);
}

int CTestTerminal::SendCIMI()
{
    return Query(IMSI, CTestTerminalDecoder::Query::IMSI, m_timings.imsiWait);
}

int CTestTerminal::SendCMGFQuery()
{
    return Query(MessageFormat, CTestTerminalDecoder::Query::MessageFormat,
                 m_timings.messageFormatWait);
}

int CTestTerminal::SendCGMM()
{
    return Query(ModelName, CTestTerminalDecoder::Query::ModelName, m_timings.modelNameWait);
}

int CTestTerminal::SendPduMode()
{
    return Query(PduMode, CTestTerminalDecoder::Query::PduMode, m_timings.smsModeWait);
}

int CTestTerminal::SendTextMode()
{
    return Query(TextMode, CTestTerminalDecoder::Query::TextMode, m_timings.smsModeWait);
}

void CTestTerminal::Cancel()
{
    m_cancel.Set();
    m_decoder.Reset();
}

int CTestTerminal::Query(const QByteArray &command, CTestTerminalDecoder::Query query, int periods)
{
    if (m_cancel.IsSet())
        return 0; // nothing more is written to a probe given up on
    // The query is queued before the write, so an answer the receiver decodes at once is already
    // matched to it.
    m_decoder.Expect(query);
    m_port.SendData(command.constData(), int(command.size()));
    Log(CDebugTool::Routine,
        QStringLiteral("Sending command %1").arg(QString::fromLatin1(command.chopped(1))));
    // With the defaults, AT+CGMI waits 100 ms times 35, which is 3.5 s.
    return m_decoder.WaitForAnswer(query, m_timings.period * periods) ? 1 : 0;
}

void CTestTerminal::ReadPort()
{
    m_buffer.fill('\0');
    const int count = m_port.ReadData(m_buffer.data(), ulong(m_buffer.size()));
    if (count > 0) {
        Log(CDebugTool::Routine, QStringLiteral("Receiving command %1 from port %2")
                                     .arg(Shown(m_buffer.constData(), count))
                                     .arg(m_portNumber));
        m_decoder.AppendData(m_buffer.constData(), count);
    }
    m_decoder.Decode();
}

void CTestTerminal::Log(int level, const QString &text) const
{
    if (m_log)
        m_log(level, text);
    else
        CResourceHandler::GetInstance()->Log(level, text);
}
