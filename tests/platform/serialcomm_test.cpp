// Every modem byte passes through this port layer while a reader thread and a writer thread use
// it at once: nothing may be lost, reordered or blocked, and a port left unconfigured in EIM.ini
// must still come up at 115200 8N1 on the device the port number maps to.
#include "platform/serialcomm.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using vexa::platform::CSerialComm;

namespace {

// The far end of a pseudo-terminal; the port under test opens its device.
class PtyPeer
{
public:
    PtyPeer()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(m_master, 0);
        EXPECT_EQ(::grantpt(m_master), 0);
        EXPECT_EQ(::unlockpt(m_master), 0);
        m_device = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~PtyPeer() { ::close(m_master); }
    int Fd() const { return m_master; }
    QString Device() const { return m_device; }

private:
    int m_master = -1;
    QString m_device;
};

QByteArray RandomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// The device's settings, read through the far end: a pseudo-terminal's master reads those of its
// terminal, which a user other than root cannot open while the port holds it in exclusive mode.
termios DeviceSettings(const PtyPeer &peer)
{
    termios settings{};
    EXPECT_EQ(::tcgetattr(peer.Fd(), &settings), 0);
    return settings;
}

class SerialCommTest : public ::testing::Test
{
protected:
    void MapPort(int port, const QString &device)
    {
        m_data.WriteFile(
            "EIM.ini", QStringLiteral("[SerialPorts]\nCOM%1=%2\n").arg(port).arg(device).toUtf8());
    }
    vexa::test::TempDataFolder m_data;
    PtyPeer m_peer;
};

} // namespace

TEST_F(SerialCommTest, PortNumberMapsThroughEimIniElseToTtyUsb)
{
    EXPECT_EQ(CSerialComm::DevicePath(1), "/dev/ttyUSB0");
    EXPECT_EQ(CSerialComm::DevicePath(12), "/dev/ttyUSB11");
    MapPort(12, "/dev/ttyACM3");
    EXPECT_EQ(CSerialComm::DevicePath(12), "/dev/ttyACM3");
    EXPECT_EQ(CSerialComm::DevicePath(1), "/dev/ttyUSB0");
}

TEST_F(SerialCommTest, MissingSettingsOpen115200EightNoneOne)
{
    MapPort(4, m_peer.Device());
    CSerialComm port;
    EXPECT_FALSE(port.IsOpened());
    ASSERT_TRUE(port.Open(4, 0, 0, 0, 0, true, 1));
    EXPECT_TRUE(port.IsOpened());
    const termios settings = DeviceSettings(m_peer);
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B115200));
    EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u); // raw: bytes pass untouched
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
}

TEST(SerialComm, SettingCodesGiveTermiosFlags)
{
    struct Case
    {
        unsigned char dataBits, stopBits, parity;
        tcflag_t flags;
    };
    const Case cases[] = {
        {0, 0, 0, CS8},
        {7, 2, 2, CS7 | CSTOPB | PARENB},
        {8, 0, 1, CS8 | PARENB | PARODD},
        {5, 1, 0, CS5 | CSTOPB},
        {6, 0, 3, CS6 | PARENB | PARODD | CMSPAR},
        {8, 0, 4, CS8 | PARENB | CMSPAR},
        {9, 7, 9, CS8}, // unknown codes fall back to 8N1
    };
    for (const Case &c : cases)
        EXPECT_EQ(CSerialComm::ControlFlags(c.dataBits, c.stopBits, c.parity), c.flags)
            << int(c.dataBits) << "/" << int(c.stopBits) << "/" << int(c.parity);
}

TEST_F(SerialCommTest, BaudAndStopBitsReachTheDevice)
{
    // A pseudo-terminal always keeps 8 bits without parity; speed and stop bits do stick.
    MapPort(2, m_peer.Device());
    for (const auto &[baud, speed, stopBits] :
         {std::tuple{9600, B9600, 2}, {57600, B57600, 0}, {0, B115200, 1}}) {
        CSerialComm port;
        ASSERT_TRUE(port.Open(2, baud, 8, stopBits, 0, true, 1)) << baud;
        const termios settings = DeviceSettings(m_peer);
        EXPECT_EQ(cfgetospeed(&settings), speed_t(speed)) << baud;
        EXPECT_EQ((settings.c_cflag & CSTOPB) != 0, stopBits != 0) << baud;
    }
}

TEST_F(SerialCommTest, OpenFailsForUnknownDeviceRateOrPortInUse)
{
    MapPort(3, m_peer.Device());
    CSerialComm port;
    EXPECT_FALSE(port.Open(3, 12345, 8, 0, 0, true, 1));
    EXPECT_FALSE(port.LastOpenBusy());
    m_data.WriteFile("EIM.ini", "[SerialPorts]\nCOM3=/nonexistent/tty\n");
    EXPECT_FALSE(port.Open(3, 115200, 8, 0, 0, true, 1));
    EXPECT_FALSE(port.LastOpenBusy()) << "a missing device is not a busy one";
    MapPort(3, m_peer.Device());
    ASSERT_TRUE(port.Open(3, 115200, 8, 0, 0, true, 1));
    CSerialComm second;
    EXPECT_FALSE(second.Open(3, 115200, 8, 0, 0, true, 1));
    EXPECT_TRUE(second.LastOpenBusy());
    // The terminal's exclusive mode keeps out programs that ignore the lock (root excepted).
    // A user other than root is refused the device; root may open it and ask.
    const auto exclusive = [&] {
        const int fd = ::open(m_peer.Device().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return errno == EBUSY ? 1 : -1;
        int on = -1;
        EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &on), 0);
        ::close(fd);
        return on;
    };
    EXPECT_EQ(exclusive(), 1);
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpened());
    EXPECT_EQ(exclusive(), 0) << "released with the port";
    EXPECT_TRUE(second.Open(3, 115200, 8, 0, 0, true, 1));
    EXPECT_FALSE(second.LastOpenBusy());
}

TEST_F(SerialCommTest, ReadReturnsZeroAtOnceAndClosedPortDoesNothing)
{
    MapPort(1, m_peer.Device());
    CSerialComm port;
    char buffer[64];
    EXPECT_EQ(port.ReadData(buffer, sizeof buffer), 0);
    EXPECT_EQ(port.SendData("AT\r", 3), -1);
    ASSERT_TRUE(port.Open(1, 115200, 8, 0, 0, true, 1));
    EXPECT_EQ(port.ReadData(buffer, sizeof buffer), 0); // nothing has arrived: no waiting

    ASSERT_EQ(::write(m_peer.Fd(), "OK\r\n", 4), 4);
    int got = 0;
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return (got = port.ReadData(buffer, 2)) > 0; }));
    EXPECT_EQ(got, 2); // never more than asked for
    EXPECT_EQ(QByteArray(buffer, got), "OK");
}

TEST_F(SerialCommTest, MegabyteBothWaysWhileReadingAndWritingFromTwoThreads)
{
    constexpr int kSize = 1 << 20;
    const QByteArray toDevice = RandomBytes(kSize, 1);
    const QByteArray fromDevice = RandomBytes(kSize, 2);
    MapPort(9, m_peer.Device());
    CSerialComm port;
    ASSERT_TRUE(port.Open(9, 115200, 8, 0, 0, true, 1));

    // The far end: feeds its stream in and takes the port's stream out, both at once.
    QByteArray peerReceived;
    std::thread peer([&] {
        int sent = 0;
        while (sent < kSize || peerReceived.size() < kSize) {
            pollfd ready{m_peer.Fd(), short(POLLIN | (sent < kSize ? POLLOUT : 0)), 0};
            if (::poll(&ready, 1, 10000) <= 0)
                break;
            if (ready.revents & POLLIN) {
                char chunk[4096];
                const ssize_t n = ::read(m_peer.Fd(), chunk, sizeof chunk);
                if (n > 0)
                    peerReceived.append(chunk, n);
            }
            if ((ready.revents & POLLOUT) && sent < kSize) {
                const ssize_t n = ::write(m_peer.Fd(), fromDevice.constData() + sent,
                                          std::min(4096, kSize - sent));
                if (n > 0)
                    sent += int(n);
            }
        }
    });
    std::thread writer([&] {
        for (int offset = 0; offset < kSize; offset += 1000)
            EXPECT_EQ(port.SendData(toDevice.constData() + offset, std::min(1000, kSize - offset)),
                      std::min(1000, kSize - offset));
    });
    QByteArray portReceived;
    char buffer[5000];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (portReceived.size() < kSize && std::chrono::steady_clock::now() < deadline) {
        const int n = port.ReadData(buffer, sizeof buffer);
        if (n > 0)
            portReceived.append(buffer, n);
        else
            std::this_thread::yield();
    }
    writer.join();
    peer.join();
    EXPECT_TRUE(portReceived == fromDevice);
    EXPECT_TRUE(peerReceived == toDevice);
}
