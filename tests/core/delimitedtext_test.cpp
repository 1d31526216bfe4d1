// Delimited files come from our own exports and from other programs (address-book imports). A
// value split in the wrong place or decoded in the wrong encoding corrupts every contact after
// it, so the splitting rules, the encodings and the one-step file replacement are pinned here.
#include "core/delimitedtext.h"
#include "platform/filereplace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa::core::delimited;

TEST(DelimitedText, SplitRules)
{
    // One row to split, the separator, the values expected, and a name printed when the case
    // fails.
    struct Case
    {
        const char *name;
        QString row;
        QString separator;
        QStringList values;
    };
    // A value is read as quoted only when it starts with a quote. Inside it, a doubled quote is
    // one quote, and a quote followed by anything but the separator or the row end stays as text;
    // that is how the stray quote of "5\" screen" survives. An unclosed opening quote makes the
    // value plain, an empty row is one empty value, and an empty separator leaves the row whole.
    const QList<Case> cases = {
        {"plain values", "a,b,c", ",", {"a", "b", "c"}},
        {"quoted values", "\"a\",\"b\"", ",", {"a", "b"}},
        {"no separator is one value", "abc", ",", {"abc"}},
        {"one quoted value", "\"abc\"", ",", {"abc"}},
        {"empty row", "", ",", {""}},
        {"comma inside quotes", "\"a,b\",\"c\"", ",", {"a,b", "c"}},
        {"doubled quote", "\"say \"\"hi\"\"\",\"x\"", ",", {"say \"hi\"", "x"}},
        {"last quoted field ends in a quote", "\"a\",\"b\"\"\"", ",", {"a", "b\""}},
        {"quote-separator-quote inside a value", "\"x\"\",\"\"y\",\"z\"", ",", {"x\",\"y", "z"}},
        {"blank cells", "\"\",\"\"", ",", {"", ""}},
        {"trailing separator", "\"a\",", ",", {"a", ""}},
        {"stray quote of an old file stays", "\"5\" screen\",\"x\"", ",", {"5\" screen", "x"}},
        {"quote inside a plain value", "a,5\" screen", ",", {"a", "5\" screen"}},
        {"plain then quoted field", "a,\"b,c\"", ",", {"a", "b,c"}},
        {"unclosed quote is plain text", "\"open,b", ",", {"\"open", "b"}},
        {"tab separator", "\"a b\"\t\"c\"", "\t", {"a b", "c"}},
        {"workbook row separator", "\"a\",;.?\"b,c\",;.?\" \"", ",;.?", {"a", "b,c", " "}},
        {"empty separator", "a,b", "", {"a,b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitRow(c.row, c.separator), c.values) << c.name;
}

TEST(DelimitedText, JoinedValuesSplitBackUnchanged)
{
    // Each value hits a case the quoting must handle: empty, a blank, a comma, a lone quote, the
    // quote-separator-quote sequence that looks like a field boundary, and a trailing quote.
    const QStringList values = {"plain", "", " ", "a,b", "\"", "x\",\"y", "O'Brien", "end\""};
    // The four-character workbook separator is included so that a separator longer than one
    // character must round-trip as well.
    for (const QString separator : {",", ";", "\t", ",;.?"}) {
        const QString row = JoinRow(values, separator);
        EXPECT_EQ(SplitRow(row, separator), values) << row.toStdString();
    }
    // Every value is quoted, even one without special characters, and an inner quote is doubled.
    EXPECT_EQ(JoinRow({"Name", "Mo\"bile"}, ","), "\"Name\",\"Mo\"\"bile\"");
}

TEST(DelimitedText, LinesEndAtLfCrOrCrLf)
{
    // CR LF counts as one line end, while a lone CR and a lone LF each end a record too.
    EXPECT_EQ(SplitRecords("a\r\nb\nc\rd", ","), QStringList({"a", "b", "c", "d"}));
    // A final line end makes no empty record after it, but a blank line between two rows does, as
    // the next check shows.
    EXPECT_EQ(SplitRecords("a\r\n", ","), QStringList({"a"}));
    EXPECT_EQ(SplitRecords("a\r\n\r\nb", ","), QStringList({"a", "", "b"}));
}

TEST(DelimitedText, QuotedLineBreaksStayInTheirRow)
{
    // Records keep their raw text, quotes included, so each can later go through SplitRow. A line
    // break inside a properly quoted value does not end the record. An empty text gives no records
    // at all, unlike SplitRow, which gives one empty value.
    const std::pair<QString, QStringList> cases[] = {
        {"\"a\r\nb\",c\r\nd,e", {"\"a\r\nb\",c", "d,e"}},
        {"x,\"said \"\"hi\"\"\nok\",y\nnext", {"x,\"said \"\"hi\"\"\nok\",y", "next"}},
        {"\"line1\nline2\"", {"\"line1\nline2\""}},
        // A quote that opens nothing (not at a value's start) or never closes ends at its line.
        {"ab\"c,d\ne\",f", {"ab\"c,d", "e\",f"}},
        {"\"open,d\ne,f\ng", {"\"open,d", "e,f", "g"}},
        {"", {}},
    };
    for (const auto &[text, records] : cases)
        EXPECT_EQ(SplitRecords(text, ","), records) << text.toStdString();
}

// A file saved as "CSV" by a spreadsheet set to a European locale is separated by semicolons,
// and its values may hold commas (addresses, "Andersson, Eva"); a comma file's values may hold
// semicolons. The separator is the one the rows agree on, whatever the first line holds.
TEST(DelimitedText, ACsvIsReadAtTheSeparatorItsRowsAgreeOn)
{
    // The expected separator is either a comma or a semicolon, and undecided marks the cases where
    // nothing in the rows favours one, in which case the comma is expected.
    struct Case
    {
        const char *name;
        QString text;
        QString separator;
        bool undecided = false;
    };
    // Where one separator's count agrees across rows while the other's varies, the agreeing one
    // wins. Blanks after commas, as in addresses, point to semicolons. Separators inside quotes, a
    // trailing separator and a missing last cell count toward neither. Tabs are never chosen.
    const QList<Case> cases = {
        {"commas", "Name,Mobile,Group\r\nAnn;Lee,1,A", ","},
        {"semicolons with a comma in a value", "Andersson, Eva;0701234567;Kunder\r\n", ";"},
        {"as many commas as semicolons in the first row only",
         "Eva;0701;Storgatan 1, 3 tr, Lund\r\nBo;0702;Torget 2\r\n", ";"},
        {"as many commas as semicolons in every row, blanks after the commas",
         "Eva;0701;Storgatan 1, 3 tr, Lund\r\nBo;0702;Torget 2, 1 tr, Ystad\r\n", ";"},
        {"a varying number of commas", "Eva;1;a,b,c\r\nBo;2;a,b\r\nCy;3;a\r\n", ";"},
        {"a trailing separator and a missing last cell do not count",
         "Eva;0701;Storgatan 1, Lund;\r\nBo;0702\r\nCy;0703;Torget 3, Ystad\r\n", ";"},
        {"a missing last cell after a value holding a comma",
         "Eva;Storgatan 1, Lund;0701\r\nBo;Torget 2, Ystad\r\nCy;Gatan 3, Malmö;0703\r\n", ";"},
        {"commas with semicolons inside values", "Eva,0701,A;B\r\nBo,0702,C;D\r\n", ","},
        {"separators inside quotes do not count", "\"Lee; Ann\",\"+65; 1\"\r\n", ","},
        {"quoted values holding commas", "Eva;0701;\"Gatan 1, Lund\"\r\nBo;0702;\"Gatan 2, Ystad\"",
         ";"},
        {"a quoted line break stays in its row", "\"Full\nName\";Mobile\r\na,b,c,d", ";"},
        {"tabs are no separator of a CSV", "Name\tMobile\r\n", ","},
        {"one column", "Name\r\nAnn\r\n", ","},
        {"semicolons in one row of a column", "Name\r\nAnn;Lee;x\r\n", ";"},
        {"lines that disagree: the one making more values", "Namn;Mobil\r\nAnn,Lee,1,A", ","},
        {"an empty text", "", ","},
        // Nothing tells them apart: commas, and the user is told.
        {"a tie", "Name;Mobile,Group\r\n", ",", true},
        {"as many of each in every row, no blanks", "Eva;0701;a,b,c\r\nBo;0702;c,d,e\r\n", ",",
         true},
    };
    for (const Case &c : cases) {
        // Both the separator and the undecided flag are compared, so a comma reached only by the
        // tie rule still fails where a clear answer is expected.
        const CsvSeparatorChoice choice = CsvSeparator(c.text);
        EXPECT_EQ(choice.separator, c.separator) << c.name;
        EXPECT_EQ(choice.undecided, c.undecided) << c.name;
    }
}

TEST(DelimitedText, EncodingIsDetected)
{
    // ë takes two bytes in UTF-8 and € takes three, while each is a single UTF-16 unit, so the
    // byte lengths differ between the encodings.
    const QString text = QString::fromUtf8("Zo\xc3\xab,\xe2\x82\xac");
    QByteArray utf16le;
    QByteArray utf16be;
    // Every character lies below U+10000, so one QChar per character and a plain low/high byte
    // split give correct UTF-16 in both byte orders.
    for (const QChar c : text) {
        utf16le += char(c.unicode() & 0xFF);
        utf16le += char(c.unicode() >> 8);
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    // Big-endian UTF-16 is only expected with its BOM, while little-endian must also be recognised
    // without one. The Latin-1 bytes 0xEB and 0xE9 stand alone, which is not valid UTF-8, so they
    // must be read one byte per character. No bytes give an empty string.
    const QList<Case> cases = {
        {"UTF-16LE with BOM", QByteArray("\xFF\xFE", 2) + utf16le, text},
        {"UTF-16BE with BOM", QByteArray("\xFE\xFF", 2) + utf16be, text},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8(), text},
        {"UTF-16LE without BOM", utf16le, text},
        {"UTF-8 without BOM", text.toUtf8(), text},
        {"Latin-1", "Zo\xeb,caf\xe9", QString::fromLatin1("Zo\xeb,caf\xe9")},
        {"empty", QByteArray(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.text) << c.name;
}

TEST(DelimitedText, RowsAreUtf16LeWithBomAndCrLf)
{
    // The 18 bytes are the two-byte BOM, then five units for "A" in quotes plus CR LF, then three
    // for b plus CR LF, each unit low byte first. The explicit size keeps the zero bytes.
    EXPECT_EQ(EncodeRows({"\"A\"", "b"}), QByteArray("\xFF\xFE\"\0A\0\"\0\r\0\n\0b\0\r\0\n\0", 18));
    // No rows give no bytes at all, not even a BOM.
    EXPECT_TRUE(EncodeRows({}).isEmpty());
}

// The hook passed to ReplaceFileContents runs once the new bytes are written but before they take
// the file's place. Returning false abandons the replacement.
TEST(FileReplace, InterruptedBeforeRenameLeavesOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("table.csv");
    ASSERT_TRUE(vexa::platform::ReplaceFileContents(path, "old"));
    // Reads the file afresh on each call, giving empty bytes when it cannot be opened.
    const auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QByteArray whileWriting;
    EXPECT_FALSE(vexa::platform::ReplaceFileContents(path, "new", [&] {
        whileWriting = contents();
        return false; // the program dies here, the new bytes written but not renamed
    }));
    EXPECT_EQ(whileWriting, "old");
    EXPECT_EQ(contents(), "old");
    // Only the target is left, so the abandoned copy holding "new" does not remain beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"table.csv"});
    ASSERT_TRUE(vexa::platform::ReplaceFileContents(path, "new"));
    EXPECT_EQ(contents(), "new");
    // A path in a directory that does not exist fails rather than creating that directory.
    EXPECT_FALSE(vexa::platform::ReplaceFileContents(dir.filePath("missing/table.csv"), "x"));
}
