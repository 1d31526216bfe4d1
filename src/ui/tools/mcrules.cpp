/*
 * Turns a counter, a typed day count, a document type and a chosen patient into the texts the
 * certificate windows show and read; only the NRIC lookup reaches outside its arguments, to the
 * address book the resource handler holds.
 */
#include "mcrules.h"

#include "accountsfill.h"
#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"

#include <QComboBox>

namespace vexa::ui::mc {

QString ReferenceNumber(qint32 counter)
{
    return QString::asprintf("MC-%04d", int(counter));
}

qint32 ReadNumOfDays(const QString &text)
{
    bool ok = false;
    const qint32 days = text.trimmed().toInt(&ok);
    return ok ? days : 0;
}

QString TypeText(quint8 type)
{
    switch (type) {
    case CMCItem::MedicalCertificate:
        return QStringLiteral("MC");
    case CMCItem::TimeChit:
        return QStringLiteral("TimeChit");
    default:
        return QStringLiteral("Void");
    }
}

QString ChosenPatientNric(const QComboBox &patients)
{
    QString nric;
    CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
    // A zero or negative UserID counts as no patient, so the NRIC stays empty.
    const long userID = patients.currentData().toLongLong();
    if (book && accounts::HasChosenEntry(patients) && userID > 0)
        book->GetContactFieldText(userID, QStringLiteral("NRIC"), nric);
    return nric;
}

} // namespace vexa::ui::mc
