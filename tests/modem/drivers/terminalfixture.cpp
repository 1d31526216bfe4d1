/*
 * Sets up a fixture for the driver tests: a modem simulator on a pseudo-terminal, the driver made
 * on it, and services whose callbacks record rows, received messages and log lines. Both
 * constructors first build the simulator, then Configure shortens the timings and installs the
 * recording callbacks. Start writes EIM.ini with the simulator's device as COM1, makes the driver
 * and runs Init. Open also waits for the opening dialogue to end. The callbacks and the readers
 * Rows, Posted and Logged share one mutex, so tests can read while the driver writes. The
 * destructor stops the driver before it checks the log.
 */
#include "terminalfixture.h"

#include "support/waituntil.h"

#include <map>

using namespace std::chrono_literals;

namespace vexa::test {

namespace {

modemsim::ModemOptions SimulatorOptions(bool linkedDevice, const TempDataFolder &folder)
{
    modemsim::ModemOptions options;
    if (linkedDevice)
        options.linkPath = folder.File("usb-WAVECOM_MODEM-if00-port0");
    return options;
}

} // namespace

// The initialiser reads `folder`, which works because `folder` is declared before `modem` in the
// class and so is constructed first; reordering those members would break this.
TerminalTest::TerminalTest(bool linkedDevice) : modem(SimulatorOptions(linkedDevice, folder))
{
    Configure();
}

TerminalTest::TerminalTest(modemsim::ModemOptions options) : modem(std::move(options))
{
    Configure();
}

void TerminalTest::Configure()
{
    GSMTerminalTimings &t = services.timings;
    t.afterEchoOff = t.afterPduMode = t.afterIndications = t.afterCallerId = 20ms;
    t.afterClose = t.afterHangUp = t.afterSend = 10ms;
    t.replyTimeout = t.afterSignal = 50ms;
    // The confirmation window is the wait times the count: 100 ms × 10 here, as the shutdown
    // test's 1000 ms × 30 gives its half minute.
    t.confirmationWait = 100ms;
    t.confirmationWaits = 10;
    t.inboxPeriod = 20ms;
    t.outboxPeriod = 20ms;
    services.routeAgent = [](const QString &) { return -1; };
    // These callbacks can run on the driver's threads while the test reads through Posted, Rows
    // and Logged, so each one takes m_lock.
    services.postReceived = [this](const SMS_RCV_ITEM &item) {
        std::lock_guard lock(m_lock);
        m_posted.push_back(item);
    };
    services.addTransaction = [this](const GSM_TRANSACTION &row) {
        std::lock_guard lock(m_lock);
        m_rows.push_back(row);
    };
    services.notifyNewSMS = [this](int count) { notified += count; };
    services.addSentCount = [this](const QString &) { ++sentCount; };
    services.serverMode = [] { return false; };
    // Each tunable reads its atomic on every call, so a test can change retries, concatenation or
    // the hold while the driver is running.
    services.numOfRetry = [this] { return retries.load(); };
    services.supportConcat = [this] { return concat.load(); };
    services.totalSubMsg = [this] { return totalSubMsg.load(); };
    services.sendingHeld = [this] { return held.load(); };
    services.received = std::make_shared<vexa::modem::CReceivedLedger>(); // in the data folder
    // The level is dropped; only the text is kept, which is what Logged returns.
    services.log = [this](int, const QString &text) {
        std::lock_guard lock(m_lock);
        m_log << text;
    };
}

TerminalTest::~TerminalTest()
{
    // The stop comes first so that rows written while the driver closes, such as the "not sent"
    // rows at shutdown, are included in the check.
    Stop();
    ExpectFailedRowsExplained();
}

void TerminalTest::ExpectFailedRowsExplained() const
{
    // Failed outgoing rows are counted per number, e.g. two failed rows to +451 need at least two
    // log lines that contain " to +451 " and one of the four reason words.
    std::map<QString, int> failed;
    for (const GSM_TRANSACTION &row : Rows())
        if (row.TransactionType == 0 && row.Success == 0)
            ++failed[row.PhoneNum];
    for (const auto &[number, rows] : failed) {
        int reasons = 0;
        // Rows with an empty number are matched against log lines naming "(no number)".
        const QString shown = number.isEmpty() ? QStringLiteral("(no number)") : number;
        for (const QString &line : Logged())
            if (line.contains(" to " + shown + " ")
                && (line.contains("failed") || line.contains("unconfirmed")
                    || line.contains("not sent") || line.contains("refused")))
                ++reasons;
        EXPECT_GE(reasons, rows) << "failed rows without a reason in the log for "
                                 << number.toStdString();
    }
}

int TerminalTest::Start()
{
    QString error;
    if (!modem.Start(&error)) {
        ADD_FAILURE() << error.toStdString();
        // Returning -1 lets callers such as Open fail on the result, because the driver was never
        // made.
        return -1;
    }
    folder.WriteFile("EIM.ini", "[SerialPorts]\nCOM1=" + modem.DevicePath().toUtf8()
                                    + "\n[GSMTerminal]\n" + gsmTerminalSettings);
    terminal = make ? make(services) : std::make_unique<CWcPDUGSMTerminal>(services);
    // Index 0 and COM port 1 match the COM1 entry just written to EIM.ini.
    return terminal->Init("EIM.ini", 0, 1, "240071234567890", model);
}

void TerminalTest::Open()
{
    // A fatal assertion here returns only from Open; the calling test continues unless it checks
    // for a fatal failure.
    ASSERT_EQ(Start(), 0);
    // The listing of unread messages ends every family's opening.
    ASSERT_TRUE(WaitUntil([&] {
        const auto lines = modem.CommandLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const QByteArray &line) { return line.startsWith("AT+CMGL="); });
    }));
}

void TerminalTest::Stop()
{
    // A second Stop, like the destructor's after a test's own Stop, does nothing because the
    // driver was already reset.
    if (!terminal)
        return;
    terminal->ClosePort();
    terminal.reset();
}

SMS_ITEM TerminalTest::Item(const QString &text, const QStringList &numbers, int dcs) const
{
    SMS_ITEM item;
    item.Message = text;
    item.Numbers = numbers;
    item.DCS = quint8(dcs);
    item.JobID = 42;
    return item;
}

std::vector<GSM_TRANSACTION> TerminalTest::Rows() const
{
    std::lock_guard lock(m_lock);
    // A copy is returned under the lock, so the caller can iterate it while the driver keeps
    // appending.
    return m_rows;
}

std::vector<std::pair<QString, int>> TerminalTest::OutgoingRows() const
{
    std::vector<std::pair<QString, int>> out;
    for (const GSM_TRANSACTION &row : Rows())
        if (row.TransactionType == 0)
            out.emplace_back(row.PhoneNum, row.Success);
    return out;
}

std::vector<SMS_RCV_ITEM> TerminalTest::Posted() const
{
    std::lock_guard lock(m_lock);
    return m_posted;
}

QStringList TerminalTest::Logged() const
{
    std::lock_guard lock(m_lock);
    return m_log;
}

} // namespace vexa::test
