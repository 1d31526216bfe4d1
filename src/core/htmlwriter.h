#pragma once

#include <QFile>
#include <QString>

// Writes one HTML report piece by piece: BeginDocument, then tables, rows, cells, paragraphs,
// pictures and line breaks in any order, then EndDocument. Every piece goes to the file at once.
// Before BeginDocument succeeded and after EndDocument every writing operation does nothing.
//
// The file is UTF-16LE with a byte-order mark and declares that charset. Texts and attribute
// values are escaped (& < > "), so a cell holding markup shows as text.
class CHtmlWriter
{
public:
    CHtmlWriter();
    CHtmlWriter(const QString &fileName, const QString &title, const QString &backgroundColor,
                const QString &textColor);
    ~CHtmlWriter();
    CHtmlWriter(const CHtmlWriter &) = delete;
    CHtmlWriter &operator=(const CHtmlWriter &) = delete;

    // 0 when there is no file name or the file cannot be created (an existing one is replaced).
    int BeginDocument();
    void EndDocument();
    void BeginTable(int border, int widthPercent);
    void EndTable();
    void BeginRow();
    void EndRow();
    // With picture set, text is the picture's path.
    void WriteCell(const QString &text, int widthPercent, const QString &color, int bold,
                   int italic, int underline, int picture, const QString &verticalAlign,
                   const QString &horizontalAlign);
    void WriteText(const QString &text, const QString &color, long size, const QString &face,
                   int bold, int italic, int underline);
    void WriteImage(const QString &picturePath, int border);
    void WriteLineBreak();
    // Empty while everything written since BeginDocument reached the file (a full disk shows
    // here at the latest once EndDocument has closed it); else what went wrong.
    QString WriteError() const { return m_writeError; }

    // Appends text to out as HTML: markup characters escaped, characters from U+0100 on as
    // numeric references ("&#256;").
    static void WriteCharRef(const QString &text, QString &out);

private:
    void Write(const QString &markup);
    void Failed();

    QString m_fileName;
    QString m_title;
    QString m_backgroundColor;
    QString m_textColor;
    QString m_fontFace = QStringLiteral("Times New Roman");
    QString m_lineEnd = QStringLiteral("\r\n");
    QFile m_file;
    int m_open = 0;
    QString m_writeError;
};
