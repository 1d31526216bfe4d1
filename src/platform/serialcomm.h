#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <optional>
#include <shared_mutex>

namespace vexa::platform {

// One serial port in raw mode, the port layer under every modem driver and the modem probe.
// Ports are numbered as on the original platform (1 is COM1); EIM.ini [SerialPorts] COM<n> names
// the device, else COM<n> is /dev/ttyUSB<n-1>.
//
// Reads and writes may come from different threads at the same time; Open and Close wait until
// no read or write is in progress. An open port is held exclusively (an advisory lock on the
// device and the terminal's exclusive mode), as a COM port is: a second Open of the same device
// fails, as busy, until the first is closed.
class CSerialComm
{
public:
    // Data-bit, stop-bit and parity codes as EIM.ini [GSMTerminal] holds them.
    enum StopBits : unsigned char
    {
        OneStopBit = 0,
        OneHalfStopBits = 1,
        TwoStopBits = 2
    };
    enum Parity : unsigned char
    {
        NoParity = 0,
        OddParity = 1,
        EvenParity = 2,
        MarkParity = 3,
        SpaceParity = 4
    };

    // What a wait for incoming bytes came to.
    enum class Readiness
    {
        Readable, // bytes have arrived, or the device went away (the next read says which)
        TimedOut,
        Woken, // Wake() was called
        Closed // the port is closed, or its Close has begun
    };

    CSerialComm();
    ~CSerialComm();
    CSerialComm(const CSerialComm &) = delete;
    CSerialComm &operator=(const CSerialComm &) = delete;

    // A missing setting (0) means 115200 baud and 8 data bits. The last two arguments belong to
    // the original library's open options and are not needed here. False when the device cannot
    // be opened or set up, or the baud rate is not one the system knows.
    bool Open(int port, int baud, unsigned char dataBits, unsigned char stopBits,
              unsigned char parity, bool, int);
    // The same for a device named by its path (a port that has no number yet).
    bool OpenDevice(const QString &device, int baud, unsigned char dataBits, unsigned char stopBits,
                    unsigned char parity);
    bool Close();
    bool IsOpened() const;
    // The last Open failed because another program holds the device (its lock or its exclusive
    // mode), not because the device is missing or refused its settings.
    bool LastOpenBusy() const { return m_lastOpenBusy.load(); }

    // Writes all the bytes unless the port is closed or stops taking data for several seconds;
    // returns the number written, or -1 when the port is not open.
    int SendData(const char *bytes, int count);
    // Never waits: the bytes that have arrived, at most size of them; 0 when there are none or the
    // port is closed; -1 when the device has gone (unplugged, hung up, its far end closed).
    int ReadData(char *buffer, unsigned long size);
    // Sleeps until bytes arrive, the device goes away, the port closes, Wake() is called or the
    // time-out passes (a negative one never passes). The port's reader sleeps here instead of
    // polling, so a line at rest costs nothing.
    Readiness WaitReadable(std::chrono::milliseconds timeout);
    // Ends the wait in progress, or the next one, at once: a reader that is told to stop.
    void Wake();

    // How often the device was opened (tried) and read since construction, so a caller can show
    // that nothing hammers a device that is away. A read of a closed port touches no device and
    // is not counted.
    quint64 OpenAttempts() const { return m_openAttempts.load(); }
    quint64 DeviceReads() const { return m_deviceReads.load(); }

    // The device of a port number by EIM.ini in the data folder.
    static QString DevicePath(int port);
    // The termios speed constant for a baud rate; nothing when the system has none.
    static std::optional<unsigned> SpeedCode(int baud);
    // The termios control flags (character size, stop bits, parity) for the three codes.
    static unsigned ControlFlags(unsigned char dataBits, unsigned char stopBits,
                                 unsigned char parity);

private:
    mutable std::shared_mutex m_lock; // shared by reads and writes, exclusive for open and close
    int m_fd = -1;
    int m_wake = -1;                    // an event counter that ends a wait for bytes
    std::atomic<bool> m_closing{false}; // Close has begun: no new wait starts
    std::atomic<quint64> m_openAttempts{0};
    std::atomic<bool> m_lastOpenBusy{false};
    std::atomic<quint64> m_deviceReads{0};
};

} // namespace vexa::platform
