#pragma once

#include "modem/modemdetector.h"
#include "modem/wcpdugsmterminal.h"
#include "modemsim/modemsimulator.h"
#include "support/tempdatafolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace vexa::test {

// A detection that finds the modems it is given (or does not complete), counting its runs.
class FixedDetector : public IModemDetector
{
public:
    explicit FixedDetector(std::vector<CGSMTerminalInfo> modems = {}, bool completes = true)
        : modems(std::move(modems)), completes(completes)
    {
    }
    bool Detect(const QString &, std::vector<CGSMTerminalInfo> &found) override
    {
        ++runs;
        found.insert(found.end(), modems.begin(), modems.end());
        return completes;
    }
    // One detected modem.
    static CGSMTerminalInfo Modem(int comPort, const QString &imsi,
                                  const QString &model = QStringLiteral("WAVECOM MODEM"))
    {
        CGSMTerminalInfo info;
        info.ComPort = comPort;
        info.IMSI = imsi;
        info.Model = model;
        return info;
    }

    std::vector<CGSMTerminalInfo> modems;
    bool completes = true;
    std::atomic<int> runs{0};
};

// A PDU-mode driver on the modem simulator's pseudo-terminal (the driver reads its port itself),
// with the pauses of the AT dialogue shortened and every neighbour recording what it was given.
class TerminalTest : public ::testing::Test
{
protected:
    // linkedDevice: the driver reaches the modem through a symlink, as a USB modem is reached
    // through /dev/serial/by-id, so the modem can be unplugged and plugged in again.
    explicit TerminalTest(bool linkedDevice = false);
    // A simulator of its own kind (text mode only, ...).
    explicit TerminalTest(modemsim::ModemOptions options);
    ~TerminalTest() override;

    // Makes the driver on COM1 and runs Init; starts polling when it succeeds.
    int Start();
    // Start, and wait until the modem has been through the opening dialogue.
    void Open();
    void Stop();
    // Every failed outgoing row has a log line saying why (checked when the test ends).
    void ExpectFailedRowsExplained() const;
    SMS_ITEM Item(const QString &text, const QStringList &numbers, int dcs = 0) const;

    std::vector<GSM_TRANSACTION> Rows() const;
    // The outgoing rows as number and success, in the order they were written.
    std::vector<std::pair<QString, int>> OutgoingRows() const;
    std::vector<SMS_RCV_ITEM> Posted() const;
    QStringList Logged() const;

    TempDataFolder folder;
    modemsim::ModemSimulator modem;
    GSMTerminalServices services;
    std::unique_ptr<CWcPDUGSMTerminal> terminal;
    std::atomic<int> retries{0};
    std::atomic<bool> concat{true};
    std::atomic<int> totalSubMsg{5};
    std::atomic<bool> held{false};
    std::atomic<int> notified{0};
    std::atomic<int> sentCount{0};
    QByteArray gsmTerminalSettings = "Baud=115200\nCheckSignal=0\n"; // EIM.ini [GSMTerminal]
    // Another family's driver (the reference one when not set) and the model it is opened for.
    std::function<std::unique_ptr<CWcPDUGSMTerminal>(const GSMTerminalServices &)> make;
    QString model = QStringLiteral("WAVECOM MODEM");

private:
    // Short pauses and recording neighbours.
    void Configure();

    mutable std::mutex m_lock;
    std::vector<GSM_TRANSACTION> m_rows;
    std::vector<SMS_RCV_ITEM> m_posted;
    QStringList m_log;
};

} // namespace vexa::test
