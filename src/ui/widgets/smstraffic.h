#pragma once

#include <QObject>

namespace vexa::ui {

// Tells the open windows that SMS have arrived, so lists of received messages read the log again
// without the user pressing Search. Raised on the user-interface thread by the new-SMS notice.
class SmsArrivals : public QObject
{
    Q_OBJECT
public:
    static SmsArrivals &Instance();

Q_SIGNALS:
    void Arrived(int count);
};

} // namespace vexa::ui
