/*
 * Appends one tab-separated record per received message to a daily UTF-16LE log in the folder the
 * entry names. Execute makes the folder, names the day's file from the current clock, looks up the
 * sender's contact name, formats the record with Line and appends it, writing the byte-order mark
 * only while the file is still empty.
 */
#include "actionsavetotext.h"

#include "actionfiles.h"
#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace {

QString Flattened(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text;
}

void Attention(const QString &text)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Attention,
                                         QStringLiteral("Export to Text Document: ") + text);
}

} // namespace

QString CActionSaveToText::FileName(const QDate &day)
{
    // Day and month are two digits and the year four, so day 5 of month 3 gives "VexaLog0503"
    // followed by the year.
    return QString::asprintf("VexaLog%02d%02d%04d.txt", day.day(), day.month(), day.year());
}

QString CActionSaveToText::Line(const QDateTime &when, const QString &name, const QString &number,
                                const QString &text)
{
    const QDate date = when.date();
    const QTime time = when.time();
    return QString::asprintf("%02d/%02d/%04d\t%02d:%02d:%02d\t", date.day(), date.month(),
                             date.year(), time.hour(), time.minute(), time.second())
           + Flattened(name) + QLatin1Char('\t') + Flattened(number) + QLatin1Char('\t')
           + Flattened(text) + QStringLiteral("\r\n");
}

void CActionSaveToText::Execute(const CAction &entry, SMS_RCV_ITEM &item,
                                const QString &senderNumber)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    const QString folder = actionfiles::Resolve(entry.Param(0));
    // An empty resolved path is refused before mkpath, which also succeeds when the folder already
    // exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        Attention(QStringLiteral("the folder \"%1\" cannot be made").arg(entry.Param(0)));
        return;
    }
    const QDateTime now = vexa::platform::Clock::Now();
    const QString path = QDir(folder).filePath(FileName(now.date()));
    handler->Log(CDebugTool::Note, QStringLiteral("Triggering Auto Save to Text action!"));

    QString name = QStringLiteral("Unknown");
    if (CBaseAddrBkManager *addressBook = handler->GetAddressBookManager()) {
        long userID = 0;
        if (addressBook->FindUserIDByMobile(userID, senderNumber))
            addressBook->GetNameByUserID(userID, name);
    }

    QFile file(path);
    // ReadWrite with Append creates a missing file and puts each write at its end, so earlier
    // lines stay as they are.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        Attention(QStringLiteral("%1 cannot be opened: %2").arg(path, file.errorString()));
        return;
    }
    // A new file starts with the byte-order mark.
    QStringEncoder encoder(QStringConverter::Utf16LE, file.size() == 0
                                                          ? QStringConverter::Flag::WriteBom
                                                          : QStringConverter::Flag::Default);
    const QByteArray bytes = encoder.encode(Line(now, name, senderNumber, item.Message));
    // A short write or failed flush is only logged; part of the line may already be in the file.
    if (file.write(bytes) != bytes.size() || !file.flush())
        Attention(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()));
}
