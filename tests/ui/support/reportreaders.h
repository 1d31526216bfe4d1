#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vexa::test {

// An HTML report as a browser sees it (read by html5lib): the page, each paragraph (text, size,
// colour, whether underlined) and each table row's cells, a line break inside a cell read as
// "\n"; the first row's and the second row's cell styles ("width colour bold|plain").
struct HtmlReport
{
    QString title, background, textColor;
    QStringList paragraphs; // "text|size|colour|u" or without "|u"
    std::vector<QStringList> rows;
    QStringList headerStyle;
    QStringList dataStyle;
};
HtmlReport ReadHtml(const QString &path);

// A workbook as a spreadsheet program reads it (openpyxl): its sheet names and one sheet's rows,
// each without the blank cells at its end (a row of blanks reads as no cells).
struct Workbook
{
    QStringList sheets;
    std::vector<QStringList> rows;
};
Workbook ReadWorkbook(const QString &path, const QString &sheet);

} // namespace vexa::test
