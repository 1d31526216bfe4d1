#include "pgserver.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVersionNumber>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vexa::test {

namespace {

const char *const kServerUser = "postgres";
const char *const kStateFile = "server.state";

// The newest PostgreSQL bin folder Debian installed (/usr/lib/postgresql/<version>/bin), or
// VEXA_PG_BINDIR.
QString BinDir()
{
    const QString fromEnv = qEnvironmentVariable("VEXA_PG_BINDIR");
    if (!fromEnv.isEmpty())
        return QFile::exists(fromEnv + "/initdb") ? fromEnv : QString();
    QString best;
    QVersionNumber bestVersion;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &version : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(version + "/bin");
        const QVersionNumber number = QVersionNumber::fromString(version);
        if (QFile::exists(bin + "/initdb") && QFile::exists(bin + "/pg_ctl")
            && QFile::exists(bin + "/postgres") && (best.isEmpty() || number > bestVersion)) {
            best = bin;
            bestVersion = number;
        }
    }
    return best;
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

// In a child about to run as the server user: a working directory that user may not enter (a
// checkout only its owner may enter) is left for the root folder, which every user may enter.
void LeaveWorkingDirectory()
{
    if (RunningAsRoot() && chdir("/") != 0)
        _exit(126);
}

// Runs the program with its arguments (no shell), as the server user when we are root; output
// gets what it printed on both streams. Returns true when it exited with 0.
bool Run(QStringList arguments, QString *output = nullptr)
{
    if (RunningAsRoot())
        arguments = QStringList{"runuser", "-u", kServerUser, "--"} + arguments;
    std::vector<QByteArray> storage;
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        LeaveWorkingDirectory();
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            dup2(devNull, STDIN_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    QByteArray text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (output)
        *output = QString::fromLocal8Bit(text).trimmed();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A port of 127.0.0.1 that nothing listens on now.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

QString ReadLog(const QString &folder)
{
    QFile log(folder + "/server.log");
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()).trimmed()
                                         : QString();
}

// Stops the server and removes its folder once this process has ended, however it ends (a crash
// or a kill by ctest's time-out included): a watcher in a session of its own waits for the end of
// a pipe that only this process holds open.
void StopWhenThisProcessEnds(const QString &bin, const QString &folder)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    QStringList arguments{"sh", "-c", "read _; \"$@\" >/dev/null 2>&1; rm -rf \"$0\"", folder};
    if (RunningAsRoot())
        arguments << QStringList{"runuser", "-u", kServerUser, "--"};
    arguments << QStringList{bin + "/pg_ctl", "-D", folder + "/data", "-m", "immediate", "-w",
                             "stop"};
    std::vector<QByteArray> storage;
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        LeaveWorkingDirectory();
        setsid();
        dup2(pipeFds[0], STDIN_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[0]); // the write end stays open until this process ends
}

// Kills the server of that data folder when its stop did not end it: the postmaster named in its
// pid file, when that process is still a postgres of this folder. Its children end with it.
void KillServer(const QString &data)
{
    QFile pidFile(data + "/postmaster.pid");
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    const pid_t pid = pid_t(pidFile.readLine().trimmed().toLong());
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid <= 0 || !commandLine.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> arguments = commandLine.readAll().split('\0');
    if (arguments.isEmpty() || !arguments[0].endsWith("postgres")
        || !arguments.contains(data.toLocal8Bit()))
        return;
    kill(pid, SIGKILL);
}

std::atomic<PgServer *> g_shared{nullptr}; // set once Shared() has been called

} // namespace

PgServer &PgServer::Shared()
{
    static PgServer server;
    static std::once_flag started;
    std::call_once(started, [] {
        g_shared = &server;
        const QString stateDir = qEnvironmentVariable("VEXA_TEST_PGSERVER");
        if (stateDir.isEmpty() || !server.Attach(stateDir)) {
            if (server.Start())
                StopWhenThisProcessEnds(BinDir(), server.m_folder);
        }
    });
    return server;
}

PgServer::~PgServer()
{
    Stop();
}

bool PgServer::Start(Authentication authentication)
{
    const QString bin = BinDir();
    if (bin.isEmpty()) {
        m_skipReason = QStringLiteral("no PostgreSQL server here: /usr/lib/postgresql/*/bin/initdb "
                                      "is missing (Debian package postgresql)");
        return false;
    }
    const passwd *serverUser = RunningAsRoot() ? getpwnam(kServerUser) : nullptr;
    if (RunningAsRoot() && !serverUser) {
        m_error = QStringLiteral("running as root, but there is no user %1 to run the server")
                      .arg(kServerUser);
        return false;
    }
    QByteArray pattern = QDir::temp().filePath("vexa-pg-XXXXXX").toLocal8Bit();
    if (!mkdtemp(pattern.data())) {
        m_error = QStringLiteral("cannot make a temporary folder for the server");
        return false;
    }
    m_folder = QString::fromLocal8Bit(pattern);
    if (!m_stateFile.isEmpty()) {
        // Known before the server starts, so a start killed half-way leaves nothing the stop
        // fixture cannot find.
        QFile state(m_stateFile);
        if (state.open(QIODevice::WriteOnly | QIODevice::Truncate))
            state.write(("folder=" + m_folder + "\n").toLocal8Bit());
    }
    if (serverUser && chown(pattern.constData(), serverUser->pw_uid, serverUser->pw_gid) != 0) {
        m_error = QStringLiteral("cannot give %1 to the user %2").arg(m_folder, kServerUser);
        Stop();
        return false;
    }
    const QString data = m_folder + "/data";
    QString output;
    if (!Run({bin + "/initdb", "-D", data, "-A", "trust", "-U", kServerUser, "-E", "UTF8",
              "--locale=C", "--no-sync", "--no-instructions"},
             &output)) {
        m_error = QStringLiteral("initdb failed: ") + output;
        Stop();
        return false;
    }
    if (authentication == Authentication::PasswordsButSuperuser) {
        // The server is reached over 127.0.0.1 only; the first matching line decides.
        QFile hba(data + "/pg_hba.conf");
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || hba.write(QStringLiteral("host all %1 127.0.0.1/32 trust\n"
                                        "host all all 127.0.0.1/32 scram-sha-256\n")
                             .arg(QLatin1String(kServerUser))
                             .toLocal8Bit())
                   < 0) {
            m_error = QStringLiteral("cannot write ") + hba.fileName();
            Stop();
            return false;
        }
    }
    // A port is free when we look, but another program may take it before the server binds it:
    // try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = FreePort();
        const QString options
            = QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -c unix_socket_directories='' "
                             "-c fsync=off -c synchronous_commit=off -c full_page_writes=off "
                             "-c max_connections=300 -c shared_buffers=32MB")
                  .arg(port);
        if (Run({bin + "/pg_ctl", "-D", data, "-l", m_folder + "/server.log", "-w", "-t", "60",
                 "-o", options, "start"},
                &output)) {
            m_port = port;
            return true;
        }
        Run({bin + "/pg_ctl", "-D", data, "-m", "immediate", "-w", "stop"});
    }
    m_error = QStringLiteral("the PostgreSQL server did not start: ") + output + "\n"
              + ReadLog(m_folder);
    Stop();
    return false;
}

void PgServer::Stop()
{
    if (m_folder.isEmpty())
        return;
    const QString bin = BinDir();
    const QString data = m_folder + "/data";
    // The server goes before its folder, and surely: a server whose stop is slow is killed. Its
    // pid file tells that it runs, also where a start was cut short before the port was known.
    if (!bin.isEmpty() && QFile::exists(data + "/postmaster.pid")
        && !Run({bin + "/pg_ctl", "-D", data, "-m", "immediate", "-w", "-t", "30", "stop"}))
        KillServer(data);
    QDir(m_folder).removeRecursively();
    m_folder.clear();
    m_port = 0;
}

bool PgServer::CreateDatabase(QString &name, QString *error)
{
    static std::atomic<int> counter{0};
    const QString candidate = QStringLiteral("vexa_%1_%2").arg(getpid()).arg(++counter);
    if (!RunAdmin(QStringLiteral("CREATE DATABASE ") + candidate, error))
        return false;
    name = candidate;
    std::lock_guard lock(m_createdLock);
    m_created << candidate;
    return true;
}

void PgServer::DropCreatedDatabases()
{
    QStringList created;
    {
        std::lock_guard lock(m_createdLock);
        created.swap(m_created);
    }
    // FORCE ends the connections this program still holds open to them.
    for (const QString &name : created)
        RunAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

void PgServer::DropSharedDatabases()
{
    // A server of this process's own goes whole at its end.
    if (PgServer *shared = g_shared; shared && shared->m_folder.isEmpty())
        shared->DropCreatedDatabases();
}

bool PgServer::RunAdmin(const QString &sql, QString *error)
{
    static std::atomic<int> counter{0};
    if (!IsRunning()) {
        if (error)
            *error = m_error.isEmpty() ? m_skipReason : m_error;
        return false;
    }
    const QString connection = QStringLiteral("vexa-pgserver-admin-%1").arg(++counter);
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(m_port);
        admin.setUserName(QLatin1String(kServerUser));
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery query(admin);
            ok = query.exec(sql);
            if (!ok && error)
                *error = query.lastError().text();
        } else if (error) {
            *error = admin.lastError().text();
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool PgServer::StartShared(const QString &stateDir)
{
    StopShared(stateDir); // a server left by a run that was killed
    QDir().mkpath(stateDir);
    QFile state(stateDir + "/" + kStateFile);
    m_stateFile = state.fileName();
    const bool started = Start();
    if (!state.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (started)
        state.write(QStringLiteral("port=%1\nfolder=%2\n").arg(m_port).arg(m_folder).toLocal8Bit());
    else if (!m_skipReason.isEmpty())
        state.write(("skip=" + m_skipReason + "\n").toLocal8Bit());
    else
        state.write(("error=" + QString(m_error).replace('\n', ' ') + "\n").toLocal8Bit());
    m_folder.clear(); // the stop fixture removes it, not this object's end
    return started || !m_skipReason.isEmpty();
}

void PgServer::StopShared(const QString &stateDir)
{
    PgServer server;
    if (!server.Attach(stateDir, &server.m_folder))
        return;
    server.Stop();
    QFile::remove(stateDir + "/" + kStateFile);
}

bool PgServer::Attach(const QString &stateDir, QString *folder)
{
    QFile state(stateDir + "/" + kStateFile);
    if (!state.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : state.readAll().split('\n')) {
        if (line.startsWith("port="))
            m_port = line.mid(5).toInt();
        else if (line.startsWith("skip="))
            m_skipReason = QString::fromLocal8Bit(line.mid(5));
        else if (line.startsWith("error="))
            m_error = QString::fromLocal8Bit(line.mid(6));
        else if (line.startsWith("folder=") && folder)
            *folder = QString::fromLocal8Bit(line.mid(7));
    }
    return m_port > 0 || !m_skipReason.isEmpty() || !m_error.isEmpty()
           || (folder && !folder->isEmpty());
}

} // namespace vexa::test
