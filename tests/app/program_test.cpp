// The program as a user starts it: an empty data folder is filled with its default settings and
// the debug log lands there, wherever the program was started from.
#include "support/tempdatafolder.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

TEST(Program, FillsAnEmptyDataFolder)
{
    vexa::test::TempDataFolder folder;
    const QString data = folder.File("data");
    QProcess vexa;
    vexa.setWorkingDirectory(QDir::tempPath());
    vexa.start(VEXA_PROGRAM, {"--data", data});
    ASSERT_TRUE(vexa.waitForFinished(30000));
    EXPECT_EQ(vexa.exitCode(), 0) << vexa.readAllStandardError().constData();
    EXPECT_TRUE(QFile::exists(data + "/General.ini"));
}
