#pragma once

#include "eim/gsmterminalinfo.h"
#include "modemcandidates.h"
#include "modemdetector.h"
#include "platform/stopevent.h"
#include "testterminal.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Where the detection learns which serial devices are present. Tests give their own list, so
// they never probe the machine's ports.
struct DetectionSources
{
    std::function<QStringList()> devices;                     // default: the machine's (sysfs)
    QString byIdFolder = QStringLiteral("/dev/serial/by-id"); // stable names of USB devices
};

// How one probe ended.
struct ProbeReport
{
    int comPort = 0;
    QString device;
    int code = 0;          // CModemDetection::Code
    CGSMTerminalInfo info; // filled for a modem
};

// What a window (or nothing) shows of a detection while it runs. Calls come from the probe
// threads; none may wait for the user-interface thread.
class IDetectionProgress
{
public:
    virtual ~IDetectionProgress() = default;
    // The devices that opened are known; one probe per device starts now.
    virtual void OnPortsOpened(const std::vector<int> &ports) = 0;
    // A device another program holds: it is not probed. Called before OnPortsOpened.
    virtual void OnPortBusy(int /*comPort*/, const QString & /*device*/) {}
    virtual void OnProbeEnded(const ProbeReport &report) = 0;
    // Every probe has ended: the detection is complete.
    virtual void OnDetectionEnded(int detected) = 0;
};

// The modem detection: the devices of EIM.ini [SerialPorts] and the serial devices present, each
// once; those that open are probed all at once, one thread each, with the EIM.ini [GSMTerminal]
// serial settings; one that another program holds is reported busy by its name and left alone. A
// port answering AT+CGMI (any maker), AT+CGSN and one of AT+CMGF=0 and AT+CMGF=1 is a modem; its
// record holds the COM port, the IMSI (empty without a SIM), the serial number, the maker, the
// model and the SMS modes it took. Ports that give one IMEI are one modem (a USB modem offers
// several): it is kept once, on the lowest COM port, and the others are logged as skipped. A
// modem on a device that had no COM number gets one, written to [SerialPorts] (with the device's
// /dev/serial/by-id name where it has one). Cancel stops every probe and joins them.
class CModemDetection : public IModemDetector
{
public:
    enum Code
    {
        Modem = 1,
        NoKnownMaker = 2,   // no answer to AT+CGMI naming a maker
        NoSerialNumber = 3, // AT+CGMI answered, AT+CGSN not
        NoSmsCommands = 4   // neither AT+CMGF=0 nor AT+CMGF=1 accepted: no SMS modem
    };
    using LogFunction = CTestTerminal::LogFunction;

    explicit CModemDetection(DetectionSources sources = {}, ProbeTimings timings = {},
                             LogFunction log = {});
    ~CModemDetection() override; // cancels and joins whatever still runs
    CModemDetection(const CModemDetection &) = delete;
    CModemDetection &operator=(const CModemDetection &) = delete;

    // Finds the candidates, opens and closes each, and starts one probe thread per device that
    // opened; returns at once. Progress (optional) must outlive the detection's threads.
    void Start(const QString &eimFileName, IDetectionProgress *progress = nullptr);
    // From any thread: every probe gives up, every thread is joined; the detection is then not
    // complete.
    void Cancel();
    // Until every probe has ended or the detection was cancelled; true when it is complete.
    bool WaitUntilEnded();
    bool IsCompleted() const;
    // The modems found, in the order their probes ended, each modem once.
    std::vector<CGSMTerminalInfo> DetectedTerminals() const;
    // The ports left out as another port of the same modem: port to the port kept.
    std::map<int, int> SkippedPorts() const;

    // Start, then wait.
    bool Detect(const QString &eimFileName, std::vector<CGSMTerminalInfo> &found) override;

private:
    void Worker();
    ProbeReport DetectTerminalOnPort(const ModemCandidate &candidate);
    void Log(int level, const QString &text) const;
    // The modems on devices without a number keep their new number in [SerialPorts].
    void WriteNewPorts();
    // Keeps each IMEI once, on its lowest COM port; logs the others as skipped.
    void DropSecondPorts();
    void End(bool completed);
    void JoinWorkers();

    DetectionSources m_sources;
    ProbeTimings m_timings;
    LogFunction m_log;
    IDetectionProgress *m_progress = nullptr;
    QString m_eimPath;
    int m_baud = 0;
    quint8 m_dataBits = 0, m_stopBits = 0, m_parity = 0;

    std::vector<ModemCandidate> m_openPorts; // the devices that opened, by COM number

    // Counters of the workers: the next open port to take, how many workers ended, and whether
    // the detection was cancelled or has ended.
    mutable std::mutex m_counterLock;
    size_t m_nextIndex = 0;
    size_t m_finished = 0;
    bool m_cancelled = false;
    bool m_completed = false;
    vexa::platform::StopEvent m_ended;

    mutable std::mutex m_listLock; // the results
    // Held from a probe's result being added to its report going out, so reports arrive in the
    // order of the results.
    std::mutex m_reportLock;
    std::vector<CGSMTerminalInfo> m_detected;
    std::vector<ModemCandidate> m_detectedOn; // the candidate of each detected modem
    std::map<int, int> m_skipped;             // port to the port of the same modem kept

    std::mutex m_probeLock; // the probes running, for Cancel
    std::vector<CTestTerminal *> m_probes;
    std::mutex m_workerLock;
    std::vector<std::thread> m_workers;
};
