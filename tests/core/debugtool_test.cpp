// The daily debug log: exact line format, one file per day, nothing when switched off, and whole
// lines from many threads at once.
#include "core/debugtool.h"
#include "platform/clock.h"
#include "support/tempdatafolder.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

using vexa::platform::FixedClock;
using vexa::platform::ScopedClock;

namespace {

// Turns logging on through the same settings file a user would edit, then checks it took. An
// ASSERT failing here only returns from this helper, so the calling test carries on with the tool
// still off and fails at its own checks.
void SwitchOn(vexa::test::TempDataFolder &folder, CDebugTool &tool)
{
    folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n");
    tool.LoadSettings();
    ASSERT_EQ(tool.IsOn(), 1);
}

} // namespace

TEST(DebugTool, WritesTheExactLine)
{
    vexa::test::TempDataFolder folder;
    // The fixed clock, installed for the test's scope, sets both the timestamp in the line and the
    // date in the file name, so the exact bytes can be compared.
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 3)));
    ScopedClock installed(&clock);
    CDebugTool tool;
    SwitchOn(folder, tool);
    tool.Log(CDebugTool::Note, "Scheduler Init Completed");
    // The day comes before the month in the date (05/03), fields are tab separated, and each entry
    // ends in CR LF.
    EXPECT_EQ(folder.ReadFile("VexaDebug20260305.txt"),
              QByteArray("05/03/2026\t09:05:03\tNOTE: Scheduler Init Completed\r\n"));
}

TEST(DebugTool, LevelWordsAndText)
{
    const QDateTime when(QDate(2026, 12, 31), QTime(23, 59, 59));
    // Level 0 is ROUTINE, 1 NOTE, 2 ATTENTION and 3 CRITICAL. A level past these gives an empty
    // line, so nothing is written for it.
    EXPECT_EQ(CDebugTool::FormatLine(0, when, "a"), "31/12/2026\t23:59:59\tROUTINE: a\r\n");
    EXPECT_EQ(CDebugTool::FormatLine(2, when, "b"), "31/12/2026\t23:59:59\tATTENTION: b\r\n");
    EXPECT_EQ(CDebugTool::FormatLine(3, when, "c"), "31/12/2026\t23:59:59\tCRITICAL: c\r\n");
    EXPECT_EQ(CDebugTool::FormatLine(4, when, "d"), "");
    // Latin-1 stays one byte, others are UTF-8, line breaks become blanks.
    EXPECT_EQ(CDebugTool::FormatLine(1, when, QString::fromUtf8("\xc3\xa9\xe2\x82\xac\n")),
              "31/12/2026\t23:59:59\tNOTE: \xe9\xe2\x82\xac \r\n");
    // Every control character becomes a blank: the agent link's separators, tabs, C1 controls
    // and the Unicode line separator would split or garble the entry.
    const char16_t controls[] = u"a\u0010b\u001Ac\td\u0000e\u007Ff\u0085g\u2028h\u2029i\r\n";
    // The explicit length, one less than the array, drops the array's final zero but keeps the
    // embedded NUL in the text. The trailing CR and LF also become blanks, hence the two spaces
    // before the real line end.
    EXPECT_EQ(
        CDebugTool::FormatLine(1, when, QString::fromUtf16(controls, std::size(controls) - 1)),
        QByteArray("31/12/2026\t23:59:59\tNOTE: a b c d e f g h i  \r\n"));
    // 3000 characters are cut to MaxTextLength, so the line is the fixed date, time and level part
    // plus exactly that many characters.
    EXPECT_EQ(CDebugTool::FormatLine(1, when, QString(3000, 'x')).size(),
              QByteArray("31/12/2026\t23:59:59\tNOTE: \r\n").size() + CDebugTool::MaxTextLength);
}

TEST(DebugTool, MidnightSplitsFiles)
{
    vexa::test::TempDataFolder folder;
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59)));
    ScopedClock installed(&clock);
    CDebugTool tool;
    SwitchOn(folder, tool);
    tool.Log(CDebugTool::Routine, "before");
    // Two seconds take 23:59:59 on the 5th to 00:00:01 on the 6th. The second entry must land in
    // the next day's file while the first file keeps only its own line.
    clock.AdvanceSecs(2);
    tool.Log(CDebugTool::Routine, "after");
    EXPECT_EQ(folder.ReadFile("VexaDebug20260305.txt"),
              "05/03/2026\t23:59:59\tROUTINE: before\r\n");
    EXPECT_EQ(folder.ReadFile("VexaDebug20260306.txt"), "06/03/2026\t00:00:01\tROUTINE: after\r\n");
}

TEST(DebugTool, SwitchedOffCreatesNoFile)
{
    vexa::test::TempDataFolder folder;
    // An empty settings file and an explicit DebugOn=0 must both leave logging off. A fresh tool
    // on each pass keeps one case's state from reaching the next.
    for (const char *ini : {"", "[Debug]\nDebugOn=0\n"}) {
        folder.WriteFile("General.ini", ini);
        CDebugTool tool;
        tool.LoadSettings();
        tool.Log(CDebugTool::Note, "nothing");
        EXPECT_TRUE(QDir(folder.Path()).entryList({"VexaDebug*"}).isEmpty());
    }
}

TEST(DebugTool, ManyThreadsWriteWholeLines)
{
    vexa::test::TempDataFolder folder;
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0)));
    ScopedClock installed(&clock);
    CDebugTool tool;
    SwitchOn(folder, tool);
    std::vector<std::thread> threads;
    // Four threads of 500 entries each give the 2000 lines checked below, all with the same fixed
    // timestamp.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&tool, t] {
            for (int i = 0; i < 500; ++i)
                tool.Log(CDebugTool::Routine,
                         QString("thread %1 entry %2 ").arg(t).arg(i) + QString(40, 'x'));
        });
    for (auto &t : threads)
        t.join();
    const QList<QByteArray> lines = folder.ReadFile("VexaDebug20260305.txt").split('\n');
    ASSERT_EQ(lines.size(), 2001); // the last split is the empty rest after the final LF
    // Anchored at both ends, the pattern fails on any line that two writers interleaved or cut
    // short. The CR stays at the end because only LF was split on.
    QRegularExpression whole("^05/03/2026\t12:00:00\tROUTINE: thread \\d entry \\d+ x{40}\r$");
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(whole.match(QString::fromLatin1(lines[i])).hasMatch()) << lines[i].constData();
}
