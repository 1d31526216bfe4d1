#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Device-independent bitmaps (DIB) as one block of bytes in the Windows layout: a 40-byte
// BITMAPINFOHEADER, a colour table of 4-byte entries (blue, green, red, 0) for 1, 4 and 8 bits
// per pixel, then the pixel rows, bottom row first, each padded to a multiple of 4 bytes. The
// picture writer captures windows into this form and writes it as BMP or JPEG.
namespace vexa::core {

constexpr quint32 kBiRgb = 0;
constexpr quint32 kBiBitfields = 3;

struct DibHeader
{
    quint32 headerSize = 40;
    qint32 width = 0;
    qint32 height = 0; // positive: rows stored bottom-up
    quint16 planes = 1;
    quint16 bitCount = 0;
    quint32 compression = kBiRgb;
    quint32 imageSize = 0;
    quint32 colorsUsed = 0;
};

// False when the block is too short to hold a header.
bool ReadDibHeader(const QByteArray &dib, DibHeader &header);

// Bytes in one stored pixel row: width × bits per pixel, rounded up to whole 32-bit words.
qint64 DibStride(qint64 width, int bitCount);

// A block from its parts; colorTable holds the 4-byte entries, rows the padded pixel rows.
QByteArray MakeDib(qint32 width, qint32 height, quint16 bitCount, const QByteArray &colorTable,
                   const QByteArray &rows);

struct RgbTriple
{
    quint8 blue = 0;
    quint8 green = 0;
    quint8 red = 0;
};

// A 5-5-5 pixel (bits 10-14 red, 5-9 green, 0-4 blue) widened to 8 bits per channel: 0 stays 0,
// 31 becomes 255, any other v becomes 8 × v + 8.
RgbTriple Rgb555ToRgb(quint16 pixel);

// (30 × red + 59 × green + 11 × blue) / 100, integer division.
int GreyLevel(int red, int green, int blue);

// Fills rows[0] (top) .. rows[height - 1] with rowLength bytes each, three per pixel in the order
// red, green, blue. rowLength must be at least width × 3. Supports 1, 4, 8, 16 (5-5-5), 24 and
// 32 bits per pixel. False with error "Invalid input data" or "Invalid bitmap bit count".
bool DibToRgbRows(const QByteArray &dib, int rowLength, unsigned char **rows, QString &error);

// Turns the DIB's colours into their grey levels in place: the colour table for up to 8 bits per
// pixel, every pixel for 16, 24 and 32 bits. False when the block is not a DIB it can read.
bool ConvertDibToGrey(QByteArray &dib);

// The BMP file of a DIB: the 14-byte file header ("BM", file size, 0, 0, offset of the pixel
// rows), then the block as it is. Empty for an empty block.
QByteArray BmpFileBytes(const QByteArray &dib);
// FALSE for an empty block or when the file cannot be written.
int WriteBmpFile(const QString &fileName, const QByteArray &dib);

} // namespace vexa::core
