#pragma once

#include "scheduling/apptitem.h"

#include <QString>
#include <QTime>
#include <array>

namespace vexa::ui {

// Which of the editor's drop lists hold a selection: the priority, and per reminder its unit
// and its message type.
struct ApptSelections
{
    bool priority = true;
    std::array<bool, 3> unit{true, true, true};
    std::array<bool, 3> messageType{true, true, true};
};

// Why an appointment with these times cannot be kept: it ends before it starts (one that ends as
// it starts is allowed). Empty when the times are in order.
QString EndBeforeStartMessage(QTime start, QTime end);

// Whether the appointment read from the editor may be stored; false with the first failing
// rule's message: name, subject, priority, an end before the start, the name in use by another
// appointment of any book (case ignored); then, only with the SMS reminder on, a recipient, a
// flagged reminder, and for each flagged reminder in turn its unit, message type and message.
bool ValidateAppointment(const CApptItem &appt, const ApptSelections &selections, QString &message);

} // namespace vexa::ui
