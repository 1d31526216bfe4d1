#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace vexa::test {

// What a printout put on paper, read back from its PDF with poppler's pdftotext -bbox: every
// word with its box in points (72 per inch) from the page's top-left corner.
struct PdfWord
{
    int page = 0; // from 0
    QString text;
    QRectF box;
};

struct PdfText
{
    bool ok = false;
    QString error;
    std::vector<QSizeF> pages; // each page's size in points
    std::vector<PdfWord> words;

    // The first word with that text (on that page, when page is not -1); null when none.
    const PdfWord *Find(const QString &text, int page = -1) const;
};

PdfText ReadPdfText(const QString &pdfPath);

// The names of the fonts embedded in the PDF (pdffonts), e.g. "ABCDEF+LiberationSans".
QStringList PdfFontNames(const QString &pdfPath);

} // namespace vexa::test
