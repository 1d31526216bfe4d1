/*
 * Starts the requested number of modem simulators and describes them to the program under test in
 * three matching ways. The EIM.ini text names each simulator's device path as a serial port. The
 * detector reports one "WAVECOM MODEM" per port, with an IMSI built from the port number. The
 * interface manager has a single registered kind, which builds a terminal manager from that
 * detector and from the shortened terminal services. Ports count from 1 everywhere, so simulator i
 * is COM(i+1) and port i+1.
 */
#include "simulatedmodems.h"

#include "eim/gsmterminalinfo.h"
#include "eim/interfaceregistry.h"
#include "modem/gsmterminalmanager.h"
#include "ui/support/fastmodems.h"

#include <gtest/gtest.h>

namespace vexa::test {

namespace {

class FoundAsTheyAre : public IModemDetector
{
public:
    explicit FoundAsTheyAre(int count) : m_count(count) {}
    bool Detect(const QString &, std::vector<CGSMTerminalInfo> &found) override
    {
        // Ports run 1..m_count, the same numbering EIMIni gives the COM entries, so each reported
        // modem lines up with a simulator.
        for (int port = 1; port <= m_count; ++port) {
            CGSMTerminalInfo modem;
            modem.ComPort = port;
            modem.IMSI = SimulatedModems::Imsi(port);
            modem.Model = QStringLiteral("WAVECOM MODEM");
            found.push_back(modem);
        }
        return true;
    }

private:
    int m_count;
};

} // namespace

QString SimulatedModems::Imsi(int port)
{
    // The port number is appended as decimal text: port 3 gives "240070000000003" and port 12
    // gives "2400700000000012".
    return QStringLiteral("24007000000000%1").arg(port);
}

SimulatedModems::SimulatedModems(int count)
{
    for (int i = 0; i < count; ++i) {
        m_modems.push_back(std::make_unique<modemsim::ModemSimulator>());
        QString error;
        // EXPECT rather than ASSERT, so a failed start is reported but the remaining simulators
        // are still created.
        EXPECT_TRUE(m_modems.back()->Start(&error)) << error.toStdString();
    }
}

QByteArray SimulatedModems::EIMIni() const
{
    QByteArray ini = "[General]\nSupportPDU=1\n[ExtInterface]\nNumOfEI=1\n[EINames]\n"
                     "EI1=GSMTerminalManager\n[GSMTerminal]\nCheckSignal=0\nAutoDelete=0\n"
                     "[SerialPorts]\n";
    // Index i is written as COM(i+1): the first simulator is COM1.
    for (size_t i = 0; i < m_modems.size(); ++i)
        ini += "COM" + QByteArray::number(qsizetype(i) + 1) + "="
               + m_modems[i]->DevicePath().toUtf8() + "\n";
    return ini;
}

std::shared_ptr<IModemDetector> SimulatedModems::Detector() const
{
    return std::make_shared<FoundAsTheyAre>(int(m_modems.size()));
}

std::unique_ptr<CEIManager> SimulatedModems::Interfaces() const
{
    const GSMTerminalServices services = FastTerminalServices();
    CInterfaceRegistry kinds;
    // The detector is made once here and shared by every terminal manager the registered factory
    // builds.
    kinds.Register(ExtInterfaceName::GSMTerminalManager, [services, detector = Detector()] {
        return std::make_unique<CGSMTerminalManager>(services, detector);
    });
    return std::make_unique<CEIManager>(std::move(kinds));
}

} // namespace vexa::test
