#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QLockFile>
#include <QString>

namespace vexa::test {

// What Qt's QLockFile writes into a lock file (process ID, program name, host, machine and boot),
// as a program killed while it held the lock leaves it, naming the given process and program:
// the contents are those of a lock taken here in the scratch folder, with the first two lines
// replaced.
inline QByteArray QtLockFileNaming(qint64 pid, const QByteArray &program,
                                   const QString &scratchFolder)
{
    QLockFile model(scratchFolder + "/model.lock");
    QByteArray contents;
    if (model.tryLock(0)) {
        QFile file(model.fileName());
        if (file.open(QIODevice::ReadOnly))
            contents = file.readAll();
        model.unlock();
    }
    QList<QByteArray> lines = contents.split('\n');
    if (lines.size() >= 2) {
        lines[0] = QByteArray::number(pid);
        lines[1] = program;
    }
    return lines.join('\n');
}

} // namespace vexa::test
