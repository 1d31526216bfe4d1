#include "bindfsmount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace vexa::test {

namespace {

// The program's exit code, or -1 when it could not run or did not end within 30 s.
int Run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

BindfsMount::BindfsMount(const QString &folder)
{
    if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
        m_whyNot = QStringLiteral("no FUSE here (/dev/fuse is missing)");
        return;
    }
    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (bindfs.isEmpty()) {
        m_whyNot = QStringLiteral("bindfs is not installed (Debian package bindfs)");
        return;
    }
    // Kept by hand: removing it while still mounted would empty the folder seen through it.
    QTemporaryDir mountPoint;
    mountPoint.setAutoRemove(false);
    m_path = mountPoint.path();
    QString output;
    if (Run(bindfs, {folder, m_path}, &output) != 0) {
        m_whyNot = QStringLiteral("mounting is not allowed here: bindfs says \"%1\"").arg(output);
        QDir().rmdir(m_path);
        return;
    }
    m_mounted = true;
}

BindfsMount::~BindfsMount()
{
    if (m_mounted) {
        // Lazy: a process of a failed test that still has a file open does not keep it mounted.
        const QString fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount"));
        const QString fusermount3 = QStandardPaths::findExecutable(QStringLiteral("fusermount3"));
        const QString tool = fusermount.isEmpty() ? fusermount3 : fusermount;
        if (tool.isEmpty() || Run(tool, {QStringLiteral("-u"), QStringLiteral("-z"), m_path}) != 0)
            Run(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
    }
    if (!m_path.isEmpty())
        QDir().rmdir(m_path); // only once empty: never the share's files
}

} // namespace vexa::test
