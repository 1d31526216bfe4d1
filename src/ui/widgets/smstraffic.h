#pragma once

#include <QObject>

namespace vexa::ui {

// Tells the open windows that the transaction log has new rows, so lists of it read the log again
// without the user pressing Search. Raised on the user-interface thread: Arrived by the new-SMS
// notice, Recorded when sends (and their failures) have been recorded.
class SmsTraffic : public QObject
{
    Q_OBJECT
public:
    static SmsTraffic &Instance();

Q_SIGNALS:
    void Arrived(int count);
    void Recorded(int count);
};

} // namespace vexa::ui
