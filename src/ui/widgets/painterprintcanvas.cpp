/*
 * Draws printouts on a paged device through one QPainter. The constructor scales the painter from
 * device dots to logical units of UnitsPerInch per inch and works out the page size in those
 * units, so every drawing call takes logical coordinates. Text uses the current print font as
 * converted by QtFont, which measures each face's cell height once and caches it. The text colour
 * is stored and applied at each DrawText, while lines and rectangles set a black pen of their own
 * width. NewPage asks the PageDone callback before each page break and counts the pages started.
 */
#include "painterprintcanvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>
#include <mutex>

namespace vexa::ui {

namespace {

using platform::PrintAlign;
using platform::PrintFont;

QColor Rgb(quint32 rgb)
{
    // Red, green and blue come from bits 16-23, 8-15 and 0-7, and any top byte is dropped:
    // 0x12FF8000 gives (255, 128, 0).
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// Faces the printouts name that fontconfig has no alias for; Arial, Arial Narrow and Times New
// Roman already map to the metric-compatible Liberation faces.
void InstallSubstitutes()
{
    static std::once_flag once;
    // call_once installs the substitutions a single time, even when fonts are first made on
    // several threads at once.
    std::call_once(once, [] {
        // When the named face is missing, Qt tries these families in the order listed.
        QFont::insertSubstitutions(QStringLiteral("Monotype Corsiva"),
                                   {QStringLiteral("Z003"), QStringLiteral("URW Chancery L"),
                                    QStringLiteral("TeX Gyre Chorus")});
    });
}

// The cell height (ascent plus descent) of a face per unit of pixel size, measured once per face.
qreal CellPerPixel(const QFont &font)
{
    // The lock and cache are shared by every caller, so lookups and inserts are serialized.
    static std::mutex lock;
    static QHash<QString, qreal> cache;
    // QtFont calls this before it sets a pixel size, so the key carries the face and style but the
    // same default size each time, and one entry serves every height.
    const QString key = font.key();
    std::lock_guard guard(lock);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QFont probe(font);
    // Measuring at 1000 pixels keeps rounding in the metrics small; a cell of 1150 gives a ratio
    // of 1.15.
    probe.setPixelSize(1000);
    const QFontMetricsF metrics(probe);
    // A face that reports no height falls back to 1.0, so its height is used directly as the pixel
    // size.
    const qreal ratio = metrics.height() > 0 ? metrics.height() / 1000.0 : 1.0;
    cache.insert(key, ratio);
    return ratio;
}

} // namespace

PainterPrintCanvas::PainterPrintCanvas(QPainter &painter, QPagedPaintDevice &device,
                                       PageDone pageDone)
    : m_painter(painter), m_device(device), m_pageDone(std::move(pageDone))
{
    // With 600 units per inch, a 1200 dpi device gives a scale of 2.
    const qreal scaleX = qreal(device.logicalDpiX()) / UnitsPerInch;
    const qreal scaleY = qreal(device.logicalDpiY()) / UnitsPerInch;
    // The page size is the device size divided by the scale, so it is in logical units.
    m_pageSize = QSize(int(device.width() / scaleX), int(device.height() / scaleY));
    // The transform is reset first so this scale replaces, rather than multiplies, any earlier
    // one.
    m_painter.resetTransform();
    m_painter.scale(scaleX, scaleY);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setBrush(Qt::NoBrush);
    // Applies the default print font to the painter, so text drawn before any SetFont call is
    // measured with it.
    SetFont(m_font);
    SetPen(0, 1);
}

QFont PainterPrintCanvas::QtFont(const PrintFont &font)
{
    InstallSubstitutes();
    QFont qt(font.face);
    // Weights outside Qt's 1 to 1000 range are clamped into it.
    qt.setWeight(QFont::Weight(std::clamp(font.weight, 1, 1000)));
    qt.setItalic(font.italic);
    qt.setUnderline(font.underline);
    // Outlines at any size, so text measures the same on the preview and on every printer.
    qt.setHintingPreference(QFont::PreferNoHinting);
    qt.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferQuality));
    const int height = std::abs(font.height);
    // A negative height is already the character height and becomes the pixel size as it is. A
    // positive height is the cell height, so height 120 with a ratio of 1.2 gives 100 pixels.
    const qreal pixels = font.height < 0 ? height : height / CellPerPixel(qt);
    // The pixel size is at least 1, so a height of 0 still yields a usable font.
    qt.setPixelSize(std::max(1, int(std::lround(pixels))));
    return qt;
}

void PainterPrintCanvas::SetFont(const PrintFont &font)
{
    m_font = font;
    m_painter.setFont(QtFont(font));
}

void PainterPrintCanvas::SetTextColor(quint32 rgb)
{
    m_textColor = rgb;
}

void PainterPrintCanvas::SetPen(quint32 rgb, int width)
{
    QPen pen(Rgb(rgb));
    pen.setWidth(std::max(1, width));
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
}

void PainterPrintCanvas::DrawText(int x, int y, const QString &text, PrintAlign align)
{
    // Pixel sizes are logical units under the painter's scale.
    const QFontMetricsF logical(m_painter.font());
    const qreal width = logical.horizontalAdvance(text);
    qreal left = x;
    // Centred text starts half its width to the left: x 1000 and width 300 give 850.
    if (align == PrintAlign::Center)
        left = x - width / 2;
    else if (align == PrintAlign::Right)
        left = x - width;
    // Text colour is applied as the pen here, which is why DrawLine and DrawRect set their own pen
    // before drawing.
    m_painter.setPen(Rgb(m_textColor));
    // The y coordinate is the top of the text, but drawText takes the baseline, so the ascent is
    // added.
    m_painter.drawText(QPointF(left, y + logical.ascent()), text);
}

int PainterPrintCanvas::TextWidth(const QString &text) const
{
    return int(std::lround(QFontMetricsF(m_painter.font()).horizontalAdvance(text)));
}

void PainterPrintCanvas::DrawLine(int x1, int y1, int x2, int y2, int penWidth)
{
    SetPen(0, penWidth);
    m_painter.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void PainterPrintCanvas::DrawRect(int x, int y, int width, int height, int penWidth)
{
    SetPen(0, penWidth);
    // The brush is cleared so only the outline is drawn.
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRect(x, y, width, height));
}

void PainterPrintCanvas::FillRect(int x, int y, int width, int height, quint32 rgb)
{
    // fillRect uses neither the pen nor the brush, so the drawing state is left as it was.
    m_painter.fillRect(QRect(x, y, width, height), Rgb(rgb));
}

void PainterPrintCanvas::DrawPicture(int x, int y, int width, int height, const QByteArray &encoded)
{
    const QImage picture = QImage::fromData(encoded);
    // Data that does not decode as an image draws nothing and reports nothing.
    if (!picture.isNull())
        m_painter.drawImage(QRect(x, y, width, height), picture);
}

bool PainterPrintCanvas::NewPage()
{
    // The callback gets the number of the page just finished; a false answer stops here, before
    // the device starts a new page.
    if (m_pageDone && !m_pageDone(m_page))
        return false;
    if (!m_device.newPage())
        return false;
    // m_page counts pages started, beginning at 1 for the first page.
    ++m_page;
    return true;
}

} // namespace vexa::ui
