#pragma once

#include "modemsim/modemsimulator.h"
#include "platform/serialcomm.h"
#include "support/tempdatafolder.h"

#include <QByteArray>

namespace vexa::test {

// A terminal on a started simulator, through the product's own serial port layer.
class SimClient
{
public:
    explicit SimClient(modemsim::ModemOptions options = {});
    modemsim::ModemSimulator &Modem() { return m_modem; }
    void Send(const QByteArray &bytes);
    // Waits until this many bytes have arrived and takes them; what arrived short of the
    // deadline otherwise.
    QByteArray Take(int count);
    // Waits until the text has arrived and takes everything up to and including it.
    QByteArray TakeThrough(const QByteArray &text);
    // Sends a command line and takes the answer up to its final result.
    QByteArray Command(const QByteArray &line);
    QByteArray Leftover();

private:
    void ReadAvailable();

    TempDataFolder m_data;
    modemsim::ModemSimulator m_modem;
    platform::CSerialComm m_port;
    QByteArray m_received;
};

// The bytes with CR, LF and control characters shown, for failure messages.
QByteArray Visible(const QByteArray &bytes);

} // namespace vexa::test
