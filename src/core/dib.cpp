/*
 * Reads, builds, converts and wraps device-independent bitmaps held as one byte block.
 * ReadDibHeader takes the header fields from fixed little-endian offsets. Locate then adds the
 * colour table and the padded rows to check that the pixels fit, before DibToRgbRows or
 * ConvertDibToGrey index into them. DibToRgbRows flips the bottom-up rows into top-down RGB rows,
 * and ConvertDibToGrey rewrites colours in place. BmpFileBytes and WriteBmpFile put the 14-byte
 * file header in front of the block.
 */
#include "dib.h"

#include <QFile>
#include <QtEndian>

namespace vexa::core {

namespace {

// There is no bounds check here, so callers first make sure that offset plus sizeof(T) lies inside
// bytes, as ReadDibHeader does with its 40-byte minimum.
template <typename T> T ReadLe(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

template <typename T> void AppendLe(QByteArray &bytes, T value)
{
    char buffer[sizeof(T)];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, sizeof(T));
}

// Colour-table entries the pixel rows index: 2, 16 or 256 for 1, 4 and 8 bits, else none.
int TableEntries(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 ? 1 << bitCount : 0;
}

// The ends are pinned so that both reach the full range: 8 × 31 + 8 would give 256, and 16 gives
// 136.
quint8 Expand5(int value)
{
    return value == 0 ? 0 : value == 31 ? 255 : quint8(8 * value + 8);
}

// The header and the offset of the pixel rows, checked to lie inside the block.
bool Locate(const QByteArray &dib, DibHeader &header, qint64 &pixelOffset, qint64 tableEntries)
{
    // A zero or negative width or height is refused, including top-down rows with negative height,
    // so the stride × height product below is never negative.
    if (!ReadDibHeader(dib, header) || header.width <= 0 || header.height <= 0)
        return false;
    // The pixels follow the header and its 4-byte table entries: an 8-bit DIB with 256 entries has
    // them at 40 + 1024 = 1064.
    pixelOffset = qint64(header.headerSize) + 4 * tableEntries;
    const qint64 needed = pixelOffset + DibStride(header.width, header.bitCount) * header.height;
    return header.headerSize >= 40 && needed <= dib.size();
}

} // namespace

bool ReadDibHeader(const QByteArray &dib, DibHeader &header)
{
    if (dib.size() < 40)
        return false;
    header.headerSize = ReadLe<quint32>(dib, 0);
    header.width = ReadLe<qint32>(dib, 4);
    header.height = ReadLe<qint32>(dib, 8);
    header.planes = ReadLe<quint16>(dib, 12);
    header.bitCount = ReadLe<quint16>(dib, 14);
    header.compression = ReadLe<quint32>(dib, 16);
    header.imageSize = ReadLe<quint32>(dib, 20);
    header.colorsUsed = ReadLe<quint32>(dib, 32);
    return true;
}

qint64 DibStride(qint64 width, int bitCount)
{
    // Example: width 3 at 24 bits is 72 bits, rounded up to 96 bits, which is 12 bytes; at 1 bit,
    // a width of 33 gives (33 + 31) / 32 × 4 = 8 bytes.
    return (width * bitCount + 31) / 32 * 4;
}

QByteArray MakeDib(qint32 width, qint32 height, quint16 bitCount, const QByteArray &colorTable,
                   const QByteArray &rows)
{
    QByteArray dib;
    AppendLe<quint32>(dib, 40);
    AppendLe<qint32>(dib, width);
    AppendLe<qint32>(dib, height);
    AppendLe<quint16>(dib, 1);
    AppendLe<quint16>(dib, bitCount);
    AppendLe<quint32>(dib, kBiRgb);
    AppendLe<quint32>(dib, quint32(rows.size()));
    AppendLe<qint32>(dib, 0); // resolution
    AppendLe<qint32>(dib, 0);
    AppendLe<quint32>(dib, 0); // colours used, important colours
    AppendLe<quint32>(dib, 0);
    return dib + colorTable + rows;
}

RgbTriple Rgb555ToRgb(quint16 pixel)
{
    RgbTriple rgb;
    rgb.red = Expand5((pixel >> 10) & 0x1F);
    rgb.green = Expand5((pixel >> 5) & 0x1F);
    rgb.blue = Expand5(pixel & 0x1F);
    return rgb;
}

int GreyLevel(int red, int green, int blue)
{
    // Example: pure red 255 gives 7650 / 100 = 76, and white gives 255 because the weights sum to
    // 100.
    return (30 * red + 59 * green + 11 * blue) / 100;
}

bool DibToRgbRows(const QByteArray &dib, int rowLength, unsigned char **rows, QString &error)
{
    DibHeader header;
    if (dib.isEmpty() || rowLength <= 0 || !rows || !ReadDibHeader(dib, header)) {
        error = QStringLiteral("Invalid input data");
        return false;
    }
    const int bits = header.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        error = QStringLiteral("Invalid bitmap bit count");
        return false;
    }
    qint64 pixelOffset = 0;
    if (!Locate(dib, header, pixelOffset, TableEntries(bits))
        || rowLength < qint64(header.width) * 3) {
        error = QStringLiteral("Invalid input data");
        return false;
    }
    const auto *bytes = reinterpret_cast<const quint8 *>(dib.constData());
    const quint8 *table = bytes + header.headerSize;
    const qint64 stride = DibStride(header.width, bits);
    for (qint32 i = 0; i < header.height; ++i) {
        // Stored rows run bottom-up, so output row 0 (the top) reads the last stored row.
        const quint8 *in = bytes + pixelOffset + stride * (header.height - 1 - i);
        unsigned char *out = rows[i];
        for (qint32 x = 0; x < header.width; ++x, out += 3) {
            RgbTriple pixel;
            if (bits <= 8) {
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 1 starts
                // at bit 4, so shift = 8 - 4 - 4 = 0 and it reads the low nibble; x = 0 gets shift
                // 4 and reads the high nibble.
                const qint64 bit = qint64(x) * bits;
                const int shift = 8 - bits - int(bit % 8);
                const int index = (in[bit / 8] >> shift) & ((1 << bits) - 1);
                pixel = {table[4 * index], table[4 * index + 1], table[4 * index + 2]};
            } else if (bits == 16) {
                pixel = Rgb555ToRgb(quint16(in[2 * x] | (in[2 * x + 1] << 8)));
            } else {
                const quint8 *p = in + qint64(x) * (bits / 8);
                pixel = {p[0], p[1], p[2]};
            }
            out[0] = pixel.red;
            out[1] = pixel.green;
            out[2] = pixel.blue;
        }
    }
    return true;
}

bool ConvertDibToGrey(QByteArray &dib)
{
    DibHeader header;
    if (!ReadDibHeader(dib, header))
        return false;
    const int bits = header.bitCount;
    // Up to 8 bits, colorsUsed 0 means a full table of 2^bits entries; above 8 bits the table
    // holds only colorsUsed entries, possibly none.
    const qint64 colors
        = bits <= 8 ? (header.colorsUsed ? header.colorsUsed : 1 << bits) : header.colorsUsed;
    // With bit-field compression, three 4-byte masks come before the pixels, so Locate must count
    // them too.
    qint64 tableEntries = colors + (header.compression == kBiBitfields ? 3 : 0);
    qint64 pixelOffset = 0;
    if (!Locate(dib, header, pixelOffset, tableEntries))
        return false;
    auto *bytes = reinterpret_cast<quint8 *>(dib.data());
    if (bits <= 8) {
        for (qint64 entry = 0; entry < colors; ++entry) {
            quint8 *c = bytes + header.headerSize + 4 * entry;
            c[0] = c[1] = c[2] = quint8(GreyLevel(c[2], c[1], c[0]));
        }
        return true;
    }
    if (bits != 16 && bits != 24 && bits != 32)
        return false;
    const qint64 stride = DibStride(header.width, bits);
    for (qint32 y = 0; y < header.height; ++y) {
        quint8 *row = bytes + pixelOffset + stride * y;
        for (qint32 x = 0; x < header.width; ++x) {
            if (bits == 16) {
                quint8 *p = row + 2 * qint64(x);
                const int pixel = p[0] | (p[1] << 8);
                // The 5-bit channels go in unwidened, so the level stays within 0..31 and fits one
                // field: red 31 alone gives 930 / 100 = 9. Bit 15 is kept as it was.
                const int grey = GreyLevel((pixel >> 10) & 0x1F, (pixel >> 5) & 0x1F, pixel & 0x1F);
                const int packed = (pixel & 0x8000) | (grey << 10) | (grey << 5) | grey;
                p[0] = quint8(packed & 0xFF);
                p[1] = quint8(packed >> 8);
            } else {
                quint8 *p = row + qint64(x) * (bits / 8);
                p[0] = p[1] = p[2] = quint8(GreyLevel(p[2], p[1], p[0]));
            }
        }
    }
    return true;
}

QByteArray BmpFileBytes(const QByteArray &dib)
{
    DibHeader header;
    if (dib.isEmpty() || !ReadDibHeader(dib, header))
        return {};
    QByteArray file("BM");
    AppendLe<quint32>(file, quint32(dib.size() + 14));
    AppendLe<quint16>(file, 0);
    AppendLe<quint16>(file, 0);
    // This is the pixel offset as Locate computes it, plus the 14 file-header bytes: 14 + 40 +
    // 1024 = 1078 at 8 bits. The table size comes from the bit count alone.
    AppendLe<quint32>(file, 14 + header.headerSize + 4 * TableEntries(header.bitCount));
    return file + dib;
}

int WriteBmpFile(const QString &fileName, const QByteArray &dib)
{
    const QByteArray bytes = BmpFileBytes(dib);
    if (bytes.isEmpty())
        return 0;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    // It returns 1 only when every byte was written and the flush succeeded; the QFile closes when
    // it leaves scope.
    return file.write(bytes) == bytes.size() && file.flush() ? 1 : 0;
}

} // namespace vexa::core
