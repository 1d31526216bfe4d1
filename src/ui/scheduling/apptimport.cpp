/*
 * Holds the steps of the appointment import as free functions plus the Importer class, so each
 * step can be run without the dialog. SplitLines cuts the text into lines and SplitFields cuts a
 * line into fields, while CountColumns sizes the column mapping. Importer uses that mapping to
 * turn each row into a CApptItem copied from a template built from Settings. It creates any
 * appointment book or contact it cannot find along the way, and Run stores every converted row in
 * one ImportAppointments call. The current book ID carries from row to row, so rows are converted
 * in file order. ClosingMessage, ReportLines, ReportPath and WriteReport turn the outcome into the
 * user's message and a log file.
 */
#include "apptimport.h"

#include "apptrules.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/numberform.h"
#include "core/delimitedtext.h"
#include "platform/filereplace.h"
#include "platform/progress.h"
#include "scheduling/apptbkmanager.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace vexa::ui::apptimport {

const QStringList &ColumnNames()
{
    // The order matches the Column enum; ClosingMessage indexes this list with StartTime.
    static const QStringList names{QStringLiteral("Appt Book Name"),
                                   QStringLiteral("Recipient Name"),
                                   QStringLiteral("Recipient Mobile No."),
                                   QStringLiteral("Appt Start Time"),
                                   QStringLiteral("Appt Duration (min.)"),
                                   QStringLiteral("Subject"),
                                   QStringLiteral("Remarks")};
    return names;
}

QStringList SplitLines(const QString &text)
{
    // "\r\n" comes first in the alternation, so a CR LF pair is one break rather than two with an
    // empty line between them.
    static const QRegularExpression LineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(LineEnd);
    // Only one trailing empty piece is dropped: "a\nb\n" gives two lines, "a\n\n" gives "a" and an
    // empty line, and empty text gives no lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

int CountColumns(const QStringList &lines)
{
    // Commas are counted raw, so lines "a,b" and "a,b,c" give 3 columns.
    qsizetype most = 0;
    for (const QString &line : lines)
        most = std::max(most, line.count(QLatin1Char(',')));
    return int(most) + 1;
}

QStringList SplitFields(const QString &line)
{
    QStringList fields;
    qsizetype at = 0;
    // An empty line yields no fields, and a trailing comma adds no empty field: "a," gives just
    // "a", because the position moves to 2 and the loop ends.
    while (at < line.size()) {
        const qsizetype comma = line.indexOf(QLatin1Char(','), at);
        if (comma < 0) {
            fields << line.mid(at);
            break;
        }
        // A quote counts only when it comes before the next comma; a quote later in the line is
        // left for a later field.
        const qsizetype quote = line.indexOf(QLatin1Char('"'), at);
        if (quote >= 0 && quote < comma) {
            const qsizetype closing = line.indexOf(QLatin1Char('"'), quote + 1);
            if (closing < 0) { // never closed: the rest of the line is the field
                fields << line.mid(quote + 1);
                break;
            }
            fields << line.mid(quote + 1, closing - quote - 1);
            // The closing quote and the character after it are skipped. For "x,y",z the quote is
            // at 0, the comma at 2 and the closing quote at 4, so the field is x,y and the next
            // start is 6, where z is the last field.
            at = closing + 2;
        } else {
            fields << line.mid(at, comma - at);
            at = comma + 1;
        }
    }
    return fields;
}

QString CleanMobile(const QString &mobile)
{
    const QString packed = vexa::addressbook::WithoutSeparators(mobile);
    QString kept;
    for (qsizetype i = 0; i < packed.size(); ++i) {
        const QChar c = packed.at(i);
        // Only the leading run is kept, and it stops at the first other character. For example,
        // "0412x99" gives "0412", while "+" alone or "++1" leaves just "+", which becomes empty.
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (i == 0 && c == QLatin1Char('+')))
            kept += c;
        else
            break;
    }
    return kept == QLatin1String("+") ? QString() : kept;
}

namespace {

// The whole number a text starts with (after blanks), 0 when none, as the C library reads it.
int LeadingNumber(const QString &text)
{
    // At most nine characters are read, sign included, so the value always fits an int. For
    // example, "12abc" gives 12, " 0930" gives 930, and "abc" or "-" gives 0, because the empty or
    // sign-only prefix does not convert.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size()
        && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit() && end < 9)
        ++end;
    return trimmed.left(end).toInt();
}

QString StripQuotes(QString text)
{
    // Every leading and trailing quote is removed, not just one pair.
    while (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    return text;
}

} // namespace

Importer::Importer(CApptBkManager &appts, CBaseAddrBkManager *addressBook, const Settings &settings,
                   std::vector<int> mapping)
    : m_appts(appts), m_addressBook(addressBook), m_mapping(std::move(mapping)),
      m_duration(settings.duration)
{
    // Every row starts from this template, so the date, priority and reminder settings are the
    // dialog's, whatever the file says.
    m_template.ApptYr = settings.date.year();
    m_template.ApptMonth = quint8(settings.date.month());
    m_template.ApptDay = quint8(settings.date.day());
    m_template.Priority = quint8(settings.priority);
    // Each reminder slot gets the same count, unit, preferred time, pending status and message
    // type through its member pointers. Only Message1 gets the text.
    for (const CApptReminderFields &fields : ApptReminders) {
        m_template.*fields.Num = settings.reminderNum;
        m_template.*fields.DateType = quint8(settings.unit);
        m_template.*fields.PreferHour = quint8(settings.prefer.hour());
        m_template.*fields.PreferMinute = quint8(settings.prefer.minute());
        m_template.*fields.SMSStatus = CApptItem::Pending;
        m_template.*fields.DCS = quint8(settings.messageType);
    }
    m_template.Message1 = settings.message;
}

int Importer::BookID(const QString &name)
{
    // A negative ID means there is no book of that name, so one is added.
    const int found = m_appts.GetApptBookID(name);
    if (found >= 0)
        return found;
    CApptBookItem book;
    book.ApptBookName = name;
    // When adding fails, the row falls back to the current m_book, which is the previous row's
    // book, or 0 before any.
    return m_appts.AddApptBook(book) == 0 ? book.ApptBookID : m_book;
}

long Importer::ContactID(const QString &name, const QString &mobile)
{
    // Without an address book no recipient can be attached, so the row is imported without a
    // reminder.
    if (!m_addressBook)
        return -1;
    // Looked up as it would be stored: a number written the national way finds its contact.
    const long found
        = m_addressBook->FindUserIDByNameAndMobile(name, m_addressBook->MobileWithAreaCode(mobile));
    if (found >= 0)
        return found;
    // A new contact keeps the mobile number as cleaned, not the area-code form used for the
    // lookup.
    CUser contact;
    contact.ContactInfoStr[0] = name;
    contact.ContactInfoStr[1] = mobile;
    QString error;
    // A contact that fails validation or cannot be added gives -1, and the appointment then goes
    // without a reminder.
    if (!m_addressBook->ValidateContact(contact, error) || m_addressBook->AddContact(contact) != 0)
        return -1;
    // When the add leaves no positive UserID, the highest ID in the book is taken as the new
    // contact's.
    return contact.UserID > 0 ? contact.UserID : m_addressBook->GetHighestID();
}

bool Importer::ConvertRow(const QStringList &cells, CApptItem &appt, QString *reason)
{
    // Copying the template first means nothing from the previous row is carried over, apart from
    // m_book.
    appt = m_template;
    QString name, mobile;
    bool startValid = false, durationValid = false, subjectValid = false;
    int duration = 0;
    // Cells beyond the mapping, and mapping entries beyond a short row, are ignored. A -1 mapping
    // matches no case.
    for (size_t column = 0; column < m_mapping.size() && column < size_t(cells.size()); ++column) {
        const QString cell = StripQuotes(cells[qsizetype(column)]);
        switch (m_mapping[column]) {
        case BookName:
            // Each non-empty book cell is looked up again, and a new name creates its book at
            // once, even if the row is later skipped.
            if (!cell.isEmpty())
                m_book = BookID(cell);
            break;
        case RecipientName:
            name = cell;
            break;
        case RecipientMobile:
            mobile = cell;
            break;
        case StartTime:
            // A cell without a colon, such as "9.30", leaves the start invalid. "9:30" gives hour
            // 9 and minute 30. Only two characters follow the colon, so "9:3pm" gives minute 3,
            // and "25:00" fails the range check.
            if (const qsizetype colon = cell.indexOf(QLatin1Char(':')); colon >= 0) {
                const int hour = LeadingNumber(cell.left(colon));
                const int minute = LeadingNumber(cell.mid(colon + 1, 2));
                startValid = hour >= 0 && hour < 24 && minute >= 0 && minute < 60;
                appt.StartHour = quint8(hour);
                appt.StartMinute = quint8(minute);
            }
            break;
        case Duration:
            // A cell such as "45 min" gives 45. Zero, a negative number or no number uses the
            // dialog's duration instead.
            duration = LeadingNumber(cell);
            durationValid = duration > 0;
            break;
        case Subject:
            appt.Subject = cell;
            subjectValid = !cell.isEmpty();
            break;
        case Remarks:
            appt.Remarks = cell;
            break;
        }
    }
    appt.ApptBookID = m_book;
    // With name N the subject becomes "N 's Appt"; with no name it is "Generic Appointment".
    if (!subjectValid)
        appt.Subject = name.isEmpty() ? QStringLiteral("Generic Appointment")
                                      : QStringLiteral("%1 's Appt").arg(name);
    if (!startValid)
        return false;
    const QDateTime start(appt.ApptDate(), QTime(appt.StartHour, appt.StartMinute));
    const unsigned minutes = durationValid ? unsigned(duration) : m_duration;
    // With the default 30 minutes, a start of 23:30 ends at 00:00 on the next day and is rejected,
    // while 23:00 plus 59 minutes ends at 23:59 and is kept.
    const QDateTime end = start.addSecs(qint64(minutes) * 60);
    // An appointment is one day's: its end is kept as a time of the start's day, so one that
    // would run past midnight cannot be stored.
    if (end.date() != start.date()) {
        if (reason)
            *reason = QStringLiteral("the appointment would end on another day (%1 minutes)")
                          .arg(minutes);
        return false;
    }
    appt.EndHour = quint8(end.time().hour());
    appt.EndMinute = quint8(end.time().minute());
    if (const QString order = EndBeforeStartMessage(start.time(), end.time()); !order.isEmpty()) {
        if (reason)
            *reason = order;
        return false;
    }

    appt.Recipients.clear();
    // The reminder stays off unless a recipient is attached below.
    appt.SMSReminder = appt.IsFirstSMS = 0;
    const QString number = CleanMobile(mobile);
    if (!name.isEmpty() && !number.isEmpty()) {
        // A reminder without anyone to send it to is no reminder: it stays off when the contact
        // could neither be found nor added.
        const long userID = ContactID(name, number);
        if (userID >= 0) {
            appt.Recipients.push_back(CRecipient{CRecipient::Contact, userID});
            appt.SMSReminder = appt.IsFirstSMS = 1;
        }
    }
    // Called last, once the date, times and book are final.
    appt.ComputeApptDateTime();
    return true;
}

int Importer::Run(const std::vector<QStringList> &rows, platform::IProgress &progress,
                  std::vector<CApptItem> &imported)
{
    // Each Run starts from empty outputs and counts.
    imported.clear();
    m_skipped.clear();
    m_skippedCount = 0;
    // One step per row plus one for the store: 10 rows give the range 0 to 11.
    progress.SetRange(0, int(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Cancelling stores no appointments, but any book or contact that earlier rows created
        // stays.
        if (progress.Cancelled())
            return -1;
        CApptItem appt;
        QString reason;
        if (ConvertRow(rows[i], appt, &reason)) {
            imported.push_back(std::move(appt));
        } else {
            // A blank line is no row anyone meant to import.
            if (std::any_of(rows[i].begin(), rows[i].end(),
                            [](const QString &cell) { return !cell.trimmed().isEmpty(); }))
                ++m_skippedCount;
            // A row without a valid start time has no reason, so it is counted but not listed.
            if (!reason.isEmpty())
                m_skipped << QStringLiteral("Row %1: %2").arg(i + 1).arg(reason);
        }
        progress.StepIt();
    }
    if (progress.Cancelled())
        return -1;
    // Everything is stored in one call, and the manager's code is returned unchanged.
    const int result = m_appts.ImportAppointments(imported);
    progress.StepIt();
    return result;
}

QString ClosingMessage(int imported, int skipped)
{
    if (skipped == 0 && imported > 0)
        return QStringLiteral("Appointment imported successfully!");
    if (skipped == 0)
        return QStringLiteral("The file holds no appointment: nothing was imported.");
    // For 1 imported and 2 skipped this reads "1 appointment imported, 2 rows skipped.", followed
    // by what a row needs.
    return QStringLiteral("%1 %2 imported, %3 %4 skipped.\nA row is imported when its \"%5\" "
                          "column holds a time such as 9:30 and the appointment ends on the "
                          "same day.")
        .arg(imported)
        .arg(imported == 1 ? QStringLiteral("appointment") : QStringLiteral("appointments"))
        .arg(skipped)
        .arg(skipped == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
        .arg(ColumnNames()[StartTime]);
}

QStringList ReportLines(const QDateTime &now, const std::vector<CApptItem> &imported,
                        const std::function<QString(int)> &bookName, const QStringList &skipped)
{
    QStringList lines{QString(51, QLatin1Char('*')),
                      QStringLiteral("* Vexa Import Appointment Report"),
                      QStringLiteral("*"),
                      QStringLiteral("* Generation Date: ")
                          + now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                      QString(51, QLatin1Char('*')),
                      QString(),
                      QStringLiteral("List of successful Appointment imported"),
                      QString(40, QLatin1Char('-'))};
    for (const CApptItem &appt : imported) {
        const QDateTime start(appt.ApptDate(), QTime(appt.StartHour, appt.StartMinute));
        // Start, name, book and then two tabs before the subject.
        lines << start.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QLatin1Char('\t')
                     + appt.ApptName + QLatin1Char('\t') + bookName(appt.ApptBookID)
                     + QStringLiteral("\t\t") + appt.Subject;
    }
    if (!skipped.isEmpty())
        lines << QString() << QStringLiteral("List of rows not imported")
              << QString(40, QLatin1Char('-')) << skipped;
    lines << QString() << QString() << QStringLiteral("Import Appointment Process Summary")
          << QString(38, QLatin1Char('*'))
          << QStringLiteral("Total Imported Appointment : %1").arg(imported.size());
    return lines;
}

QString ReportPath(const QString &folder, const QDateTime &now)
{
    // The name has minute resolution, so two imports in the same minute get the same file name.
    return QDir(folder).filePath(QStringLiteral("Vexa Import Log ")
                                 + now.toString(QStringLiteral("yyyyMMdd HHmm"))
                                 + QStringLiteral(".txt"));
}

bool WriteReport(const QString &folder, const QDateTime &now,
                 const std::vector<CApptItem> &imported,
                 const std::function<QString(int)> &bookName, const QStringList &skipped,
                 QString &error)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("The folder %1 cannot be created.").arg(folder);
        return false;
    }
    return platform::ReplaceFileContents(
        ReportPath(folder, now),
        core::delimited::EncodeRows(ReportLines(now, imported, bookName, skipped)), {}, &error);
}

} // namespace vexa::ui::apptimport
