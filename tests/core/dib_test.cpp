// Report charts reach the HTML as pictures converted from device-independent bitmaps. A wrong
// row order, padding or channel order gives a flipped, sheared or discoloured chart; a BMP header
// off by a byte gives a file no viewer opens; a JPEG failure must be reported, not swallowed.
#include "core/dib.h"
#include "core/jpegwriter.h"
#include "platform/notifier.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa::core;

namespace {

// Rows bottom-up, each padded to 4 bytes.
QByteArray Dib24(int width, const QList<QByteArray> &topDownRows)
{
    // Stored rows run bottom-up, so the last top-down row is appended first.
    QByteArray rows;
    for (qsizetype i = topDownRows.size() - 1; i >= 0; --i) {
        QByteArray row = topDownRows[i];
        // Padding bytes are 0xEE rather than zero, so a reader that took padding as pixels would
        // give visibly wrong values.
        row.resize(DibStride(width, 24), '\xEE');
        rows += row;
    }
    // A 24-bit DIB carries no colour table, hence the empty one.
    return MakeDib(width, int(topDownRows.size()), 24, QByteArray(), rows);
}

// Converts through DibToRgbRows into height rows of width*3 bytes, passed as an array of row
// pointers with width*3 as the row length. The result goes to ok when it is given, and a failure's
// message goes to error.
QList<QByteArray> ToRgbRows(const QByteArray &dib, int width, int height, QString &error,
                            bool *ok = nullptr)
{
    // Rows start zeroed, so any row the conversion leaves untouched reads as black.
    QList<QByteArray> out(height, QByteArray(width * 3, '\0'));
    std::vector<unsigned char *> rows;
    for (QByteArray &row : out)
        rows.push_back(reinterpret_cast<unsigned char *>(row.data()));
    const bool converted = DibToRgbRows(dib, width * 3, rows.data(), error);
    if (ok)
        *ok = converted;
    return out;
}

} // namespace

TEST(Dib, TwentyFourBitRowsArePaddedAndBottomUp)
{
    // 3 pixels: 9 bytes per row, stored in 12. Stored blue, green, red.
    const QByteArray dib = Dib24(3, {QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9),
                                     QByteArray("\x11\x12\x13\x14\x15\x16\x17\x18\x19", 9)});
    QString error;
    bool ok = false;
    const QList<QByteArray> rows = ToRgbRows(dib, 3, 2, error, &ok);
    ASSERT_TRUE(ok) << error.toStdString();
    // The first top-down row comes back first. Each pixel's stored blue, green, red is turned into
    // red, green, blue, and the three padding bytes are dropped.
    EXPECT_EQ(rows[0], QByteArray("\x03\x02\x01\x06\x05\x04\x09\x08\x07", 9));
    EXPECT_EQ(rows[1], QByteArray("\x13\x12\x11\x16\x15\x14\x19\x18\x17", 9));
}

TEST(Dib, PalettedSixteenAndThirtyTwoBitPixels)
{
    QString error;
    // 1 bit: a two-entry table, most significant bit first. Pixels 1, 0, 1.
    const QByteArray table("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8); // red, blue
    // 0xA0 is 1010 0000, giving pixels 1, 0, 1. Entry 0 stores blue 0, green 0, red FF, so index 0
    // is red and index 1 is blue, matching the expected blue, red, blue.
    const QByteArray oneBit = MakeDib(3, 1, 1, table, QByteArray("\xA0\x00\x00\x00", 4));
    EXPECT_EQ(ToRgbRows(oneBit, 3, 1, error)[0],
              QByteArray("\x00\x00\xFF\xFF\x00\x00\x00\x00\xFF", 9));
    // 4 bits: index 1 then 0.
    QByteArray table16(64, '\0');
    // Table entries are four bytes (blue, green, red, unused), so offset 5 is entry 1's green.
    table16[4 + 1] = '\x80'; // entry 1: green 0x80
    // 0x10 holds index 1 in its high nibble and index 0 in its low one, so the first pixel is the
    // green entry and the second is black.
    const QByteArray fourBit = MakeDib(2, 1, 4, table16, QByteArray("\x10\x00\x00\x00", 4));
    EXPECT_EQ(ToRgbRows(fourBit, 2, 1, error)[0], QByteArray("\x00\x80\x00\x00\x00\x00", 6));
    // 16 bits 5-5-5: all ones, then red 1 green 30 blue 0.
    const quint16 mixed = (1 << 10) | (30 << 5);
    // 0x7FFF sets all fifteen colour bits, giving white. mixed has red 1 and green 30, which come
    // out as 0x10 and 0xF8.
    const QByteArray sixteen = MakeDib(
        2, 1, 16, QByteArray(), QByteArray("\xFF\x7F", 2) + char(mixed & 0xFF) + char(mixed >> 8));
    EXPECT_EQ(ToRgbRows(sixteen, 2, 1, error)[0], QByteArray("\xFF\xFF\xFF\x10\xF8\x00", 6));
    // 32 bits: the fourth byte is ignored.
    const QByteArray thirtyTwo = MakeDib(1, 1, 32, QByteArray(), QByteArray("\x01\x02\x03\x99", 4));
    // The stored bytes are blue 1, green 2, red 3, so the RGB output is 3, 2, 1 and 0x99 never
    // appears.
    EXPECT_EQ(ToRgbRows(thirtyTwo, 1, 1, error)[0], QByteArray("\x03\x02\x01", 3));
}

TEST(Dib, Rgb555AndGreyLevel)
{
    // The mixed case below shows the bit layout: red is taken from bits 10 to 14, green from bits
    // 5 to 9 and blue from bits 0 to 4.
    const RgbTriple white = Rgb555ToRgb(0x7FFF);
    EXPECT_EQ((std::array<int, 3>{white.red, white.green, white.blue}),
              (std::array<int, 3>{255, 255, 255}));
    const RgbTriple black = Rgb555ToRgb(0);
    EXPECT_EQ((std::array<int, 3>{black.red, black.green, black.blue}),
              (std::array<int, 3>{0, 0, 0}));
    const RgbTriple mixed = Rgb555ToRgb((1 << 10) | (30 << 5) | 31);
    EXPECT_EQ((std::array<int, 3>{mixed.red, mixed.green, mixed.blue}),
              (std::array<int, 3>{16, 248, 255}));
    // Red alone weighs 76 and blue alone 28, while a grey input keeps its level: 255 and 1 both
    // map to themselves.
    EXPECT_EQ(GreyLevel(255, 255, 255), 255);
    EXPECT_EQ(GreyLevel(255, 0, 0), 76);
    EXPECT_EQ(GreyLevel(0, 0, 255), 28);
    EXPECT_EQ(GreyLevel(1, 1, 1), 1);
}

TEST(Dib, RefusedBitmaps)
{
    QString error;
    bool ok = true;
    // Two bits per pixel is refused with its own message, while empty input gets the general one.
    ToRgbRows(MakeDib(4, 1, 2, QByteArray(), QByteArray(4, '\0')), 4, 1, error, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Invalid bitmap bit count");
    ToRgbRows(QByteArray(), 1, 1, error, &ok);
    EXPECT_EQ(error, "Invalid input data");
    // A block shorter than its header says: refused, not read past its end.
    ToRgbRows(MakeDib(10, 10, 24, QByteArray(), QByteArray(40, '\0')), 10, 10, error, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Invalid input data");
}

TEST(Dib, BmpFileHeader)
{
    // 10 by 10 pixels at 32 bits make 400 pixel bytes behind a 40-byte header.
    const QByteArray dib = MakeDib(10, 10, 32, QByteArray(), QByteArray(400, '\x7F'));
    const QByteArray bmp = BmpFileBytes(dib);
    ASSERT_EQ(bmp.size(), 14 + dib.size());
    // The total size is 14 + 40 + 400 = 454, stored little-endian as C6 01. The pixel offset 54 is
    // the two headers together.
    EXPECT_EQ(bmp.left(14), QByteArray("BM\xC6\x01\0\0\0\0\0\0\x36\0\0\0", 14)); // 454, 54
    EXPECT_EQ(bmp.mid(14), dib);
    // A paletted DIB's rows start behind its colour table.
    const QByteArray eightBit = MakeDib(4, 1, 8, QByteArray(1024, '\0'), QByteArray(4, '\0'));
    EXPECT_EQ(BmpFileBytes(eightBit).mid(10, 4), QByteArray("\x36\x04\0\0", 4)); // 54 + 1024

    QTemporaryDir dir;
    // WriteBmpFile returns 1 on success, and 0 for an empty DIB or for a path in a directory that
    // does not exist.
    EXPECT_EQ(WriteBmpFile(dir.filePath("a.bmp"), dib), 1);
    QFile file(dir.filePath("a.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bmp);
    EXPECT_EQ(WriteBmpFile(dir.filePath("a.bmp"), QByteArray()), 0);
    EXPECT_EQ(WriteBmpFile(dir.filePath("missing/a.bmp"), dib), 0);
}

TEST(Dib, GreyConversionInPlace)
{
    QByteArray dib = Dib24(1, {QByteArray("\x00\x00\xFF", 3)}); // red
    // The conversion works in place: the red pixel becomes grey level 76 (0x4C) in all three
    // channels.
    ASSERT_TRUE(ConvertDibToGrey(dib));
    QString error;
    EXPECT_EQ(ToRgbRows(dib, 1, 1, error)[0], QByteArray("\x4C\x4C\x4C", 3)); // 76
    QByteArray paletted
        = MakeDib(1, 1, 1, QByteArray("\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 8), QByteArray(4, '\0'));
    // For a paletted DIB the colour table changes instead of the pixels. Entry 0, at offset 40
    // just behind the header, was blue and becomes 28 in each channel, with its fourth byte left
    // zero.
    ASSERT_TRUE(ConvertDibToGrey(paletted));
    EXPECT_EQ(paletted.mid(40, 4), QByteArray("\x1C\x1C\x1C\x00", 4)); // blue becomes 28
}

TEST(JpegWriter, RefusesBadInputAndReportsOpenFailures)
{
    QTemporaryDir dir;
    const QByteArray dib = Dib24(1, {QByteArray("\x00\x00\xFF", 3)});
    QString error;
    // Qualities of 101 and -1, and an empty path, are refused as invalid input before any file is
    // created, so a.jpg must not exist afterwards.
    EXPECT_EQ(WriteJpegFile(dib, 101, dir.filePath("a.jpg"), error), 0);
    EXPECT_EQ(error, "Invalid input data");
    EXPECT_EQ(WriteJpegFile(dib, -1, dir.filePath("a.jpg"), error), 0);
    EXPECT_EQ(WriteJpegFile(dib, 100, "", error), 0);
    EXPECT_EQ(error, "Invalid input data");
    EXPECT_FALSE(QFile::exists(dir.filePath("a.jpg")));
    const QString nowhere = dir.filePath("missing/a.jpg");
    // When the target cannot be opened, the message names the path.
    EXPECT_EQ(WriteJpegFile(dib, 100, nowhere, error), 0);
    EXPECT_EQ(error, "Cannot open " + nowhere);
    EXPECT_EQ(WriteJpegFile(MakeDib(4, 1, 2, QByteArray(), QByteArray(4, '\0')), 100,
                            dir.filePath("b.jpg"), error),
              0);
    EXPECT_EQ(error, "Invalid bitmap bit count");

    // Success returns 1 and clears the error left over from the failures above. The file must
    // start with the JPEG start-of-image marker.
    ASSERT_EQ(WriteJpegFile(dib, 100, dir.filePath("a.jpg"), error), 1) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    QFile file(dir.filePath("a.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("\xFF\xD8\xFF"));
}

TEST(JpegWriter, LibraryErrorIsReportedNotFatal)
{
    // libjpeg refuses images wider than 65500 pixels: its message comes back and is shown.
    vexa::platform::RecordingNotifier notices;
    // The recording notifier captures the library's message. It is removed right after the call,
    // before it goes out of scope at the end of the test.
    vexa::platform::Notifier::Install(&notices);
    QTemporaryDir dir;
    const int width = 70000;
    const QByteArray dib
        = MakeDib(width, 1, 24, QByteArray(), QByteArray(DibStride(width, 24), '\0'));
    QString error;
    // The library's refusal must come back as a 0 result carrying its message, not end the
    // process.
    EXPECT_EQ(WriteJpegFile(dib, 100, dir.filePath("wide.jpg"), error), 0);
    vexa::platform::Notifier::Install(nullptr);
    EXPECT_TRUE(error.contains("65500")) << error.toStdString();
    // Exactly one notice, captioned "JPEG Error", carries the same text as the error string.
    ASSERT_EQ(notices.Notices().size(), 1u);
    EXPECT_EQ(notices.Notices()[0].caption, "JPEG Error");
    EXPECT_EQ(notices.Notices()[0].text, error);
}
