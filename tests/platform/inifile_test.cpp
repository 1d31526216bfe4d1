// The INI rules every component's settings rely on: the Windows private-profile semantics, and
// files that stay whole when several threads and processes write at once.
#include "platform/inifile.h"
#include "support/tempdatafolder.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

using vexa::platform::IniFile;

namespace {

struct ReadCase
{
    const char *name;
    const char *file;
    const char *section;
    const char *key;
    std::optional<QString> expected;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniRead : public ::testing::TestWithParam<ReadCase>
{
};

// The file is written only when the case gives contents, so the MissingFile case reads a path that
// does not exist and must report no value rather than fail.
TEST_P(IniRead, FollowsPrivateProfileRules)
{
    vexa::test::TempDataFolder folder;
    const ReadCase &c = GetParam();
    if (c.file)
        folder.WriteFile("t.ini", c.file);
    EXPECT_EQ(IniFile::Read(folder.File("t.ini"), c.section, c.key), c.expected);
}

// The name generator turns each case's name into its test name, so every name must stay unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"MissingFile", nullptr, "General", "StartMode", std::nullopt},
        ReadCase{"MissingSection", "[Other]\nStartMode=0\n", "General", "StartMode", std::nullopt},
        ReadCase{"MissingKey", "[General]\nTitle=x\n", "General", "StartMode", std::nullopt},
        ReadCase{"AnyCase", "[general]\nstartmode=0\n", "General", "StartMode", QString("0")},
        ReadCase{"TrimsBlanks", "[ General ]\n  Title =  Shop  \n", "General", "Title",
                 QString("Shop")},
        ReadCase{"StripsQuotes", "[G]\nT=\"a b\"\n", "G", "T", QString("a b")},
        ReadCase{"CrLfFile", "[G]\r\nT=x\r\n", "G", "T", QString("x")},
        ReadCase{"FirstDuplicateWins", "[G]\nT=1\nT=2\n[G]\nT=3\n", "G", "T", QString("1")},
        ReadCase{"KeyNotInNextSection", "[A]\n[B]\nT=1\n", "A", "T", std::nullopt},
        ReadCase{"CommentIgnored", "[G]\n;T=1\nT=2\n", "G", "T", QString("2")},
        ReadCase{"EmptyValue", "[G]\nT=\n", "G", "T", QString("")},
        ReadCase{"EqualsInValue", "[G]\nT=a=b\n", "G", "T", QString("a=b")},
        ReadCase{"Utf8Value", "[G]\nT=caf\xc3\xa9\n", "G", "T", QString::fromUtf8("caf\xc3\xa9")}),
    [](const auto &info) { return std::string(info.param.name); });

// ParseInt skips leading blanks, takes an optional sign and then decimal digits up to the first
// other character, so "12abc" gives 12 and "0x10" gives 0. Values past the int range clamp:
// "99999999999" gives 2147483647.
TEST(IniParseInt, LeadingDecimalDigits)
{
    const std::pair<const char *, int> cases[] = {{"12", 12},
                                                  {"-5", -5},
                                                  {"  7 ", 7},
                                                  {"12abc", 12},
                                                  {"abc", 0},
                                                  {"", 0},
                                                  {"-", 0},
                                                  {"0x10", 0},
                                                  {"+3", 3},
                                                  {"99999999999", 2147483647},
                                                  {"-99999999999", -2147483647 - 1}};
    for (const auto &[text, value] : cases)
        EXPECT_EQ(IniFile::ParseInt(text), value) << text;
}

// The first write creates the file with LF line ends. The later writes match section and key in
// any case, keep the header's spelling, follow the file's CRLF line ends, and put a new key after
// the section's last key, before its blank line. A new section goes at the end, after a blank
// line.
TEST(IniWrite, CreatesFileSectionAndKeyAndKeepsOtherLines)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("t.ini");
    ASSERT_TRUE(IniFile::Write(path, "General", "Title", "Shop"));
    EXPECT_EQ(folder.ReadFile("t.ini"), QByteArray("[General]\nTitle=Shop\n"));

    folder.WriteFile("t.ini",
                     "; comment\r\n[General]\r\nTitle=Old\r\nOther=1\r\n\r\n[Next]\r\nA=1\r\n");
    ASSERT_TRUE(IniFile::Write(path, "GENERAL", "title", "New"));
    ASSERT_TRUE(IniFile::Write(path, "general", "Added", "2"));
    ASSERT_TRUE(IniFile::Write(path, "Third", "B", "3"));
    EXPECT_EQ(folder.ReadFile("t.ini"),
              QByteArray("; comment\r\n[General]\r\nTitle=New\r\nOther=1\r\nAdded=2\r\n\r\n"
                         "[Next]\r\nA=1\r\n\r\n[Third]\r\nB=3\r\n"));
}

// A 250-character value must come back whole, not cut to a fixed buffer size.
TEST(IniWrite, LongValueReadsWhole)
{
    vexa::test::TempDataFolder folder;
    const QString value(250, QLatin1Char('x'));
    ASSERT_TRUE(IniFile::Write(folder.File("t.ini"), "ARS", "Reply", value));
    EXPECT_EQ(IniFile::Read(folder.File("t.ini"), "ARS", "Reply"), value);
}

// A line break, a ']' in a section, an '=' in a key, an empty key and an empty path are all
// refused. None of these refused writes may create the file.
TEST(IniWrite, RefusesTextThatWouldCorruptTheFile)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("t.ini");
    EXPECT_FALSE(IniFile::Write(path, "G", "K", "line1\nline2"));
    EXPECT_FALSE(IniFile::Write(path, "G]", "K", "v"));
    EXPECT_FALSE(IniFile::Write(path, "G", "K=1", "v"));
    EXPECT_FALSE(IniFile::Write(path, "G", "", "v"));
    EXPECT_FALSE(IniFile::Write(QString(), "G", "K", "v"));
    EXPECT_FALSE(QFile::exists(path));
}

// Sections keeps each header's spelling as written. Keys and RemoveKey match the section and key
// in any case.
TEST(IniWrite, RemoveKeyAndListings)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("t.ini");
    folder.WriteFile("t.ini", "[A]\nx=1\ny=2\n[b]\nz=3\n");
    EXPECT_EQ(IniFile::Sections(path), QStringList({"A", "b"}));
    EXPECT_EQ(IniFile::Keys(path, "a"), QStringList({"x", "y"}));
    ASSERT_TRUE(IniFile::RemoveKey(path, "A", "X"));
    EXPECT_EQ(IniFile::Keys(path, "A"), QStringList({"y"}));
}

// Settings files of older installs are Latin-1, some are UTF-16: a write of one key must not
// turn "José" into U+FFFD or change any line it does not write.
TEST(IniWrite, KeepsTheBytesOfEveryLineItDoesNotChange)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        const char *section;
        const char *key;
        QString value;
        QByteArray after;
    };
    // Built from UTF-8 bytes, so that the same character can be compared against its Latin-1 and
    // UTF-8 encodings in the expected files.
    const QString e = QString::fromUtf8("\xc3\xa9"); // é
    const std::vector<Case> cases{
        {"Latin-1 line, another key", "[G]\nName=Jos\xe9\nSound=0\n", "G", "Sound", "1",
         "[G]\nName=Jos\xe9\nSound=1\n"},
        {"Latin-1 file, a Latin-1 value stays Latin-1", "[G]\nName=Jos\xe9\n", "G", "City",
         "Mal" + e, "[G]\nName=Jos\xe9\nCity=Mal\xe9\n"},
        {"Latin-1 file, a value beyond Latin-1 is UTF-8", "[G]\nName=Jos\xe9\n", "G", "Sign",
         QString::fromUtf8("\xe2\x82\xac"), "[G]\nName=Jos\xe9\nSign=\xe2\x82\xac\n"},
        {"UTF-8 file stays UTF-8", "[G]\nName=Jos\xc3\xa9\n", "G", "City", "Mal" + e,
         "[G]\nName=Jos\xc3\xa9\nCity=Mal\xc3\xa9\n"},
        {"UTF-8 byte-order mark kept", "\xef\xbb\xbf[G]\nA=1\n", "G", "A", "2",
         "\xef\xbb\xbf[G]\nA=2\n"},
        {"mixed line ends and no final line break", "[G]\r\nA=1\nB=\xe9", "G", "C", "3",
         "[G]\r\nA=1\nB=\xe9\r\nC=3\r\n"},
        {"untouched last line without a line break", "[G]\nA=1\n[H]\nB=2", "G", "A", "5",
         "[G]\nA=5\n[H]\nB=2"},
        {"UTF-16 with its byte-order mark",
         QByteArray("\xff\xfe[\0G\0]\0\r\0\n\0A\0=\0\xe9\0\r\0\n\0", 22), "G", "B", "2",
         QByteArray("\xff\xfe[\0G\0]\0\r\0\n\0A\0=\0\xe9\0\r\0\n\0B\0=\0002\0\r\0\n\0", 32)},
    };
    // Each case gets a fresh folder. It checks the exact bytes on disk and that Read decodes the
    // written value back unchanged.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vexa::test::TempDataFolder folder;
        folder.WriteFile("t.ini", c.before);
        ASSERT_TRUE(IniFile::Write(folder.File("t.ini"), c.section, c.key, c.value));
        EXPECT_EQ(folder.ReadFile("t.ini"), c.after);
        EXPECT_EQ(IniFile::Read(folder.File("t.ini"), c.section, c.key), c.value);
    }
}

// Each line is decoded on its own, so a Latin-1 line and a UTF-8 line in one file both read as é.
TEST(IniRead, ALatin1LineReadsAsLatin1)
{
    vexa::test::TempDataFolder folder;
    folder.WriteFile("t.ini", "[G]\nName=Jos\xe9\nCity=Caf\xc3\xa9\n");
    EXPECT_EQ(IniFile::Read(folder.File("t.ini"), "G", "Name"), QString::fromUtf8("Jos\xc3\xa9"));
    EXPECT_EQ(IniFile::Read(folder.File("t.ini"), "G", "City"), QString::fromUtf8("Caf\xc3\xa9"));
}

// A reader of many keys parses the file once: a 30 MB line once made start-up parse it for every
// key it read, for half a minute.
TEST(IniSnapshot, ReadsEveryKeyFromOneParse)
{
    vexa::test::TempDataFolder folder;
    // The repeated x=9 and the later [a] section are there to show that only the first key and the
    // first section count.
    folder.WriteFile("t.ini", "[A]\nx=1\ny=2\nx=9\n[b]\nz=3\n[a]\nw=4\n");
    const long before = IniFile::ParseCount();
    const IniFile::Snapshot snapshot(folder.File("t.ini"));
    EXPECT_TRUE(snapshot.Exists());
    EXPECT_EQ(snapshot.Value("a", "X"), QString("1"));
    EXPECT_EQ(snapshot.Value("A", "y"), QString("2"));
    EXPECT_EQ(snapshot.Value("B", "z"), QString("3"));
    EXPECT_EQ(snapshot.Value("A", "w"), std::nullopt) << "only the first of duplicate sections";
    EXPECT_EQ(snapshot.Sections(), QStringList({"A", "b"}));
    EXPECT_EQ(snapshot.Keys("A"), QStringList({"x", "y"}));
    // The difference of one proves that the constructor parsed the file once and that every later
    // query read from that one parse.
    EXPECT_EQ(IniFile::ParseCount() - before, 1);
    EXPECT_FALSE(IniFile::Snapshot(folder.File("none.ini")).Exists());
}

// Four threads write 50 distinct keys each into one section. All 200 must survive, so no write may
// lose a key that another thread wrote between its read and its rewrite.
TEST(IniWrite, FourThreadsKeepEveryKey)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("t.ini");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&path, t] {
            for (int i = 0; i < 50; ++i)
                ASSERT_TRUE(
                    IniFile::Write(path, "S", QString("T%1K%2").arg(t).arg(i), QString::number(i)));
        });
    for (auto &w : writers)
        w.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(IniFile::Read(path, "S", QString("T%1K%2").arg(t).arg(i)),
                      QString::number(i));
}

// Two writer processes each add 100 keys, A0 to A99 and B0 to B99, to the Race section. All 200
// keys must be present, so the writers must serialise across processes, not only across threads.
TEST(IniWrite, TwoProcessesKeepEveryKey)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("t.ini");
    QProcess a, b;
    a.start(INI_WRITER_PROCESS, {path, "A", "100"});
    b.start(INI_WRITER_PROCESS, {path, "B", "100"});
    // Waits up to 60 seconds for each writer before failing.
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    EXPECT_EQ(IniFile::Keys(path, "Race").size(), 200);
    EXPECT_EQ(IniFile::Read(path, "Race", "A99"), QString("99"));
    EXPECT_EQ(IniFile::Read(path, "Race", "B0"), QString("0"));
}

} // namespace
