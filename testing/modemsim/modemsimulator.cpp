#include "modemsimulator.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace vexa::modemsim {

ModemSimulator::ModemSimulator(ModemOptions options) : m_engine(std::move(options)) {}

ModemSimulator::~ModemSimulator()
{
    Stop();
}

bool ModemSimulator::Start(QString *error)
{
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                  QString::fromLocal8Bit(std::strerror(errno)));
        Stop();
        return false;
    };
    if (m_master >= 0)
        return true;
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail("posix_openpt");
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail("ptsname");
    m_device = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &settings) != 0)
        return fail("open the terminal side");
    ::cfmakeraw(&settings); // a modem line has no echo or line editing of its own
    ::tcsetattr(m_slave, TCSANOW, &settings);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return fail("eventfd");
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void ModemSimulator::Stop()
{
    m_stop = true;
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    for (int *fd : {&m_master, &m_slave, &m_wake}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void ModemSimulator::Wake()
{
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

void ModemSimulator::QueueLocked(const QByteArray &bytes, std::chrono::milliseconds delay)
{
    if (bytes.isEmpty() || m_silent)
        return;
    m_output.push_back({std::chrono::steady_clock::now() + delay, bytes});
    Wake();
}

void ModemSimulator::Flush()
{
    std::lock_guard lock(m_lock);
    const auto now = std::chrono::steady_clock::now();
    while (!m_output.empty() && m_output.front().due <= now) {
        QByteArray &bytes = m_output.front().bytes;
        const ssize_t n = ::write(m_master, bytes.constData(), size_t(bytes.size()));
        if (n < 0)
            return; // the terminal side is full: poll says when it drains
        bytes.remove(0, n);
        if (!bytes.isEmpty())
            return;
        m_output.pop_front();
    }
}

void ModemSimulator::Run()
{
    using namespace std::chrono;
    while (!m_stop) {
        int timeout = -1;
        bool dueNow = false;
        {
            std::lock_guard lock(m_lock);
            if (!m_output.empty()) {
                const auto wait
                    = duration_cast<milliseconds>(m_output.front().due - steady_clock::now());
                dueNow = wait.count() <= 0;
                timeout = dueNow ? -1 : int(wait.count()) + 1;
            }
        }
        pollfd fds[2]
            = {{m_master, short(POLLIN | (dueNow ? POLLOUT : 0)), 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        }
        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard lock(m_lock);
                if (!m_silent) // a silent modem hears nothing and says nothing
                    QueueLocked(m_engine.Feed(QByteArray(buffer, int(n))), m_delay);
                m_received += n;
            }
        }
        Flush();
    }
}

bool ModemSimulator::InjectSms(const IncomingSms &sms)
{
    std::lock_guard lock(m_lock);
    bool ok = false;
    QueueLocked(m_engine.InjectSms(sms, &ok), std::chrono::milliseconds(0));
    return ok;
}

void ModemSimulator::InjectCall(const QString &number)
{
    std::lock_guard lock(m_lock);
    QueueLocked(m_engine.InjectCall(number), std::chrono::milliseconds(0));
}

int ModemSimulator::FillSim()
{
    std::lock_guard lock(m_lock);
    return m_engine.FillSim();
}

void ModemSimulator::SetSilent(bool silent)
{
    std::lock_guard lock(m_lock);
    m_silent = silent;
}

void ModemSimulator::SetReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_lock);
    m_delay = delay;
}

void ModemSimulator::SetRefuseSend(int cmsError)
{
    std::lock_guard lock(m_lock);
    m_engine.SetRefuseSend(cmsError);
}

QList<SentSms> ModemSimulator::SentMessages() const
{
    std::lock_guard lock(m_lock);
    return m_engine.Sent();
}

QList<QByteArray> ModemSimulator::CommandLines() const
{
    std::lock_guard lock(m_lock);
    return m_engine.CommandLines();
}

int ModemSimulator::StoredCount() const
{
    std::lock_guard lock(m_lock);
    return m_engine.StoredCount();
}

int ModemSimulator::PendingCount() const
{
    std::lock_guard lock(m_lock);
    return m_engine.PendingCount();
}

} // namespace vexa::modemsim
