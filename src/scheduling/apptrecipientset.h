#pragma once

#include "scheduletables.h"

// [AppointmentRecipient]: the recipient references of the appointments, keyed by ApptID.
class CApptRecipientSet : public CScheduleRecipientSet
{
public:
    explicit CApptRecipientSet(const QString &dataSource)
        : CScheduleRecipientSet(dataSource, QStringLiteral("AppointmentRecipient"),
                                QStringLiteral("ApptID"))
    {
    }
};
