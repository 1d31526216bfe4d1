#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vexa::test {

// Runs a Python script with Debian's interpreter, whose packages (python3-openpyxl,
// python3-html5lib) serve as independent readers of what our writers produce. Returns standard
// output; a failure shows in standard error, which the caller prints.
inline QByteArray RunDebianPython(const QString &script, const QStringList &arguments,
                                  QByteArray *errors = nullptr)
{
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    QProcess process;
    process.start(python, QStringList{QStringLiteral("-c"), script} + arguments);
    process.waitForFinished(60000);
    if (errors)
        *errors = process.readAllStandardError();
    return process.readAllStandardOutput();
}

} // namespace vexa::test
