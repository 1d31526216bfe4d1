#include "pcidentity.h"

#include <QFile>
#include <QList>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace vexa::platform {

namespace {

// Field 22 of /proc/<pid>/stat: the process's start in clock ticks after boot. The second field
// (the command) is in parentheses and may hold blanks, so fields are counted after its end.
std::optional<qint64> StartOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype commandEnd = line.lastIndexOf(')');
    if (commandEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(commandEnd + 1).simplified().split(' ');
    constexpr int kStartAfterCommand = 22 - 3; // fields 3 .. 22
    if (fields.size() <= kStartAfterCommand)
        return std::nullopt;
    bool ok = false;
    const qint64 start = fields[kStartAfterCommand].toLongLong(&ok);
    return ok ? std::optional<qint64>(start) : std::nullopt;
}

} // namespace

PcIdentity PcIdentity::ThisRun()
{
    static const PcIdentity run = [] {
        PcIdentity made;
        made.host = QSysInfo::machineHostName();
        made.machineId = QSysInfo::machineUniqueId();
        made.bootId = QSysInfo::bootUniqueId();
        made.pid = ::getpid();
        made.processStart = StartOf(made.pid).value_or(0);
        return made;
    }();
    // The host name may change while the program runs; the rest cannot.
    PcIdentity now = run;
    now.host = QSysInfo::machineHostName();
    return now;
}

QByteArray PcIdentity::Note() const
{
    return QByteArray::number(pid) + '\n' + QByteArray(program_invocation_short_name) + '\n'
           + host.toUtf8() + '\n' + machineId + '\n' + bootId + '\n'
           + QByteArray::number(processStart) + '\n';
}

PcIdentity PcIdentity::FromNote(const QByteArray &note)
{
    const QList<QByteArray> lines = note.split('\n');
    const auto line
        = [&](int index) { return index < lines.size() ? lines[index].trimmed() : QByteArray(); };
    PcIdentity named;
    named.pid = line(0).toLongLong();
    named.host = QString::fromUtf8(line(2));
    named.machineId = line(3);
    named.bootId = line(4);
    named.processStart = line(5).toLongLong();
    return named;
}

bool PcIdentity::SamePcAs(const PcIdentity &other) const
{
    return host.compare(other.host, Qt::CaseInsensitive) == 0 // host names know no case
           && !machineId.isEmpty() && machineId == other.machineId;
}

bool PcIdentity::IsEndedRunHere() const
{
    const PcIdentity here = ThisRun();
    return SamePcAs(here) && !bootId.isEmpty() && bootId == here.bootId && pid > 0
           && !ProcessRuns(pid, processStart);
}

bool ProcessRuns(qint64 pid, qint64 start)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    if (start == 0)
        return true;
    // Gone between the two looks, or another process with that ID since.
    const std::optional<qint64> now = StartOf(pid);
    return now && *now == start;
}

} // namespace vexa::platform
