/*
 * Maps the codes a start-up ends with to the message shown to the user, through a table built
 * once. The codes are grouped by hundreds per component: 1xx address book, 2xx external interfaces
 * and modems, 3xx scheduler, 4xx automatic response, 5xx agents and transactions, 6xx
 * configuration, 7xx events, 8xx appointment book and 9xx tools, with code 1 for a wrong password.
 * Both overloads give the same text; the by-value one only wraps the out-parameter one.
 */
#include "startuperrors.h"

#include <QHash>

namespace {

// A function-local static, so the table is built on the first call and shared after it; C++11
// makes that first initialisation thread-safe.
const QHash<int, QString> &Texts()
{
    // Keys must equal the codes start-up returns, such as the createFailedCode values 101, 901,
    // 501, 503, 701, 301, 401, 801 and 201 of StartOrder; a code added there but not here shows
    // the fallback text.
    static const QHash<int, QString> texts{
        {1, QStringLiteral("You have entered the wrong password!")},
        {101, QStringLiteral("Error in creating Address Book component!")},
        {102, QStringLiteral("Error in opening Address Book database!")},
        {103, QStringLiteral("Error in creating Address Book's contact info!")},
        {104, QStringLiteral("Error in intializing Address Book's contact info!")},
        {105, QStringLiteral("Error in creating search algo for Address Book!")},
        {201, QStringLiteral("Error in creating External Interface Manager component!")},
        {202, QStringLiteral("Error in creating External Interfaces!")},
        {203, QStringLiteral("Error in creating GSM terminal!")},
        {204, QStringLiteral("Error in opening serial port!")},
        {205, QStringLiteral("Error in creating events for EIM!")},
        {206, QStringLiteral("Error in creating buffer for EIM!")},
        {207, QStringLiteral("Error in creating events for GSM terminal!")},
        {208, QStringLiteral("Error in creating events for GSM decoder!")},
        {209, QStringLiteral("Modem auto-detection process not completed!")},
        {210, QStringLiteral("No modem detected. Please check GSM terminals connection and restart "
                             "the application after 1 minute.")},
        {211, QStringLiteral("Error creating listen server!")},
        {212, QStringLiteral("Error establishing link to Vexa Server!")},
        {213, QStringLiteral("Vexa agent fails in authentication!")},
        {214, QStringLiteral("Vexa Server fails to initialize Database!")},
        {215, QStringLiteral("Error in opening Vexa Server database!")},
        {221, QStringLiteral("Error in opening Balance Load Manager database!")},
        {301, QStringLiteral("Error in creating Scheduler component!")},
        {302, QStringLiteral("Error in creating Template Editor!")},
        {303, QStringLiteral("Error in creating Scheduler's database!")},
        {304, QStringLiteral("Error in creating events for Scheduler!")},
        {401, QStringLiteral("Error in creating Automatic Response component!")},
        {402, QStringLiteral("Error in creating Automatic Response Manager's database!")},
        {403, QStringLiteral("Error in creating events for Automatic Response Manager!")},
        {501, QStringLiteral("Error in creating Agent Manager component!")},
        {502, QStringLiteral("Error in creating Transaction Manager database!")},
        {503, QStringLiteral("Error in creating Transaction Manager component!")},
        {504, QStringLiteral("Error in opening Agent database!")},
        {601, QStringLiteral("Configuration file not found!")},
        {602, QStringLiteral("Error in writing to configuration file!")},
        {701, QStringLiteral("Error in creating Event Manager component!")},
        {702, QStringLiteral("Error in openning Event Manager database!")},
        {801, QStringLiteral("Error in creating Appointment Book Manager component!")},
        {802, QStringLiteral("Error in openning Appointment Book Manager database!")},
        {901, QStringLiteral("Error in creating Tools Manager component!")},
        {902, QStringLiteral("Error in openning Accounts Manager database!")},
        {903, QStringLiteral("Error in openning Medication Manager database!")},
        {904, QStringLiteral("Error in openning External Manager database!")},
        {905, QStringLiteral("Error in openning Survey Manager database!")},
        {906, QStringLiteral("Error in openning eVoucher Manager database!")},
    };
    // A reference to the static, valid for the rest of the program.
    return texts;
}

} // namespace

void StartupErrorText(int code, QString &text)
{
    // QHash::value with a default: an absent code, for example 0, 999 or StartupSequence::Stopped
    // (-1), gives "Unknown error occurred!". The text is overwritten in every case, so whatever it
    // held before is discarded.
    text = Texts().value(code, QStringLiteral("Unknown error occurred!"));
}

QString StartupErrorText(int code)
{
    QString text;
    // Delegating keeps the fallback in one place for both overloads.
    StartupErrorText(code, text);
    return text;
}
