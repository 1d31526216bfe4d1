#pragma once

#include "printcanvas.h"

#include <QList>

namespace vexa::platform {

// A print canvas that keeps what is drawn, page by page, for tests and for checks without a
// printer. Text widths are estimated as half the font height a character.
class RecordingPrintCanvas : public IPrintCanvas
{
public:
    enum class Kind
    {
        Text,
        Line,
        Rect,
        Fill,
        Picture
    };
    struct Op
    {
        Kind kind = Kind::Text;
        int page = 0;                     // from 0
        int x = 0, y = 0, x2 = 0, y2 = 0; // Line: (x, y)-(x2, y2); others: x2, y2 are width, height
        QString text;
        PrintAlign align = PrintAlign::Left;
        PrintFont font;
        quint32 color = 0;
        int penWidth = 1;
        QByteArray picture;
    };

    explicit RecordingPrintCanvas(QSize pageSize = QSize(4800, 6600)); // Letter less margins

    QSize PageSize() const override { return m_pageSize; }
    void SetFont(const PrintFont &font) override { m_font = font; }
    PrintFont Font() const override { return m_font; }
    void SetTextColor(quint32 rgb) override { m_color = rgb; }
    void DrawText(int x, int y, const QString &text, PrintAlign align = PrintAlign::Left) override;
    int TextWidth(const QString &text) const override;
    void DrawLine(int x1, int y1, int x2, int y2, int penWidth = 1) override;
    void DrawRect(int x, int y, int width, int height, int penWidth = 1) override;
    void FillRect(int x, int y, int width, int height, quint32 rgb) override;
    void DrawPicture(int x, int y, int width, int height, const QByteArray &encoded) override;
    bool NewPage() override;

    const QList<Op> &Ops() const { return m_ops; }
    int PageCount() const { return m_page + 1; }
    // The texts drawn on one page, in drawing order.
    QList<Op> TextsOnPage(int page) const;
    // Draws everything recorded on another canvas (a printer), page by page, so a printout can
    // be laid out once, counted, and then printed. False when the target stopped the job.
    bool PlayBack(IPrintCanvas &target) const;

private:
    Op Make(Kind kind) const;

    QSize m_pageSize;
    PrintFont m_font;
    quint32 m_color = 0;
    int m_page = 0;
    QList<Op> m_ops;
};

} // namespace vexa::platform
