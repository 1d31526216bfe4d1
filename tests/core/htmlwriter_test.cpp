// HTML reports carry SMS texts and contact names typed by anyone: the markup must be exactly the
// report layout, readable by browsers (a byte-order mark and a charset), and a text holding
// markup must show as text, never become part of the page.
#include "core/htmlwriter.h"
#include "debianpython.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The head declares UTF-16, matching the little-endian BOM that ReadReport checks for. Every
// document starts with it, followed by the title.
const QByteArray kHead = "<HTML><HEAD><META http-equiv=\"Content-Type\" "
                         "content=\"text/html; charset=utf-16\"><TITLE>";

// The file's bytes as text, after checking they are UTF-16LE with a byte-order mark.
QString ReadReport(const QString &path)
{
    // An unreadable file gives an empty string, which then fails whatever comparison follows.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // EXPECT is used because ASSERT cannot appear in a function returning a value. A wrong BOM or
    // an odd length is recorded, and decoding goes on.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(bytes.size() % 2, 0);
    QString text;
    // Starts past the two BOM bytes and joins each pair low byte first. A surrogate pair stays as
    // two QChars, which QString reads back as one character.
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)));
    return text;
}

// Writes one document with the given body pieces and returns what lies between the body tag and
// the closing text.
template <typename Body> QString BodyOf(Body body)
{
    // The temporary directory is deleted when the function returns, which is after the file has
    // been read.
    QTemporaryDir dir;
    const QString path = dir.filePath("r.htm");
    CHtmlWriter writer(path, "Report", "#FFFF99", "#0000FF");
    EXPECT_EQ(writer.BeginDocument(), 1);
    body(writer);
    writer.EndDocument();
    QString text = ReadReport(path);
    // Cuts everything up to and including the body line, then the fixed closing tail, so each case
    // compares only the markup its own calls wrote.
    const QString start = "<BODY BGCOLOR=\"#FFFF99\" TEXT=\"#0000FF\">\r\n";
    text = text.mid(text.indexOf(start) + start.size());
    text.chop(QString("</BODY>\r\n</HTML>").size());
    return text;
}

} // namespace

TEST(HtmlWriter, EmptyDocument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.htm");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The 500 bytes of x must vanish, so the expected text shows the file truncated rather than
    // written over in place.
    old.write(QByteArray(500, 'x')); // an older, longer report is replaced
    old.close();
    CHtmlWriter writer(path, "Report", "#FFFF99", "#0000FF");
    ASSERT_EQ(writer.BeginDocument(), 1);
    writer.EndDocument();
    EXPECT_EQ(ReadReport(path), QString::fromLatin1(kHead)
                                    + "Report</TITLE></HEAD>\r\n"
                                      "<BODY BGCOLOR=\"#FFFF99\" TEXT=\"#0000FF\">\r\n"
                                      "</BODY>\r\n</HTML>");
}

TEST(HtmlWriter, Pieces)
{
    struct Case
    {
        const char *name;
        std::function<void(CHtmlWriter &)> write;
        QString markup;
    };
    // WriteCell takes text, width percent, colour, bold, italic, underline, a picture flag, then
    // vertical and horizontal alignment. An empty colour falls back to the document's text colour.
    // Cells turn CR LF into <BR>, but WriteText keeps it, and WriteText with an empty face uses
    // Times New Roman.
    const QList<Case> cases = {
        {"table",
         [](CHtmlWriter &w) {
             w.BeginTable(1, 100);
             w.EndTable();
         },
         "<table border=\"1\" width=\"100%\"></table>"},
        {"row and line break",
         [](CHtmlWriter &w) {
             w.BeginRow();
             w.WriteLineBreak();
             w.EndRow();
         },
         "<tr><BR></tr>"},
        {"cell with line end, bold, underline",
         [](CHtmlWriter &w) { w.WriteCell("a\r\nb", 50, "", 1, 0, 1, 0, "top", "left"); },
         "<td width=\"50%\" valign=\"top\" align=\"left\"><B><U><font color=\"#0000FF\">a<BR>b"
         "</font></U></B></td>"},
        {"italic cell ending in a line end",
         [](CHtmlWriter &w) {
             w.WriteCell("x\r\n", 10, "#FF0000", 0, 1, 0, 0, "middle", "center");
         },
         "<td width=\"10%\" valign=\"middle\" align=\"center\"><I><font color=\"#FF0000\">x<BR>"
         "</font></I></td>"},
        {"picture cell",
         [](CHtmlWriter &w) { w.WriteCell("chart.jpg", 100, "", 0, 0, 0, 1, "top", "center"); },
         "<td width=\"100%\" valign=\"top\" align=\"center\"><p style=\"word-spacing: 0; margin: "
         "0\">"
         "<img border=\"0\" src=\"chart.jpg\"></p></td>"},
        {"paragraph with defaults",
         [](CHtmlWriter &w) { w.WriteText("a\r\nb", "", 3, "", 1, 1, 1); },
         "<p style=\"word-spacing: 0; margin: 0\"><font color=\"#0000FF\" size=\"3\" "
         "face=\"Times New Roman\"><B><U><I>a\r\nb</I></U></B></font></p>"},
        {"image", [](CHtmlWriter &w) { w.WriteImage("a b.jpg", 2); },
         "<p style=\"word-spacing: 0; margin: 0\"><img border=\"2\" src=\"a b.jpg\"></p>"},
        {"characters from 256 on are references",
         [](CHtmlWriter &w) {
             // Character 256 is the first to become a numeric reference, while 233 stays a
             // character. The emoji, held as a surrogate pair, becomes one reference with its code
             // point, 128512, not two.
             w.WriteText(QString(QChar(256)) + QChar(233) + QString::fromUtf8("\xf0\x9f\x98\x80"),
                         "#000000", 2, "Arial", 0, 0, 0);
         },
         "<p style=\"word-spacing: 0; margin: 0\"><font color=\"#000000\" size=\"2\" "
         "face=\"Arial\">"
         "&#256;"
             + QString(QChar(233)) + "&#128512;</font></p>"},
        {"markup in texts and attributes is escaped",
         [](CHtmlWriter &w) { w.WriteCell("<b>&\"", 5, "\"><x", 0, 0, 0, 0, "top", "\""); },
         "<td width=\"5%\" valign=\"top\" align=\"&quot;\"><font color=\"&quot;&gt;&lt;x\">"
         "&lt;b&gt;&amp;&quot;</font></td>"},
    };
    // Each case writes a fresh document through BodyOf.
    for (const Case &c : cases)
        EXPECT_EQ(BodyOf(c.write), c.markup) << c.name;
}

TEST(HtmlWriter, WritesNothingWhileClosed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.htm");
    CHtmlWriter writer(path, "Report", "#FFFF99", "#0000FF");
    // Before BeginDocument, calls are dropped and no file appears.
    writer.BeginTable(1, 100);
    writer.WriteText("early", "", 1, "", 0, 0, 0);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(writer.BeginDocument(), 1);
    writer.EndDocument();
    const QString closed = ReadReport(path);
    // After EndDocument, a late cell and a second EndDocument leave the bytes unchanged.
    writer.WriteCell("late", 1, "", 0, 0, 0, 0, "", "");
    writer.EndDocument();
    EXPECT_EQ(ReadReport(path), closed);

    // No path, or a path in a directory that does not exist, makes BeginDocument return 0.
    CHtmlWriter unnamed;
    EXPECT_EQ(unnamed.BeginDocument(), 0);
    CHtmlWriter nowhere(dir.filePath("missing/r.htm"), "t", "#FFFFFF", "#000000");
    EXPECT_EQ(nowhere.BeginDocument(), 0);
}

// A report on a full disk must not look written: the caller learns that the file is short.
TEST(HtmlWriter, AWriteThatFailsIsReported)
{
    QTemporaryDir dir;
    CHtmlWriter good(dir.filePath("report.html"), "Report", "#FFFF99", "#0000FF");
    ASSERT_EQ(good.BeginDocument(), 1);
    good.WriteText("Balances", "", 4, "", 0, 0, 0);
    good.EndDocument();
    // WriteError is empty after a complete write.
    EXPECT_EQ(good.WriteError(), "");

    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    // /dev/full opens but every write to it fails, so BeginDocument still returns 1 and only
    // WriteError shows the short file.
    CHtmlWriter full("/dev/full", "Report", "#FFFF99", "#0000FF");
    ASSERT_EQ(full.BeginDocument(), 1);
    full.WriteText("Balances", "", 4, "", 0, 0, 0);
    full.EndDocument();
    EXPECT_NE(full.WriteError(), "");
}

TEST(HtmlWriter, BrowsersParseItAndShowMarkupAsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.htm");
    {
        // The enclosing block ends the writer's life before the file is read, so its destructor
        // runs after EndDocument.
        CHtmlWriter writer(path, "Votes & <results>", "#FFFF99", "#0000FF");
        ASSERT_EQ(writer.BeginDocument(), 1);
        writer.BeginTable(1, 100);
        writer.BeginRow();
        writer.WriteCell("<script>alert(1)</script>", 50, "", 1, 0, 0, 0, "top", "left");
        writer.WriteCell(QString::fromUtf8("Zo\xc3\xab \xe2\x82\xac"), 50, "", 0, 0, 0, 0, "top",
                         "right");
        writer.EndRow();
        writer.EndTable();
        writer.EndDocument(); // the destructor must not write again
    }
    // html5lib parses the file as a browser would. The script prints as JSON the title text, the
    // number of real script elements, and each cell's text and align attribute.
    const QString script = QStringLiteral(R"(
import json, sys, html5lib
with open(sys.argv[1], "rb") as f:
    doc = html5lib.parse(f.read(), namespaceHTMLElements=False)
print(json.dumps({
    "title": doc.find(".//title").text,
    "scripts": len(doc.findall(".//script")),
    "cells": ["".join(td.itertext()) for td in doc.findall(".//td")],
    "align": [td.get("align") for td in doc.findall(".//td")],
}))
)");
    QByteArray errors;
    // The report path is passed as the script's first argument, and any output on the error stream
    // fails the test.
    const QByteArray output = vexa::test::RunDebianPython(script, {path}, &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    // The title and the first cell come back as the literal text that was written, with zero
    // script elements, so the markup was escaped. ë and € must survive the UTF-16 decoding.
    EXPECT_EQ(QString::fromUtf8(output).trimmed(),
              QString::fromUtf8(R"({"title": "Votes & <results>", "scripts": 0, "cells": )"
                                R"(["<script>alert(1)</script>", "Zo\u00eb \u20ac"], )"
                                R"("align": ["left", "right"]})"));
}
