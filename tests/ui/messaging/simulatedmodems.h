#pragma once

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "modem/modemdetector.h"
#include "modemsim/modemsimulator.h"
#include "platform/database.h"
#include "support/tempdatafolder.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace vexa::test {

// Modem simulators on pseudo-terminals, the modems COM1, COM2, ... of EIMIni(). The detection
// finds them as they are, each SIM with the IMSI Imsi(port).
class SimulatedModems
{
public:
    static QString Imsi(int port);

    // Starts `count` simulators; a simulator that cannot start fails the test.
    explicit SimulatedModems(int count);

    // EIM.ini with the terminal manager as the only interface, in PDU mode, over the simulators.
    QByteArray EIMIni() const;
    std::shared_ptr<IModemDetector> Detector() const;
    // The program's interface manager over the simulators, the pauses of the AT dialogue
    // shortened; not yet started.
    std::unique_ptr<CEIManager> Interfaces() const;

    modemsim::ModemSimulator &operator[](int index) const { return *m_modems[size_t(index)]; }
    int Count() const { return int(m_modems.size()); }

private:
    std::vector<std::unique_ptr<modemsim::ModemSimulator>> m_modems;
};

// A test with that many simulated modems behind the program's interface manager, started and in
// the resource handler.
template <int Count> class ModemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.WriteFile("EIM.ini", m_modems.EIMIni());
        m_eim = m_modems.Interfaces();
        CResourceHandler::GetInstance()->SetEIManager(m_eim.get());
        ASSERT_EQ(m_eim->Init(), 0);
    }
    void TearDown() override
    {
        m_eim->CleanUp();
        CResourceHandler::GetInstance()->SetEIManager(nullptr);
        platform::Database::CloseThreadConnections();
        CResourceHandler::Release();
    }

    TempDataFolder m_folder;
    SimulatedModems m_modems{Count};
    std::unique_ptr<CEIManager> m_eim;
};

} // namespace vexa::test
