#pragma once

#include "platform/printcanvas.h"

#include <QFont>
#include <QHash>

class QPagedPaintDevice;
class QPainter;

namespace vexa::ui {

// The print canvas on a paged device (a QPrinter, or the preview's printer): scales the logical
// units of 600 per inch to the device's resolution, so a printout comes out the same on every
// printer. The painter must be active on the device for the canvas's whole life.
class PainterPrintCanvas : public platform::IPrintCanvas
{
public:
    // Called before each page break with the number of the page just finished (from 1); a false
    // answer (the user cancelled) ends the job: NewPage returns false and starts no page.
    using PageDone = std::function<bool(int finishedPage)>;

    PainterPrintCanvas(QPainter &painter, QPagedPaintDevice &device, PageDone pageDone = {});

    QSize PageSize() const override { return m_pageSize; }
    void SetFont(const platform::PrintFont &font) override;
    platform::PrintFont Font() const override { return m_font; }
    void SetTextColor(quint32 rgb) override;
    void DrawText(int x, int y, const QString &text,
                  platform::PrintAlign align = platform::PrintAlign::Left) override;
    int TextWidth(const QString &text) const override;
    void DrawLine(int x1, int y1, int x2, int y2, int penWidth = 1) override;
    void DrawRect(int x, int y, int width, int height, int penWidth = 1) override;
    void FillRect(int x, int y, int width, int height, quint32 rgb) override;
    void DrawPicture(int x, int y, int width, int height, const QByteArray &encoded) override;
    bool NewPage() override;

    int PagesStarted() const { return m_page; }

    // The Qt font for a print font: its cell height (ascent plus descent) is the font's height in
    // logical units; a negative height is the character height instead, as Windows fonts take it.
    static QFont QtFont(const platform::PrintFont &font);

private:
    void SetPen(quint32 rgb, int width);

    QPainter &m_painter;
    QPagedPaintDevice &m_device;
    PageDone m_pageDone;
    QSize m_pageSize;
    platform::PrintFont m_font;
    quint32 m_textColor = 0;
    int m_page = 1;
};

} // namespace vexa::ui
