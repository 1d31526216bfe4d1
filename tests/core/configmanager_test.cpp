// CConfigManager is how every component reaches its settings: the result codes and the read
// defaults are what callers rely on when a file is missing.
#include "core/configmanager.h"
#include "core/configwritefailures.h"
#include "support/tempdatafolder.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>
#include <thread>

TEST(ConfigManager, DefaultConstructedReturns601AndTouchesNoFile)
{
    vexa::test::TempDataFolder folder;
    CConfigManager none;
    int i = 7;
    QString s = "keep";
    EXPECT_EQ(none.ReadInt("General", "StartMode", 1, i), 601);
    EXPECT_EQ(none.ReadString("General", "Title", "d", s), 601);
    EXPECT_EQ(none.WriteInt("General", "StartMode", 1), 601);
    EXPECT_EQ(none.WriteString("General", "Title", "x"), 601);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(s, "keep");
    EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files).isEmpty());
}

TEST(ConfigManager, MissingFileOrSectionGivesDefaultAndZero)
{
    vexa::test::TempDataFolder folder;
    CConfigManager general("General.ini");
    int value = 0;
    EXPECT_EQ(general.ReadInt("General", "StartMode", 1, value), 0);
    EXPECT_EQ(value, 1);
    folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n");
    QString title;
    EXPECT_EQ(general.ReadString("General", "Title", "none", title), 0);
    EXPECT_EQ(title, "none");
}

TEST(ConfigManager, WritesAndReadsBack)
{
    vexa::test::TempDataFolder folder;
    CConfigManager config("General.ini");
    EXPECT_EQ(config.FilePath(), folder.File("General.ini"));
    EXPECT_EQ(config.WriteInt("General", "Delta", -5), 0);
    EXPECT_TRUE(folder.ReadFile("General.ini").contains("Delta=-5"));
    EXPECT_EQ(config.Int("general", "delta", 0), -5);
    const QString longText(250, QLatin1Char('r'));
    EXPECT_EQ(config.WriteString("ARS", "NoMatchReply", longText), 0);
    QString back;
    EXPECT_EQ(config.ReadString("ARS", "NoMatchReply", "", back), 0);
    EXPECT_EQ(back, longText);
    folder.WriteFile("General.ini", "[general]\nstartmode=0\n");
    EXPECT_EQ(config.Int("General", "StartMode", 1), 0);
}

TEST(ConfigManager, UnwritableFileGives602)
{
    vexa::test::TempDataFolder folder;
    QDir(folder.Path()).mkdir("Locked.ini"); // a folder where the file should be
    EXPECT_EQ(CConfigManager("Locked.ini").WriteString("S", "K", "v"), 602);
}

// A full disk or a used-up quota must cost the write, never the file: a failed write once left
// AddressBook.ini empty at the next shutdown. The writer runs in a process of its own with its
// file size limited, which fails writes as a full disk does without needing a small file system.
TEST(ConfigManager, AFullDiskLeavesEveryFileAsItWasAndGives602)
{
    vexa::test::TempDataFolder folder;
    const QStringList files{"General.ini", "AddressBook.ini", "EIM.ini",
                            "Agent.ini",   "Scheduler.ini",   "ApptBk.ini",
                            "ARS.ini",     "CCSurvey.ini",    "Network.ini"};
    std::map<QString, QByteArray> before;
    for (const QString &name : files) {
        // Each file is longer than the limit, and one line is Latin-1 from an older install.
        QByteArray text = "; " + name.toLatin1() + "\r\n[General]\r\nOwner=Jos\xe9\r\n";
        text += "Padding=" + QByteArray(120, 'p') + "\r\n[Other]\r\nKey=1\r\n";
        folder.WriteFile(name, text);
        before[name] = text;
    }
    QProcess writer;
    writer.start(CONFIG_WRITER_PROCESS, QStringList{folder.Path(), "64"} + files);
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();
    const QList<QByteArray> codes = writer.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(codes.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_EQ(codes[i], "602");
        EXPECT_EQ(folder.ReadFile(files[i]), before[files[i]]);
    }
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), files.size());
}

// The settings pages apply dozens of setters that return nothing; the collector is how they
// learn which files refused a key. It sees only its own thread's failures, each file once.
TEST(ConfigWriteFailures, CollectsTheFilesThatRefusedAWriteOnItsThread)
{
    vexa::test::TempDataFolder folder;
    QDir(folder.Path()).mkdir("Locked.ini");
    CConfigWriteFailures outer;
    CConfigManager("Good.ini").WriteInt("S", "K", 1);
    {
        CConfigWriteFailures inner;
        CConfigManager("Locked.ini").WriteInt("S", "A", 1);
        CConfigManager("Locked.ini").WriteInt("S", "B", 1);
        std::thread([] { CConfigManager("Locked.ini").WriteInt("S", "C", 1); }).join();
        EXPECT_EQ(inner.Files(), QStringList{folder.File("Locked.ini")});
    }
    EXPECT_TRUE(outer.Empty()) << "the inner collector took them";
    CConfigManager("Locked.ini").WriteInt("S", "D", 1);
    EXPECT_EQ(outer.Files(), QStringList{folder.File("Locked.ini")});
}
