/*
 * Grabs a widget or the primary screen, turns the image into a 32-bit bottom-up DIB, and writes it
 * as JPEG or BMP through the core writers. Each capture goes grab → QImage → DdbToDib →
 * WritePicture and returns 0 as soon as a step yields nothing. DrawDibGrey converts a DIB to grey
 * in place and paints it.
 */
#include "bitmapfile.h"

#include "core/dib.h"
#include "core/jpegwriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <vector>

namespace {

int WritePicture(const QString &fileName, const QImage &image, int jpeg)
{
    // An empty DIB, as from a null grab, returns 0 before any file is written.
    const QByteArray dib = DdbToDib(image, vexa::core::kBiRgb);
    if (dib.isEmpty())
        return 0;
    if (jpeg) {
        QString error;
        // The writer's error text is dropped; only its result is returned.
        return vexa::core::WriteJpegFile(dib, 100, fileName, error);
    }
    return vexa::core::WriteBmpFile(fileName, dib);
}

} // namespace

int CBitmapFile::CaptureRectToFile(const QString &fileName, QWidget *window, int jpeg)
{
    if (!window)
        return 0;
    return WritePicture(fileName, window->grab().toImage(), jpeg);
}

int CBitmapFile::CaptureWindowToFile(const QString &fileName, int jpeg)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    // grabWindow(0) grabs the whole screen.
    return WritePicture(fileName, screen->grabWindow(0).toImage(), jpeg);
}

QByteArray DdbToDib(const QImage &image, quint32 compression)
{
    if (image.isNull() || compression != vexa::core::kBiRgb)
        return {};
    // 0xffRRGGBB words are the bytes blue, green, red, 255 in memory: the DIB's 32-bit layout.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    // Four bytes per pixel with no padding, since 32-bit rows are already 4-byte aligned; a width
    // of 3 gives 12 bytes.
    const qsizetype stride = qsizetype(pixels.width()) * 4;
    QByteArray rows;
    rows.reserve(stride * pixels.height());
    // Rows are appended from bottom to top, the row order of a bottom-up DIB.
    for (int y = pixels.height() - 1; y >= 0; --y)
        rows.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), stride);
    return vexa::core::MakeDib(pixels.width(), pixels.height(), 32, QByteArray(), rows);
}

void DrawDibGrey(QPainter &painter, QByteArray &dib)
{
    vexa::core::DibHeader header;
    // The grey conversion changes the caller's buffer even when the drawing below does not happen.
    if (!vexa::core::ConvertDibToGrey(dib) || !vexa::core::ReadDibHeader(dib, header))
        return;
    // Three bytes per pixel, matching the RGB888 image. DibToRgbRows writes straight into the
    // image's scan-line pointers collected below.
    const int rowLength = header.width * 3;
    QImage image(header.width, header.height, QImage::Format_RGB888);
    if (image.isNull())
        return;
    std::vector<unsigned char *> rows(size_t(header.height));
    for (int y = 0; y < header.height; ++y)
        rows[size_t(y)] = image.scanLine(y);
    QString error;
    if (vexa::core::DibToRgbRows(dib, rowLength, rows.data(), error))
        painter.drawImage(0, 0, image);
}
