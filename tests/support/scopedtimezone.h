#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <time.h>

namespace vexa::test {

// Runs the test's body in the given time zone (TZ, e.g. "Europe/London") and restores the
// process's zone after, so summer-time changes can be tested on any machine.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ"))
    {
        m_previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_previous;
};

} // namespace vexa::test
