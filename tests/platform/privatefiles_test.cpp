// The data folder holds customers' numbers and messages and may hold passwords. Every file the
// program makes there must be its owner's alone (0600) from its first byte, a folder it makes
// 0700, while a folder the user chose, and the user's own files in it, keep the mode they have.
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/filereplace.h"
#include "platform/inifile.h"
#include "platform/privatefiles.h"
#include "support/tempdatafolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using vexa::platform::PrivateFiles;

namespace {

// The permission bits as the system has them, -1 when the path is missing.
int Mode(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

void SetMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

TEST(PrivateFiles, WhatTheProgramMakesInItsDataFolderIsTheOwnersAlone)
{
    vexa::test::TempDataFolder folder;
    const mode_t umask = ::umask(022); // the usual one, which leaves files readable to all
    const QString made = folder.File("made/Vexa");
    vexa::platform::DataFolder::SetPath(made);
    ASSERT_TRUE(vexa::platform::DataFolder::Ensure({{"EIM.ini", "[General]\n"}}));
    ASSERT_TRUE(vexa::platform::IniFile::Write(made + "/General.ini", "HTTPSMS", "Password", "x"));
    ASSERT_TRUE(vexa::platform::Database::Exec(vexa::platform::Database::MainSource,
                                               "CREATE TABLE T (n INTEGER)"));
    ASSERT_TRUE(vexa::platform::ReplaceFileContents(folder.File("export.csv"), "a,b\n"));
    ::umask(umask);

    const struct
    {
        QString path;
        int mode;
    } cases[] = {
        {made, 0700},
        {folder.File("made"), 0755}, // a folder above it is no data folder
        {made + "/EIM.ini", 0600},
        {made + "/General.ini", 0600},
        {made + "/VexaMain.db", 0600},
        {made + "/VexaMain.db-wal", 0600},
        {made + "/VexaMain.db-shm", 0600},
        {folder.File("export.csv"), 0644}, // a file for others to read, as asked
    };
    for (const auto &c : cases)
        EXPECT_EQ(Mode(c.path), c.mode) << c.path.toStdString(); // journals while in use
    vexa::platform::Database::CloseThreadConnections();
    vexa::platform::DataFolder::SetPath(folder.Path());
}

TEST(PrivateFiles, AChosenFolderKeepsItsModeAndOnlyTheProgramsOwnFilesAreTightened)
{
    vexa::test::TempDataFolder folder;
    SetMode(folder.Path(), 0755);
    for (const char *name : {"General.ini", "VexaMain.db", "VexaDebug20260504.txt", "notes.txt"}) {
        folder.WriteFile(name, "x");
        SetMode(folder.File(name), 0644);
    }
    const QStringList lines = PrivateFiles::Tighten(folder.Path());
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(Mode(folder.File("General.ini")), 0600);
    EXPECT_EQ(Mode(folder.File("VexaMain.db")), 0600);
    EXPECT_EQ(Mode(folder.File("VexaDebug20260504.txt")), 0600);
    EXPECT_EQ(Mode(folder.File("notes.txt")), 0644) << "the user's own file";
    EXPECT_TRUE(PrivateFiles::Tighten(folder.Path()).isEmpty()) << "said once";

    EXPECT_TRUE(vexa::platform::DataFolder::Ensure({}));
    EXPECT_EQ(Mode(folder.Path()), 0755);
    EXPECT_TRUE(PrivateFiles::FolderNote(folder.Path()).contains("can be read by other users"));
    SetMode(folder.Path(), 0700);
    EXPECT_EQ(PrivateFiles::FolderNote(folder.Path()), "");

    // A settings file that exists keeps the mode its owner gave it when it is rewritten.
    SetMode(folder.File("General.ini"), 0640);
    ASSERT_TRUE(vexa::platform::IniFile::Write(folder.File("General.ini"), "A", "B", "C"));
    EXPECT_EQ(Mode(folder.File("General.ini")), 0640);
}

// A folder the user chose may hold other programs' files: a stock program's inventory.db, the
// desktop.ini a file manager left. Only the files the program makes and names are tightened; the
// program's databases are known by the names General.ini gives them.
TEST(PrivateFiles, ForeignFilesKeepTheirModesAndOnlyTheProgramsOwnAreTightened)
{
    const struct
    {
        const char *what;
        QByteArray database; // General.ini [Database]
        QStringList own;     // 0644 before, 0600 after
        QStringList foreign; // 0644 before and after
    } cases[] = {
        {"the shipped names",
         "",
         {"General.ini", "AddressBook.ini", "EIM.ini", "Agent.ini", "Scheduler.ini", "ApptBk.ini",
          "ARS.ini", "CCSurvey.ini", "Network.ini", "VexaMain.db", "VexaMain.db-wal",
          "VexaMain.db-shm", "VexaMain.db-journal", "VexaMain.db.restore", "VexaMain.db.lock",
          "VexaExt.db",
          "VexaExt.db-wal", "VexaDebug20260504.txt", "Vexa.lock"},
         {"inventory.db", "inventory.db-wal", "desktop.ini", "general.ini", "VexaDebugNotes.txt",
          "CallLog.db", "notes.txt"}},
        {"databases under names of the user's choice",
         "[Database]\nVexaMainDatabase=Shop.db\nVexaExtDatabase=/elsewhere/Ext.db\n",
         {"General.ini", "Shop.db", "Shop.db-wal", "Shop.db.lock"},
         {"VexaMain.db", "VexaMain.db.lock", // no longer the program's database
          "Ext.db"}},    // its database of that name lies elsewhere
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vexa::test::TempDataFolder folder;
        for (const QString &name : c.own + c.foreign) {
            folder.WriteFile(name, name == "General.ini" ? c.database : "x");
            SetMode(folder.File(name), 0644);
        }
        const QStringList lines = PrivateFiles::Tighten(folder.Path());
        for (const QString &name : c.own)
            EXPECT_EQ(Mode(folder.File(name)), 0600) << name.toStdString();
        for (const QString &name : c.foreign)
            EXPECT_EQ(Mode(folder.File(name)), 0644) << name.toStdString();
        EXPECT_EQ(lines.size(), c.own.size()) << lines.join('\n').toStdString();
        vexa::platform::Database::ReloadConfig();
    }
}

} // namespace
