/*
 * Runs the modem detection. Start reads the serial settings, opens and closes each candidate, and
 * launches one Worker thread per device that opened. Each Worker claims the next port by index,
 * probes it through a CTestTerminal and records any modem under the list lock. The last worker to
 * finish, unless the run was cancelled, calls End: it drops duplicate ports of one IMEI, writes
 * new port numbers to the EIM file, reports the count and sets the ended event. Cancel marks the
 * run cancelled, cancels the running probes, joins the threads and sets the same event that
 * WaitUntilEnded waits on.
 */
#include "modemdetection.h"

#include "core/configmanager.h"
#include "core/debugtool.h"
#include "core/resourcehandler.h"
#include "platform/inifile.h"
#include "platform/serialcomm.h"
#include "platform/serialdevices.h"

#include <algorithm>

CModemDetection::CModemDetection(DetectionSources sources, ProbeTimings timings, LogFunction log)
    : m_sources(std::move(sources)), m_timings(timings), m_log(std::move(log))
{
    // Without a given source, the machine's own serial devices are listed.
    if (!m_sources.devices)
        m_sources.devices = [] { return vexa::platform::SerialDevices(); };
}

CModemDetection::~CModemDetection()
{
    // Cancel joins the threads, so no worker touches members after destruction.
    Cancel();
}

void CModemDetection::Start(const QString &eimFileName, IDetectionProgress *progress)
{
    m_progress = progress;
    const CConfigManager eim(eimFileName);
    m_eimPath = eim.FilePath();
    const auto settings = eim.TakeSnapshot();
    // Missing keys read as 0, as the drivers read them: the port layer takes 0 as 115200 baud
    // and 8 data bits.
    m_baud = settings.Int(QStringLiteral("GSMTerminal"), QStringLiteral("Baud"), 0);
    m_dataBits = quint8(settings.Int(QStringLiteral("GSMTerminal"), QStringLiteral("DataBit"), 0));
    m_stopBits = quint8(settings.Int(QStringLiteral("GSMTerminal"), QStringLiteral("StopBit"), 0));
    m_parity = quint8(settings.Int(QStringLiteral("GSMTerminal"), QStringLiteral("Parity"), 0));

    // Only these devices are ever written to: a port that opens is not yet a modem, and the
    // console or another program's device must never receive AT commands.
    m_openPorts.clear();
    for (const ModemCandidate &candidate :
         ModemCandidates(SerialPortEntries(m_eimPath), m_sources.devices())) {
        vexa::platform::CSerialComm port;
        // A device that fails to open and is not busy is dropped without a log line.
        if (port.OpenDevice(candidate.device, m_baud, m_dataBits, m_stopBits, m_parity)) {
            port.Close();
            m_openPorts.push_back(candidate);
        } else if (port.LastOpenBusy()) {
            // Not "no modem": the user learns which program to stop.
            Log(CDebugTool::Attention, QStringLiteral("COM port %1 (%2) is in use by another program")
                                           .arg(candidate.comPort)
                                           .arg(candidate.device));
            if (progress)
                progress->OnPortBusy(candidate.comPort, candidate.device);
        }
    }
    {
        std::lock_guard lock(m_counterLock);
        // Reset before any worker starts, so the first worker takes index 0 and the finish count
        // starts from zero.
        m_nextIndex = m_finished = 0;
        m_cancelled = m_completed = false;
    }
    // Cleared so that WaitUntilEnded waits for this run, not a previous one.
    m_ended.Reset();
    {
        std::lock_guard lock(m_listLock);
        m_detected.clear();
        m_detectedOn.clear();
        m_skipped.clear();
    }
    std::vector<int> ports;
    for (const ModemCandidate &candidate : m_openPorts)
        ports.push_back(candidate.comPort);
    if (m_progress)
        m_progress->OnPortsOpened(ports);
    if (m_openPorts.empty()) {
        // With nothing to probe, the run completes at once and reports 0 modems.
        End(true);
        return;
    }
    // Threads are added under the lock that JoinWorkers uses to take them, so it sees either none
    // or all of them.
    std::lock_guard lock(m_workerLock);
    for (size_t i = 0; i < m_openPorts.size(); ++i)
        m_workers.emplace_back([this] { Worker(); });
}

void CModemDetection::Worker()
{
    size_t index = 0;
    {
        // Workers take the ports in list order whatever order they start in.
        std::lock_guard lock(m_counterLock);
        // There are exactly as many workers as open ports, so each index is taken once.
        index = m_nextIndex++;
    }
    // The probe runs with no lock held, so all ports are probed in parallel.
    const ProbeReport report = DetectTerminalOnPort(m_openPorts[index]);
    std::unique_lock reporting(m_reportLock);
    if (report.code == Modem) {
        const CGSMTerminalInfo &info = report.info;
        Log(CDebugTool::Note,
            QStringLiteral("Modem found on COM port %1: maker \"%2\", model \"%3\", IMEI %4, %5")
                .arg(info.ComPort)
                .arg(info.Maker, info.ModelName, info.SerialNo,
                     info.AcceptsPDU ? QStringLiteral("PDU mode")
                                     : QStringLiteral("text mode only")));
        // m_listLock is taken inside m_reportLock; the reporting path always takes them in this
        // order.
        std::lock_guard lock(m_listLock);
        m_detected.push_back(report.info);
        m_detectedOn.push_back(m_openPorts[index]);
    } else {
        if (report.code == NoSmsCommands)
            Log(CDebugTool::Note,
                QStringLiteral("COM port %1: \"%2\" answers AT but no SMS command; not used")
                    .arg(report.comPort)
                    .arg(report.info.Maker));
        Log(CDebugTool::Note,
            QStringLiteral("Error detecting modem. Error code is %1.").arg(report.code));
    }
    if (m_progress)
        m_progress->OnProbeEnded(report);
    // Released before the finish count, so End, which takes the list lock and calls the progress
    // object, never runs under the report lock.
    reporting.unlock();
    bool last = false;
    {
        std::lock_guard lock(m_counterLock);
        // Example: with 3 open ports, the third increment makes 3 equal the size, and that worker
        // ends the run. A cancelled run gets no End here because Cancel sets the event itself.
        last = ++m_finished == m_openPorts.size() && !m_cancelled;
    }
    if (last)
        End(true);
}

ProbeReport CModemDetection::DetectTerminalOnPort(const ModemCandidate &candidate)
{
    ProbeReport report;
    report.comPort = candidate.comPort;
    report.device = candidate.device;
    CTestTerminal probe(m_timings, m_log);
    {
        std::lock_guard lock(m_probeLock);
        // Registered before the cancel flag is read. A Cancel then either finds this probe in the
        // list or has already set the flag, so the probe is cancelled either way.
        m_probes.push_back(&probe);
    }
    {
        std::lock_guard lock(m_counterLock);
        if (m_cancelled)
            probe.Cancel();
    }
    probe.Open(candidate.comPort, candidate.device, m_baud, m_dataBits, m_stopBits, m_parity);
    Log(CDebugTool::Routine, QStringLiteral("Opening COM port %1").arg(candidate.comPort));
    const CTestTerminalDecoder &answers = probe.Decoder();
    // Each step runs only if the one before it succeeded.
    if (!probe.SendCGMI()) {
        report.code = NoKnownMaker;
    } else if (!probe.SendCGSN()) {
        report.code = NoSerialNumber;
    } else {
        probe.SendCGMM(); // the model is shown where the modem names it
        probe.SendCIMI(); // a modem without a SIM gives no IMSI and is still a modem
        // Text mode first, so the modem is left in PDU mode when it takes both.
        report.info.AcceptsText = probe.SendTextMode() == 1;
        report.info.AcceptsPDU = probe.SendPduMode() == 1;
        report.code = report.info.AcceptsPDU || report.info.AcceptsText ? Modem : NoSmsCommands;
        report.info.ComPort = candidate.comPort;
        report.info.IMSI = answers.GetIMSI();
        report.info.SerialNo = answers.GetSerialNo();
    }
    // Copied for every outcome, so the log for NoSmsCommands can name the maker.
    report.info.Model = answers.GetModel();
    report.info.Maker = answers.GetMaker();
    report.info.ModelName = answers.GetModelName();
    std::lock_guard lock(m_probeLock);
    // Removed before the local probe is destroyed, so Cancel never reaches a dead object.
    m_probes.erase(std::remove(m_probes.begin(), m_probes.end(), &probe), m_probes.end());
    return report;
}

void CModemDetection::Cancel()
{
    {
        std::lock_guard lock(m_counterLock);
        if (!m_completed)
            m_cancelled = true; // a detection that has ended stays complete
    }
    {
        std::lock_guard lock(m_probeLock);
        for (CTestTerminal *probe : m_probes)
            probe->Cancel();
    }
    JoinWorkers();
    m_ended.Set();
}

void CModemDetection::JoinWorkers()
{
    // The threads are moved out under the lock and joined without it.
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_workerLock);
        workers.swap(m_workers);
    }
    for (std::thread &worker : workers)
        if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
            worker.join();
}

bool CModemDetection::WaitUntilEnded()
{
    while (!m_ended.Wait(std::chrono::milliseconds(500))) {
    }
    // The last worker sets the event from inside End before it returns, so the threads are joined
    // here as well.
    JoinWorkers();
    return IsCompleted();
}

bool CModemDetection::IsCompleted() const
{
    std::lock_guard lock(m_counterLock);
    // A cancelled run never counts as complete.
    return m_completed && !m_cancelled;
}

std::vector<CGSMTerminalInfo> CModemDetection::DetectedTerminals() const
{
    std::lock_guard lock(m_listLock);
    return m_detected;
}

std::map<int, int> CModemDetection::SkippedPorts() const
{
    std::lock_guard lock(m_listLock);
    return m_skipped;
}

void CModemDetection::DropSecondPorts()
{
    std::vector<QString> lines;
    {
        std::lock_guard lock(m_listLock);
        std::map<QString, int> kept; // IMEI to the lowest port that answered the SMS commands
        for (const CGSMTerminalInfo &info : m_detected)
            if (!info.SerialNo.isEmpty()) {
                // Example: COM5 and COM3 both report IMEI X, so X maps to 3.
                auto [at, added] = kept.emplace(info.SerialNo, info.ComPort);
                if (!added)
                    at->second = std::min(at->second, info.ComPort);
            }
        for (size_t i = 0; i < m_detected.size();) {
            const CGSMTerminalInfo &info = m_detected[i];
            const auto keep = kept.find(info.SerialNo);
            // A modem with an empty IMEI has no entry in the map and is always kept.
            if (keep == kept.end() || keep->second == info.ComPort) {
                ++i;
                continue;
            }
            // `i` is not advanced, because the erase moves the next element into slot `i`.
            m_skipped[info.ComPort] = keep->second;
            lines.push_back(QStringLiteral("COM port %1 skipped: it is another port of the modem "
                                           "on COM port %2 (IMEI %3)")
                                .arg(info.ComPort)
                                .arg(keep->second)
                                .arg(info.SerialNo));
            m_detected.erase(m_detected.begin() + qsizetype(i));
            // Both vectors are erased at the same index to keep them parallel.
            m_detectedOn.erase(m_detectedOn.begin() + qsizetype(i));
        }
    }
    // Logged after the list lock is released.
    for (const QString &line : lines)
        Log(CDebugTool::Note, line);
}

bool CModemDetection::Detect(const QString &eimFileName, std::vector<CGSMTerminalInfo> &found)
{
    Start(eimFileName);
    // A cancelled run returns false and leaves `found` untouched. A completed run appends to
    // `found` and does not clear it.
    if (!WaitUntilEnded())
        return false;
    const std::vector<CGSMTerminalInfo> detected = DetectedTerminals();
    found.insert(found.end(), detected.begin(), detected.end());
    return true;
}

void CModemDetection::End(bool completed)
{
    if (completed) {
        // Only a completed run merges ports and writes new numbers.
        DropSecondPorts();
        WriteNewPorts();
    }
    int detected = 0;
    {
        std::lock_guard lock(m_listLock);
        detected = int(m_detected.size());
    }
    {
        std::lock_guard lock(m_counterLock);
        // A Cancel that arrived after the last worker finished still makes the run incomplete.
        m_completed = completed && !m_cancelled;
    }
    if (m_progress)
        m_progress->OnDetectionEnded(detected);
    // Set last, so a waiter reads final lists and a final completion flag.
    m_ended.Set();
}

void CModemDetection::WriteNewPorts()
{
    std::vector<ModemCandidate> found;
    {
        std::lock_guard lock(m_listLock);
        found = m_detectedOn;
    }
    for (const ModemCandidate &candidate : found) {
        if (!candidate.newNumber)
            continue;
        // A USB device may come back as another ttyUSB after a replug; its by-id name stays.
        const QString byId
            = vexa::platform::SerialDeviceById(candidate.device, m_sources.byIdFolder);
        // Falls back to the device path when the device has no by-id name.
        const QString path = byId.isEmpty() ? candidate.device : byId;
        QString error;
        // A failed write is logged with the error, and the remaining entries are still tried.
        if (vexa::platform::IniFile::Write(m_eimPath, QStringLiteral("SerialPorts"),
                                           QStringLiteral("COM%1").arg(candidate.comPort), path,
                                           &error))
            Log(CDebugTool::Note, QStringLiteral("Modem found on %1: it is COM port %2 from now "
                                                 "on (EIM.ini [SerialPorts])")
                                      .arg(path)
                                      .arg(candidate.comPort));
        else
            Log(CDebugTool::Attention,
                QStringLiteral("Modem found on %1 as COM port %2, but EIM.ini [SerialPorts] "
                               "cannot be written: %3")
                    .arg(path)
                    .arg(candidate.comPort)
                    .arg(error));
    }
}

void CModemDetection::Log(int level, const QString &text) const
{
    // The injected logger wins; otherwise lines go to the shared resource handler.
    if (m_log)
        m_log(level, text);
    else
        CResourceHandler::GetInstance()->Log(level, text);
}
