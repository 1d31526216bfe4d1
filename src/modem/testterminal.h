#pragma once

#include "platform/serialcomm.h"
#include "platform/stopevent.h"
#include "testterminaldecoder.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <thread>

// The pauses and waits of a probe. The defaults are the reference modem's; tests shorten them.
struct ProbeTimings
{
    // The receiver's polling interval and the unit of every reply wait.
    std::chrono::milliseconds period{100};
    std::chrono::milliseconds afterOpen{500};    // before ATE0
    std::chrono::milliseconds afterEchoOff{800}; // after ATE0
    int manufacturerWait = 35;                   // periods for AT+CGMI
    int serialNumberWait = 50;                   // periods for AT+CGSN
    int imsiWait = 10;                           // periods for AT+CIMI
    int messageFormatWait = 15;                  // periods for AT+CMGF?
    int modelNameWait = 10;                      // periods for AT+CGMM
    int smsModeWait = 15;                        // periods for AT+CMGF=0 and AT+CMGF=1
};

// Asks one serial port whether a GSM modem answers there: its maker (AT+CGMI), its model
// (AT+CGMM), its serial number (AT+CGSN), the IMSI of its SIM (AT+CIMI) and whether it takes the
// SMS commands in PDU mode (AT+CMGF=0) and in text mode (AT+CMGF=1). A receiver thread of its own reads
// the port every period and feeds the decoder; the queries wait for their answers. The
// destructor stops and joins the receiver before anything it uses goes.
class CTestTerminal
{
public:
    using LogFunction = std::function<void(int level, const QString &text)>;

    // Without a log function, lines go to the resource handler's debug log.
    explicit CTestTerminal(ProbeTimings timings = {}, LogFunction log = {});
    virtual ~CTestTerminal();
    CTestTerminal(const CTestTerminal &) = delete;
    CTestTerminal &operator=(const CTestTerminal &) = delete;

    // Opens the device (port is its COM number, for the log), starts the receiver and switches
    // the modem's echo off. A device that does not open makes every query fail.
    void Open(int port, const QString &device, int baud, quint8 dataBits, quint8 stopBits,
              quint8 parity);
    // Each sends its query and waits for the answer: 1 when it came, else 0.
    int SendCGMI();
    int SendCGSN();
    int SendCIMI();
    int SendCMGFQuery();
    int SendCGMM();
    // 1 when the modem accepted the mode, else 0.
    int SendPduMode();
    int SendTextMode();
    // From any thread: the probe gives up at once; every wait ends and fails.
    void Cancel();
    bool IsCancelled() const { return m_cancel.IsSet(); }

    const CTestTerminalDecoder &Decoder() const { return m_decoder; }

    static const QByteArray EchoOff, Manufacturer, SerialNumber, IMSI, MessageFormat, ModelName,
        PduMode, TextMode;

private:
    int Query(const QByteArray &command, CTestTerminalDecoder::Query query, int periods);
    void ReadPort();
    void Log(int level, const QString &text) const;

    ProbeTimings m_timings;
    LogFunction m_log;
    vexa::platform::CSerialComm m_port;
    vexa::platform::StopEvent m_stop;   // ends the receiver
    vexa::platform::StopEvent m_cancel; // ends the pauses
    QByteArray m_buffer;
    CTestTerminalDecoder m_decoder;
    int m_portNumber = 0;
    std::thread m_receiver;
};
