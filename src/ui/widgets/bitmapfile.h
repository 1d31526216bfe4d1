#pragma once

#include <QByteArray>
#include <QString>

class QImage;
class QPainter;
class QWidget;

// Captures what a window shows and writes it as a JPEG (quality 100) or BMP file; the reports
// place such a picture of a chart in their HTML. The DIB form and the file writers are in
// core/dib.h and core/jpegwriter.h.
class CBitmapFile
{
public:
    // TRUE when the picture was captured and written; FALSE when nothing could be captured or
    // the file could not be written. A non-zero jpeg writes JPEG, zero BMP.
    int CaptureRectToFile(const QString &fileName, QWidget *window, int jpeg);
    // The same for the whole screen.
    int CaptureWindowToFile(const QString &fileName, int jpeg);
};

// A 32-bit, bottom-up DIB of the image; empty for a null image or a compression other than
// BI_RGB (packed pixels are all the writers read).
QByteArray DdbToDib(const QImage &image, quint32 compression);

// Draws the DIB in grey at (0, 0); the DIB is turned grey in place.
void DrawDibGrey(QPainter &painter, QByteArray &dib);
