#include "serialcomm.h"

#include "datafolder.h"
#include "inifile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

// A port that takes no byte for this long is given up on, so a wedged device cannot hold the
// driver's port lock (and every thread waiting for it) forever.
constexpr int kWriteStallMs = 5000;

tcflag_t CharacterSize(unsigned char dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8; // 0 (missing) and anything outside 5 to 8
    }
}

tcflag_t ParityFlags(unsigned char parity)
{
    switch (parity) {
    case CSerialComm::OddParity:
        return PARENB | PARODD;
    case CSerialComm::EvenParity:
        return PARENB;
    case CSerialComm::MarkParity:
        return PARENB | CMSPAR | PARODD;
    case CSerialComm::SpaceParity:
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

} // namespace

CSerialComm::CSerialComm() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CSerialComm::~CSerialComm()
{
    Close();
    if (m_wake >= 0)
        ::close(m_wake);
}

QString CSerialComm::DevicePath(int port)
{
    const QString key = QStringLiteral("COM%1").arg(port);
    const auto mapped = IniFile::Read(DataFolder::FilePath(QStringLiteral("EIM.ini")),
                                      QStringLiteral("SerialPorts"), key);
    if (mapped && !mapped->isEmpty())
        return *mapped;
    return QStringLiteral("/dev/ttyUSB%1").arg(port - 1);
}

std::optional<unsigned> CSerialComm::SpeedCode(int baud)
{
    static constexpr std::pair<int, speed_t> kSpeeds[] = {
        {0, B115200}, // missing setting
        {300, B300},         {600, B600},         {1200, B1200},       {2400, B2400},
        {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},
        {500000, B500000},   {576000, B576000},   {921600, B921600},   {1000000, B1000000},
        {1500000, B1500000}, {2000000, B2000000}, {3000000, B3000000}, {4000000, B4000000},
    };
    for (const auto &[rate, code] : kSpeeds)
        if (rate == baud)
            return code;
    return std::nullopt;
}

unsigned CSerialComm::ControlFlags(unsigned char dataBits, unsigned char stopBits,
                                   unsigned char parity)
{
    tcflag_t flags = CharacterSize(dataBits) | ParityFlags(parity);
    // termios has no 1.5 stop bits; the UART gives 1.5 for two with 5 data bits.
    if (stopBits == OneHalfStopBits || stopBits == TwoStopBits)
        flags |= CSTOPB;
    return flags;
}

bool CSerialComm::Open(int port, int baud, unsigned char dataBits, unsigned char stopBits,
                       unsigned char parity, bool, int)
{
    if (port < 1)
        return false;
    return OpenDevice(DevicePath(port), baud, dataBits, stopBits, parity);
}

bool CSerialComm::OpenDevice(const QString &path, int baud, unsigned char dataBits,
                             unsigned char stopBits, unsigned char parity)
{
    const auto speed = SpeedCode(baud);
    if (path.isEmpty() || !speed)
        return false;
    const QByteArray device = path.toLocal8Bit();

    std::unique_lock lock(m_lock);
    m_lastOpenBusy = false;
    if (m_fd >= 0)
        return false;
    ++m_openAttempts;
    const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_lastOpenBusy = errno == EBUSY; // another program holds it in exclusive mode
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_lastOpenBusy = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    termios settings{};
    // Exclusive mode: no other program (a desktop's modem manager probing new devices) opens the
    // device while it is ours, whether or not it honours the advisory lock.
    if (::ioctl(fd, TIOCEXCL) != 0 || ::tcgetattr(fd, &settings) != 0) {
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    settings.c_cflag |= CLOCAL | CREAD | ControlFlags(dataBits, stopBits, parity);
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetspeed(&settings, *speed) != 0 || ::tcsetattr(fd, TCSANOW, &settings) != 0) {
        ::close(fd);
        return false;
    }
    ::tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    return true;
}

bool CSerialComm::Close()
{
    // A reader asleep in WaitReadable holds the port shared: it is woken and starts no new wait,
    // so the close does not wait for bytes that may never come.
    m_closing = true;
    Wake();
    std::unique_lock lock(m_lock);
    m_closing = false;
    if (m_fd < 0)
        return false;
    // Exclusive mode stays with the device while any other descriptor keeps it open.
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
    return true;
}

CSerialComm::Readiness CSerialComm::WaitReadable(std::chrono::milliseconds timeout)
{
    std::shared_lock lock(m_lock);
    if (m_fd < 0 || m_closing)
        return Readiness::Closed;
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
    const int wait = timeout.count() < 0 ? -1 : int(std::min<qint64>(timeout.count(), INT_MAX));
    int ready = 0;
    do
        ready = ::poll(fds, m_wake >= 0 ? 2 : 1, wait);
    while (ready < 0 && errno == EINTR);
    if (ready > 0 && (fds[1].revents & POLLIN)) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        return m_closing ? Readiness::Closed : Readiness::Woken;
    }
    if (ready > 0)
        return Readiness::Readable; // bytes, or a hang-up the next read reports
    return Readiness::TimedOut;
}

void CSerialComm::Wake()
{
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

bool CSerialComm::IsOpened() const
{
    std::shared_lock lock(m_lock);
    return m_fd >= 0;
}

int CSerialComm::SendData(const char *bytes, int count)
{
    std::shared_lock lock(m_lock);
    if (m_fd < 0)
        return -1;
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(m_fd, bytes + written, size_t(count - written));
        if (n > 0) {
            written += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            break;
        pollfd ready{m_fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, kWriteStallMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0 || (ready.revents & (POLLERR | POLLNVAL)))
            break;
    }
    return written;
}

int CSerialComm::ReadData(char *buffer, unsigned long size)
{
    std::shared_lock lock(m_lock);
    if (m_fd < 0 || size == 0)
        return 0;
    for (;;) {
        ++m_deviceReads;
        const ssize_t n = ::read(m_fd, buffer, std::min<unsigned long>(size, INT_MAX));
        if (n > 0)
            return int(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return -1; // EIO: the far end is gone
        // With VMIN and VTIME 0 an empty read returns 0 both when nothing is waiting and when
        // the line was hung up (a USB modem pulled out); only the hang-up flag tells them apart.
        pollfd state{m_fd, POLLIN, 0};
        if (::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return -1;
        return 0;
    }
}

} // namespace vexa::platform
