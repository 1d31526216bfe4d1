#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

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

// The same for a script that prints one JSON object; a script that writes to standard error
// fails the test.
inline QJsonObject RunDebianPythonJson(const char *script, const QStringList &arguments)
{
    QByteArray errors;
    const QByteArray output = RunDebianPython(QString::fromLatin1(script), arguments, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    return QJsonDocument::fromJson(output).object();
}

// The rows of a workbook sheet as openpyxl reads them, every cell as text ("" for none).
inline QJsonArray OpenpyxlRows(const QString &path, const QString &sheet, QByteArray *errors)
{
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]
print(json.dumps([["" if v is None else str(v) for v in row] for row in ws.iter_rows(values_only=True)]))
)");
    return QJsonDocument::fromJson(RunDebianPython(script, {path, sheet}, errors)).array();
}

} // namespace vexa::test
