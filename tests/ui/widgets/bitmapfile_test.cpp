// Report charts are captured from their windows to JPEG or BMP and placed in the HTML report. A
// capture must come out at the window's size and colours, and a capture whose file could not be
// written must say so rather than leave a broken picture behind a success.
#include "core/dib.h"
#include "ui/widgets/bitmapfile.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <csetjmp>
#include <cstdio>
#include <gtest/gtest.h>

#include <jpeglib.h>

namespace {

// ok stays false unless the whole decode completes. centre holds the three bytes taken from the
// middle scanline.
struct Decoded
{
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> centre; // red, green, blue of the middle pixel
};

// library must be the first member: libjpeg passes back a pointer to it as info->err, and
// OnDecodeError casts that pointer to the whole struct to reach jump.
struct DecodeErrors
{
    jpeg_error_mgr library;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which ends the process, with a longjmp back to the setjmp
// in DecodeJpeg.
extern "C" void OnDecodeError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<DecodeErrors *>(info->err)->jump, 1);
}

// Decodes with libjpeg directly, C style (longjmp on errors).
int DecodeJpeg(FILE *file, DecodeErrors *errors, int *width, int *height, unsigned char *centre)
{
    jpeg_decompress_struct decoder;
    // The error manager has to be set before jpeg_create_decompress, since creating the
    // decompressor can already report errors through it.
    decoder.err = jpeg_std_error(&errors->library);
    errors->library.error_exit = OnDecodeError;
    // setjmp returns 0 on the first pass. A decoding error lands here with a non-zero value, and
    // the decoder is then destroyed and 0 returned.
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&decoder);
        return 0;
    }
    jpeg_create_decompress(&decoder);
    jpeg_stdio_src(&decoder, file);
    jpeg_read_header(&decoder, TRUE);
    // RGB output gives three bytes per pixel, which matches the row buffer of output_width * 3
    // bytes and the centre offset.
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
    *width = int(decoder.output_width);
    *height = int(decoder.output_height);
    // A one-row buffer from the image pool, released by libjpeg when the decompressor is finished
    // or destroyed.
    JSAMPARRAY row = (*decoder.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decoder),
                                                  JPOOL_IMAGE, decoder.output_width * 3, 1);
    while (decoder.output_scanline < decoder.output_height) {
        // The scanline index is saved before reading, because jpeg_read_scanlines advances
        // output_scanline. For a 123×45 image the middle row is 22 and the middle pixel is 61, at
        // byte offset 183.
        const JDIMENSION line = decoder.output_scanline;
        jpeg_read_scanlines(&decoder, row, 1);
        if (line == decoder.output_height / 2)
            for (int i = 0; i < 3; ++i)
                centre[i] = row[0][(decoder.output_width / 2) * 3 + i];
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    return 1;
}

// Returns ok == false if the file cannot be opened. centre is sized before decoding so that its
// data pointer has three bytes to write into.
Decoded Decode(const QString &path)
{
    Decoded result;
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return result;
    DecodeErrors errors;
    result.centre.resize(3);
    result.ok = DecodeJpeg(file, &errors, &result.width, &result.height, result.centre.data()) != 0;
    std::fclose(file);
    return result;
}

// A plain widget filled with one colour.
class Swatch : public QWidget
{
public:
    // 123 is not a multiple of 4, so this size shows up any row-padding or stride error in the
    // capture.
    explicit Swatch(QColor color) : m_color(color) { resize(123, 45); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

} // namespace

// The third argument is 1 for JPEG here and 0 for BMP below. JPEG is lossy, so each colour channel
// is allowed to differ by 4.
TEST(BitmapFile, JpegOfAWidgetDecodesToItsSizeAndColour)
{
    QTemporaryDir dir;
    Swatch swatch(QColor(200, 30, 60));
    const QString path = dir.filePath("chart.jpg");
    ASSERT_EQ(CBitmapFile().CaptureRectToFile(path, &swatch, 1), 1);
    const Decoded jpeg = Decode(path);
    ASSERT_TRUE(jpeg.ok);
    EXPECT_EQ(jpeg.width, 123);
    EXPECT_EQ(jpeg.height, 45);
    EXPECT_NEAR(jpeg.centre[0], 200, 4);
    EXPECT_NEAR(jpeg.centre[1], 30, 4);
    EXPECT_NEAR(jpeg.centre[2], 60, 4);
}

TEST(BitmapFile, BmpOfAWidgetOpensWithItsPixels)
{
    QTemporaryDir dir;
    Swatch swatch(QColor(10, 220, 90));
    const QString path = dir.filePath("chart.bmp");
    ASSERT_EQ(CBitmapFile().CaptureRectToFile(path, &swatch, 0), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Bytes 10–13 hold the little-endian pixel-data offset. 0x36 = 54, the 14-byte file header
    // plus the 40-byte info header.
    EXPECT_EQ(bytes.mid(10, 4), QByteArray("\x36\0\0\0", 4));
    // 54 + 123 × 45 × 4 = 22194: 32 bits per pixel, so the rows need no padding.
    EXPECT_EQ(bytes.size(), 54 + 123 * 45 * 4);
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(123, 45));
    // The pixel near the bottom checks that the rows are stored in the right vertical order.
    EXPECT_EQ(image.pixelColor(5, 40).rgb(), QColor(10, 220, 90).rgb());
}

// CaptureRectToFile returns 0 when the folder does not exist (JPEG or BMP) and when no widget is
// given. DdbToDib returns nothing for a null image or for the bitfields format.
TEST(BitmapFile, FailedWriteIsReported)
{
    QTemporaryDir dir;
    Swatch swatch(Qt::red);
    CBitmapFile picture;
    EXPECT_EQ(picture.CaptureRectToFile(dir.filePath("missing/a.jpg"), &swatch, 1), 0);
    EXPECT_EQ(picture.CaptureRectToFile(dir.filePath("missing/a.bmp"), &swatch, 0), 0);
    EXPECT_EQ(picture.CaptureRectToFile(dir.filePath("a.bmp"), nullptr, 0), 0);
    EXPECT_TRUE(DdbToDib(QImage(), 0).isEmpty());
    EXPECT_TRUE(DdbToDib(QImage(2, 2, QImage::Format_RGB32), vexa::core::kBiBitfields).isEmpty());
}

TEST(BitmapFile, DrawDibGreyPaintsGrey)
{
    QImage source(4, 2, QImage::Format_RGB32);
    source.fill(QColor(255, 0, 0));
    QByteArray dib = DdbToDib(source, vexa::core::kBiRgb);
    QImage target(4, 2, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter painter(&target);
        DrawDibGrey(painter, dib);
    }
    // Pure red becomes 76 on every channel, not the plain average of 85, so the grey is a weighted
    // sum of the channels.
    EXPECT_EQ(target.pixelColor(3, 1).rgb(), QColor(76, 76, 76).rgb());
}

// Captures the whole primary screen, and the JPEG must match the screen's size; the test needs a
// screen to be present.
TEST(BitmapFile, WholeScreenCapture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("screen.jpg");
    ASSERT_EQ(CBitmapFile().CaptureWindowToFile(path, 1), 1);
    const Decoded jpeg = Decode(path);
    ASSERT_TRUE(jpeg.ok);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(QSize(jpeg.width, jpeg.height), screen);
}
