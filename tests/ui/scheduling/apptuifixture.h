#pragma once

// The appointment windows run on the real appointment book manager (its worker stopped, so no
// reminder goes out during a test) beside the scheduling pages' engines on a temporary data
// folder, with the clock standing still.
#include "schedulinguifixture.h"

#include "scheduling/apptbkmanager.h"

#include <QFile>

namespace vexa::test {

class ApptUiTest : public SchedulingUiTest
{
protected:
    ApptUiTest()
    {
        EXPECT_EQ(m_appts.Start(), 0);
        m_appts.Stop();
        CResourceHandler::GetInstance()->SetApptBkManager(&m_appts);
    }
    ~ApptUiTest() override { CResourceHandler::GetInstance()->SetApptBkManager(nullptr); }

    int AddBook(const QString &name)
    {
        CApptBookItem book;
        book.ApptBookName = name;
        EXPECT_EQ(m_appts.AddApptBook(book), 0);
        return book.ApptBookID;
    }
    // An appointment of the book on the day from start to end ("HH:mm"), named and with subject.
    int AddAppt(int book, const QDate &day, const QString &start, const QString &end,
                const QString &name, const QString &subject, int priority = 0,
                std::vector<CRecipient> recipients = {})
    {
        CApptItem appt;
        appt.ApptBookID = book;
        appt.ApptName = name;
        appt.Subject = subject;
        appt.Priority = quint8(priority);
        appt.ApptYr = day.year();
        appt.ApptMonth = quint8(day.month());
        appt.ApptDay = quint8(day.day());
        const QTime from = QTime::fromString(start, "HH:mm");
        const QTime to = QTime::fromString(end, "HH:mm");
        appt.StartHour = quint8(from.hour());
        appt.StartMinute = quint8(from.minute());
        appt.EndHour = quint8(to.hour());
        appt.EndMinute = quint8(to.minute());
        appt.Recipients = std::move(recipients);
        appt.SMSReminder = appt.Recipients.empty() ? 0 : 1;
        EXPECT_EQ(m_appts.AddAppointment(appt), 0);
        return appt.ApptID;
    }
    long AddContact(const QString &name, const QString &mobile)
    {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        contact.ContactInfoStr[1] = mobile;
        EXPECT_EQ(AddressBook().AddContact(contact), 0);
        return contact.UserID;
    }
    using SchedulingUiTest::AddContact;
    long AddGroupOf(const QString &name, const std::vector<long> &members)
    {
        long grpID = 0;
        EXPECT_EQ(AddressBook().AddGroup(name, QString(), members, &grpID), 0);
        return grpID;
    }
    // A text file's UTF-16 content; bom tells whether it began with the byte-order mark.
    static QString ReadUtf16(const QString &path, bool &bom)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QByteArray bytes = file.readAll();
        bom = bytes.startsWith("\xFF\xFE");
        if (bom)
            bytes.remove(0, 2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                  bytes.size() / 2);
    }

    CApptBkManager m_appts;
};

} // namespace vexa::test
