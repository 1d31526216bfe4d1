#pragma once

#include "tools/mcitem.h"

#include <QString>

class QComboBox;

// The rules of the certificate windows, apart from the windows so that they can be tested
// without them.
namespace vexa::ui::mc {

// "MC-0007" for the counter 7; wider numbers grow wider ("MC-12345").
QString ReferenceNumber(qint32 counter);
// The Number of Days box as a signed whole number, blanks around it allowed; any other text
// gives 0.
qint32 ReadNumOfDays(const QString &text);
// How the search list names a document's type: "MC", "TimeChit" or "Void".
QString TypeText(quint8 type);
// The NRIC of the patient chosen in the combo: that contact's "NRIC" field when one of the
// combo's entries is chosen (its data the UserID), else empty. A typed name that is no entry
// has no NRIC, so a document never carries another person's identity number.
QString ChosenPatientNric(const QComboBox &patients);

} // namespace vexa::ui::mc
