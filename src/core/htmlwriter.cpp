/*
 * Builds an HTML report as markup strings and writes each piece straight to a UTF-16LE file.
 * BeginDocument opens or replaces the file and writes the byte-order mark and the head. The table,
 * row, cell, text and picture calls each format one fragment and hand it to Write, which drops it
 * while no file is open. Texts and attribute values pass through WriteCharRef first. The first
 * write failure stays in m_writeError until the next BeginDocument clears it.
 */
#include "htmlwriter.h"

namespace {

const QString kParagraphStart = QStringLiteral("<p style=\"word-spacing: 0; margin: 0\">");

QString Escaped(const QString &text)
{
    QString out;
    CHtmlWriter::WriteCharRef(text, out);
    return out;
}

QString Image(const QString &path, int border)
{
    return kParagraphStart
           + QStringLiteral("<img border=\"%1\" src=\"%2\">").arg(border).arg(Escaped(path))
           + QLatin1String("</p>");
}

// Opens bold, underline and italic in that order; StyleClose closes them in reverse so that the
// tags nest.
QString StyleOpen(int bold, int italic, int underline)
{
    return QLatin1String(bold ? "<B>" : "") + QLatin1String(underline ? "<U>" : "")
           + QLatin1String(italic ? "<I>" : "");
}

QString StyleClose(int bold, int italic, int underline)
{
    return QLatin1String(italic ? "</I>" : "") + QLatin1String(underline ? "</U>" : "")
           + QLatin1String(bold ? "</B>" : "");
}

} // namespace

CHtmlWriter::CHtmlWriter()
    : m_title(QStringLiteral("Default Title")), m_backgroundColor(QStringLiteral("#FFFF99")),
      m_textColor(QStringLiteral("#0000FF"))
{
}

CHtmlWriter::CHtmlWriter(const QString &fileName, const QString &title,
                         const QString &backgroundColor, const QString &textColor)
    : m_fileName(fileName), m_title(title), m_backgroundColor(backgroundColor),
      m_textColor(textColor)
{
}

CHtmlWriter::~CHtmlWriter()
{
    if (m_open)
        m_file.close();
}

void CHtmlWriter::WriteCharRef(const QString &text, QString &out)
{
    out.reserve(out.size() + text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            continue;
        case '<':
            out += QLatin1String("&lt;");
            continue;
        case '>':
            out += QLatin1String("&gt;");
            continue;
        case '"':
            out += QLatin1String("&quot;");
            continue;
        default:
            break;
        }
        // Below U+0100 the character is copied as it is: the file is UTF-16, so Latin-1 letters
        // need no reference.
        if (c.unicode() < 256) {
            out += c;
            continue;
        }
        // A surrogate pair is one character: one reference to its code point.
        char32_t code = c.unicode();
        // Example: U+1F600 arrives as two code units and becomes "&#128512;"; a surrogate without
        // its partner becomes a reference to its own code unit.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i]);
        out += QStringLiteral("&#%1;").arg(quint32(code));
    }
}

void CHtmlWriter::Write(const QString &markup)
{
    if (!m_open)
        return;
    QByteArray bytes;
    bytes.reserve(markup.size() * 2);
    // Each code unit is written low byte first, then high byte, which is UTF-16LE and matches the
    // byte-order mark that BeginDocument writes.
    for (const QChar c : markup) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    if (m_file.write(bytes) != bytes.size())
        Failed();
}

void CHtmlWriter::Failed()
{
    // Only the first error is kept, so later failures do not overwrite the cause.
    if (m_writeError.isEmpty())
        m_writeError = m_file.errorString();
}

int CHtmlWriter::BeginDocument()
{
    if (m_fileName.isEmpty())
        return 0;
    // A document that is still open is closed without its closing tags, and the new one starts
    // from an emptied file.
    if (m_open)
        m_file.close();
    m_open = 0;
    m_writeError.clear();
    m_file.setFileName(m_fileName);
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return 0;
    m_open = 1;
    // FF FE marks UTF-16LE. It is written raw, because Write would widen each byte into two.
    if (m_file.write("\xFF\xFE", 2) != 2)
        Failed();
    Write(QLatin1String("<HTML><HEAD><META http-equiv=\"Content-Type\" "
                        "content=\"text/html; charset=utf-16\"><TITLE>")
          + Escaped(m_title) + QLatin1String("</TITLE></HEAD>\r\n")
          + QStringLiteral("<BODY BGCOLOR=\"%1\" TEXT=\"%2\">\r\n")
                .arg(Escaped(m_backgroundColor), Escaped(m_textColor)));
    return 1;
}

void CHtmlWriter::EndDocument()
{
    if (!m_open)
        return;
    Write(QStringLiteral("</BODY>\r\n</HTML>"));
    // The flush happens before the close so that a write error still reaches WriteError.
    if (!m_file.flush())
        Failed();
    m_file.close();
    m_open = 0;
}

// Like the other tag writers, it relies on Write to do nothing while no file is open.
void CHtmlWriter::BeginTable(int border, int widthPercent)
{
    Write(QStringLiteral("<table border=\"%1\" width=\"%2%\">").arg(border).arg(widthPercent));
}

void CHtmlWriter::EndTable()
{
    Write(QStringLiteral("</table>"));
}

void CHtmlWriter::BeginRow()
{
    Write(QStringLiteral("<tr>"));
}

void CHtmlWriter::EndRow()
{
    Write(QStringLiteral("</tr>"));
}

void CHtmlWriter::WriteCell(const QString &text, int widthPercent, const QString &color, int bold,
                            int italic, int underline, int picture, const QString &verticalAlign,
                            const QString &horizontalAlign)
{
    if (!m_open)
        return;
    const QString cellColor = color.isEmpty() ? m_textColor : color;
    QString markup = QStringLiteral("<td width=\"%1%\" valign=\"%2\" align=\"%3\">")
                         .arg(widthPercent)
                         .arg(Escaped(verticalAlign), Escaped(horizontalAlign));
    markup += StyleOpen(bold, italic, underline);
    if (picture) {
        // The path becomes the img source, inside its own zero-margin paragraph and within the
        // style tags.
        markup += Image(text, 0);
    } else {
        markup += QStringLiteral("<font color=\"%1\">").arg(Escaped(cellColor));
        // Escaping comes first so that the inserted <BR> stays markup; only CR LF pairs become
        // breaks, and a lone LF stays in the text.
        markup += Escaped(text).replace(m_lineEnd, QLatin1String("<BR>"));
        markup += QLatin1String("</font>");
    }
    markup += StyleClose(bold, italic, underline) + QLatin1String("</td>");
    Write(markup);
}

void CHtmlWriter::WriteText(const QString &text, const QString &color, long size,
                            const QString &face, int bold, int italic, int underline)
{
    if (!m_open)
        return;
    const QString textColor = color.isEmpty() ? m_textColor : color;
    // An empty face falls back to m_fontFace.
    const QString textFace = face.isEmpty() ? m_fontFace : face;
    Write(kParagraphStart
          + QStringLiteral("<font color=\"%1\" size=\"%2\" face=\"%3\">")
                .arg(Escaped(textColor), QString::number(size), Escaped(textFace))
          + StyleOpen(bold, italic, underline) + Escaped(text) + StyleClose(bold, italic, underline)
          + QLatin1String("</font></p>"));
}

void CHtmlWriter::WriteImage(const QString &picturePath, int border)
{
    Write(Image(picturePath, border));
}

void CHtmlWriter::WriteLineBreak()
{
    Write(QStringLiteral("<BR>"));
}
