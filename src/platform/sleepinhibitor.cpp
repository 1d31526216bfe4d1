#include "sleepinhibitor.h"

#include <QByteArray>
#include <QByteArrayList>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace vexa::platform {

namespace {

// How long a local program may take to start and answer, or to end: only reached when
// something is wrong, so it is generous for a loaded machine.
constexpr int AnswerMs = 10000;
const QByteArray Probe = "held\n";

struct Pipe
{
    int read = -1;
    int write = -1;
    bool Open()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
    static void Close(int &fd)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    ~Pipe()
    {
        Close(read);
        Close(write);
    }
};

// Reads from fd until the text holds `until`, the writer closes, or the time runs out.
QByteArray ReadFor(int fd, const QByteArray &until, int timeoutMs)
{
    QByteArray text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (until.isEmpty() || !text.contains(until)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd watched{fd, POLLIN, 0};
        const int ready = poll(&watched, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[512];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the writer closed
        text.append(buffer, got);
    }
    return text;
}

// Waits for the child to end, ending it when it does not within the time.
void Reap(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 10); // the child is ending on its own; look again shortly
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

SleepInhibitor::SleepInhibitor(QString program) : m_program(std::move(program)) {}

SleepInhibitor::~SleepInhibitor()
{
    Release();
}

bool SleepInhibitor::Acquire(const QString &who, const QString &why, QString &reason)
{
    Release();
    Pipe input;
    Pipe output;
    Pipe errors;
    if (!input.Open() || !output.Open() || !errors.Open()) {
        reason = QStringLiteral("no pipe for %1: %2")
                     .arg(m_program, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // systemd-inhibit runs "cat" only once the lock is held, and cat echoes the probe waiting in
    // its input, so the echo proves the lock and an end without it is a refusal. The probe is in
    // the pipe before the child exists: no write can meet a child that already ended.
    if (write(input.write, Probe.constData(), size_t(Probe.size())) != Probe.size()) {
        reason = QStringLiteral("no pipe for %1").arg(m_program);
        return false;
    }
    const QByteArrayList arguments{
        m_program.toLocal8Bit(),      "--what=sleep:idle", "--who=" + who.toLocal8Bit(),
        "--why=" + why.toLocal8Bit(), "--mode=block",      "cat"};
    std::vector<char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors.write, STDERR_FILENO);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        reason = QStringLiteral("%1 cannot be run: %2")
                     .arg(m_program, QString::fromLocal8Bit(strerror(failed)));
        return false;
    }
    Pipe::Close(input.read);
    Pipe::Close(output.write);
    Pipe::Close(errors.write);

    if (ReadFor(output.read, Probe, AnswerMs).contains(Probe)) {
        m_pid = pid;
        m_input = input.write;
        input.write = -1;
        return true;
    }
    Pipe::Close(input.write);
    const QString said = QString::fromLocal8Bit(ReadFor(errors.read, {}, AnswerMs)).trimmed();
    Reap(pid);
    reason = QStringLiteral("%1 ended without taking the lock%2")
                 .arg(m_program, said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    return false;
}

void SleepInhibitor::Release()
{
    if (m_pid <= 0)
        return;
    // cat ends at the end of its input, and systemd-inhibit drops the lock as its command ends.
    Pipe::Close(m_input);
    Reap(m_pid);
    m_pid = -1;
}

} // namespace vexa::platform
