// Where the program keeps its files: the command line, then $VEXA_HOME, then the home default;
// a new folder gets its default files and an existing file is never overwritten.
#include "platform/datafolder.h"
#include "support/tempdatafolder.h"

#include <QDir>
#include <gtest/gtest.h>

using vexa::platform::DataFolder;

TEST(DataFolder, ResolutionOrder)
{
    qputenv("VEXA_HOME", "/tmp/vexa-home-test");
    EXPECT_EQ(DataFolder::Resolve("/tmp/x"), "/tmp/x");
    EXPECT_EQ(DataFolder::Resolve(""), "/tmp/vexa-home-test");
    qunsetenv("VEXA_HOME");
    EXPECT_EQ(DataFolder::Resolve(""), QDir::homePath() + "/.local/share/Vexa");
}

TEST(DataFolder, OptionParsing)
{
    const QStringList args = {"vexa", "--data", "/d", "--mode=agent"};
    EXPECT_EQ(DataFolder::OptionValue(args, "--data"), "/d");
    EXPECT_EQ(DataFolder::OptionValue(args, "--mode"), "agent");
    EXPECT_EQ(DataFolder::OptionValue(args, "--none"), "");
    EXPECT_EQ(DataFolder::ArgumentsWithout(args, "--data"), QStringList({"vexa", "--mode=agent"}));
}

TEST(DataFolder, EnsureWritesMissingDefaultsOnly)
{
    vexa::test::TempDataFolder folder;
    DataFolder::SetPath(folder.File("new/sub"));
    folder.WriteFile("x", "");
    ASSERT_TRUE(DataFolder::Ensure({{"General.ini", "[General]\nStartMode=1\n"}}));
    EXPECT_EQ(folder.ReadFile("new/sub/General.ini"), "[General]\nStartMode=1\n");
    QFile f(folder.File("new/sub/General.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mine");
    f.close();
    ASSERT_TRUE(DataFolder::Ensure({{"General.ini", "[General]\n"}}));
    EXPECT_EQ(folder.ReadFile("new/sub/General.ini"), "mine");
}
