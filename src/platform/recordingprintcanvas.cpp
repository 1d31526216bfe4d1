/*
 * Records every drawing call as an Op stamped with the current page, font and colour, so tests can
 * read pages back and PlayBack can replay them on a real canvas. Font, colour and page changes
 * leave no Op of their own and live only in these stamps and the page count.
 */
#include "recordingprintcanvas.h"

namespace vexa::platform {

RecordingPrintCanvas::RecordingPrintCanvas(QSize pageSize) : m_pageSize(pageSize) {}

// Stamps the state at the time of the call, so a later SetFont leaves ops already recorded
// unchanged.
RecordingPrintCanvas::Op RecordingPrintCanvas::Make(Kind kind) const
{
    Op op;
    op.kind = kind;
    op.page = m_page;
    op.font = m_font;
    op.color = m_color;
    return op;
}

void RecordingPrintCanvas::DrawText(int x, int y, const QString &text, PrintAlign align)
{
    Op op = Make(Kind::Text);
    op.x = x;
    op.y = y;
    op.text = text;
    op.align = align;
    m_ops << op;
}

int RecordingPrintCanvas::TextWidth(const QString &text) const
{
    // Half the font height per character: 10 characters at height 80 give 400.
    return int(text.size()) * m_font.height / 2;
}

void RecordingPrintCanvas::DrawLine(int x1, int y1, int x2, int y2, int penWidth)
{
    Op op = Make(Kind::Line);
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.penWidth = penWidth;
    m_ops << op;
}

void RecordingPrintCanvas::DrawRect(int x, int y, int width, int height, int penWidth)
{
    Op op = Make(Kind::Rect);
    op.x = x;
    op.y = y;
    op.x2 = width;
    op.y2 = height;
    op.penWidth = penWidth;
    m_ops << op;
}

void RecordingPrintCanvas::FillRect(int x, int y, int width, int height, quint32 rgb)
{
    Op op = Make(Kind::Fill);
    op.x = x;
    op.y = y;
    op.x2 = width;
    op.y2 = height;
    // The fill colour replaces the text colour stamp, which a Fill op has no other use for.
    op.color = rgb;
    m_ops << op;
}

void RecordingPrintCanvas::DrawPicture(int x, int y, int width, int height,
                                       const QByteArray &encoded)
{
    Op op = Make(Kind::Picture);
    op.x = x;
    op.y = y;
    op.x2 = width;
    op.y2 = height;
    op.picture = encoded;
    m_ops << op;
}

bool RecordingPrintCanvas::NewPage()
{
    ++m_page;
    return true;
}

QList<RecordingPrintCanvas::Op> RecordingPrintCanvas::TextsOnPage(int page) const
{
    QList<Op> texts;
    for (const Op &op : m_ops)
        if (op.kind == Kind::Text && op.page == page)
            texts << op;
    return texts;
}

bool RecordingPrintCanvas::PlayBack(IPrintCanvas &target) const
{
    int page = 0;
    // Pages left empty (even at the end) are pages too.
    const auto turnTo = [&](int next) {
        for (; page < next; ++page)
            if (!target.NewPage())
                return false;
        return true;
    };
    for (const Op &op : m_ops) {
        if (!turnTo(op.page))
            return false;
        switch (op.kind) {
        case Kind::Text:
            // The font is set only when it differs, saving the target a font change for each text;
            // the colour is set every time.
            if (!(target.Font() == op.font))
                target.SetFont(op.font);
            target.SetTextColor(op.color);
            target.DrawText(op.x, op.y, op.text, op.align);
            break;
        case Kind::Line:
            target.DrawLine(op.x, op.y, op.x2, op.y2, op.penWidth);
            break;
        case Kind::Rect:
            target.DrawRect(op.x, op.y, op.x2, op.y2, op.penWidth);
            break;
        case Kind::Fill:
            target.FillRect(op.x, op.y, op.x2, op.y2, op.color);
            break;
        case Kind::Picture:
            target.DrawPicture(op.x, op.y, op.x2, op.y2, op.picture);
            break;
        }
    }
    // Turns the pages left after the last op, so trailing empty pages still come out as pages.
    return turnTo(m_page);
}

} // namespace vexa::platform
