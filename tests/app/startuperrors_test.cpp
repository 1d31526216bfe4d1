// The start-up message is all a user sees when the program refuses to start: every code must give
// its own text, and a code nobody expected must still give a message.
#include "app/startuperrors.h"

#include <gtest/gtest.h>

// Checks StartupErrorText in both of its call forms. The one-argument form must return exactly the
// text listed for each code in the table. The two-argument form must overwrite its output string
// with a fixed fallback for codes outside the table. The unknown codes lie one past a group's last
// entry (106 follows 105, 216 follows 215), inside no group (0, 2, 999), or below zero (-1).
TEST(StartupErrorText, WholeTable)
{
    // Each expected text goes through QString::fromLatin1, so the function's output must match
    // character for character, including the table's own spellings such as intializing and
    // openning.
    const std::vector<std::pair<int, const char *>> table{
        {1, "You have entered the wrong password!"},
        {101, "Error in creating Address Book component!"},
        {102, "Error in opening Address Book database!"},
        {103, "Error in creating Address Book's contact info!"},
        {104, "Error in intializing Address Book's contact info!"},
        {105, "Error in creating search algo for Address Book!"},
        {201, "Error in creating External Interface Manager component!"},
        {202, "Error in creating External Interfaces!"},
        {203, "Error in creating GSM terminal!"},
        {204, "Error in opening serial port!"},
        {205, "Error in creating events for EIM!"},
        {206, "Error in creating buffer for EIM!"},
        {207, "Error in creating events for GSM terminal!"},
        {208, "Error in creating events for GSM decoder!"},
        {209, "Modem auto-detection process not completed!"},
        {210, "No modem detected. Please check GSM terminals connection and restart the "
              "application after 1 minute."},
        {211, "Error creating listen server!"},
        {212, "Error establishing link to Vexa Server!"},
        {213, "Vexa agent fails in authentication!"},
        {214, "Vexa Server fails to initialize Database!"},
        {215, "Error in opening Vexa Server database!"},
        {221, "Error in opening Balance Load Manager database!"},
        {301, "Error in creating Scheduler component!"},
        {302, "Error in creating Template Editor!"},
        {303, "Error in creating Scheduler's database!"},
        {304, "Error in creating events for Scheduler!"},
        {401, "Error in creating Automatic Response component!"},
        {402, "Error in creating Automatic Response Manager's database!"},
        {403, "Error in creating events for Automatic Response Manager!"},
        {501, "Error in creating Agent Manager component!"},
        {502, "Error in creating Transaction Manager database!"},
        {503, "Error in creating Transaction Manager component!"},
        {504, "Error in opening Agent database!"},
        {601, "Configuration file not found!"},
        {602, "Error in writing to configuration file!"},
        {701, "Error in creating Event Manager component!"},
        {702, "Error in openning Event Manager database!"},
        {801, "Error in creating Appointment Book Manager component!"},
        {802, "Error in openning Appointment Book Manager database!"},
        {901, "Error in creating Tools Manager component!"},
        {902, "Error in openning Accounts Manager database!"},
        {903, "Error in openning Medication Manager database!"},
        {904, "Error in openning External Manager database!"},
        {905, "Error in openning Survey Manager database!"},
        {906, "Error in openning eVoucher Manager database!"},
    };
    // One loop carries every check, so the code is streamed into each failure message to show
    // which entry differs.
    for (const auto &[code, text] : table)
        EXPECT_EQ(StartupErrorText(code), QString::fromLatin1(text)) << code;
    for (int code : {0, 2, 106, 216, 999, -1}) {
        // The output string starts as a sentinel, so the check proves the call replaced it rather
        // than leaving it unchanged.
        QString text = "unchanged?";
        StartupErrorText(code, text);
        EXPECT_EQ(text, "Unknown error occurred!") << code;
    }
}
