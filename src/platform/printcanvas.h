#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace vexa::platform {

// A font on the print canvas. The height is the cell height in logical units; a negative height is
// the character height instead (as Windows fonts take a negative height).
struct PrintFont
{
    QString face = QStringLiteral("Arial");
    int height = 80;
    int weight = 400; // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;

    bool operator==(const PrintFont &) const = default;
};

enum class PrintAlign { Left, Center, Right };

// What engines draw printouts on. Positions and sizes are logical units of 600 per inch from the
// top-left corner of the printable area, whatever the printer's resolution, so a page comes out the
// same on every printer. The window layer draws it with QPainter on a QPrinter; tests record it.
class IPrintCanvas
{
public:
    static constexpr int UnitsPerInch = 600;

    virtual ~IPrintCanvas() = default;

    // The printable area in logical units.
    virtual QSize PageSize() const = 0;

    virtual void SetFont(const PrintFont &font) = 0;
    virtual PrintFont Font() const = 0;
    // 0xRRGGBB; black until set.
    virtual void SetTextColor(quint32 rgb) = 0;
    // Left: (x, y) is the text's top-left corner. Center and Right: x is the text's centre or
    // right edge. One line; no wrapping or clipping.
    virtual void DrawText(int x, int y, const QString &text,
                          PrintAlign align = PrintAlign::Left) = 0;
    // The width of a text in the current font, in logical units.
    virtual int TextWidth(const QString &text) const = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, int penWidth = 1) = 0;
    virtual void DrawRect(int x, int y, int width, int height, int penWidth = 1) = 0;
    virtual void FillRect(int x, int y, int width, int height, quint32 rgb) = 0;
    // An encoded picture (BMP, PNG or JPEG bytes) scaled into the rectangle.
    virtual void DrawPicture(int x, int y, int width, int height, const QByteArray &encoded) = 0;
    // Ends the current page and starts the next; false when the print job cannot go on.
    virtual bool NewPage() = 0;
};

} // namespace vexa::platform
